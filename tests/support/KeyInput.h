// Typing into dialog fields as a user does, key by key, for tests that drive dialogs.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace testsupport {

// Replaces the field's text by typing it: focus, select all, erase, then one key press
// per character.
inline void Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(edit, &erase);
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

} // namespace testsupport
