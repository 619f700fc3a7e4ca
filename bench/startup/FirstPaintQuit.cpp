// Linked into the two programs that bench_startup times: when the application object is
// made, an event filter goes on the application that ends the event loop at the first
// paint of the top-level window named "mainFrame" (the program's main window, or the bare
// window standing in for it). A start that never gets there ends by itself with code 2.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kGiveUpMs = 60000;

class FirstPaintQuit final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_done && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow() && watched->objectName() == QLatin1String("mainFrame")) {
            m_done = true;
            QCoreApplication::exit(0);
        }
        return false;
    }

private:
    bool m_done = false;
};

void InstallFirstPaintQuit()
{
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new FirstPaintQuit(application));
    QTimer::singleShot(kGiveUpMs, application, [] { QCoreApplication::exit(2); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstPaintQuit)
