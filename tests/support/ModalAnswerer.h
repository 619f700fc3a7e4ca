// Answers a modal dialog of one class once it is open, from the event loop, as a user
// would: for tests of commands that run such a dialog and wait for it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace testsupport {

// Every dialog of class Dialog that becomes the active modal window is handed to answer,
// which closes it (a dialog that answer leaves open is rejected, so no test hangs).
// answered counts the dialogs handed over.
template <typename Dialog>
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<void(Dialog&)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    int answered = 0;

private:
    void Poll()
    {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        ++answered;
        m_answer(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    }
    std::function<void(Dialog&)> m_answer;
    QTimer m_timer;
};

} // namespace testsupport
