// Kivra: the control and data program of the Auger spectrometer.
#include "app/QuillonApp.h"
#include "app/StartCheck.h"
#include "automation/AutomationControl.h"
#include "links/MapLink.h"
#include "platform/AtomicFile.h"
#include "platform/Prompts.h"
#include "platform/SingleInstance.h"
#include "platform/UiBridge.h"

#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <memory>

int main(int argc, char* argv[])
{
    // A save past the file-size limit then fails as any other save, and the program with
    // every other document stays up.
    platform::IgnoreFileSizeSignal();

    // The application takes its own options (-style, -platform, ...) off the command line
    // first; what remains is the program's: a document path or a server switch.
    QApplication qtApplication(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst(); // the program's name

    // Before anything of the program: a later start hands its command line to the running
    // instance and ends here, without touching the settings file, the board or any other
    // socket. A start that cannot set up the guard tells the user why and ends as well.
    auto instance = std::make_unique<platform::CSingleInstance>();
    QString refusal;
    if (!CheckStart(arguments, *instance, &refusal)) {
        if (refusal.isEmpty())
            return 0;
        platform::AppMessageBox(nullptr, refusal, platform::MB_OK | platform::MB_ICONSTOP);
        return 1;
    }

    InstallMapLink();
    InstallAutomationControl();
    int result = 0;
    {
        CQuillonApp app;
        if (app.InitApplication() && app.InitInstance(arguments, instance.get()))
            result = qtApplication.exec();
        platform::BeginShutdown();
        const int exitCode = app.ExitInstance();
        if (result == 0)
            result = exitCode;
    }
    // The instance's socket closes while the event machinery still exists; the lock goes
    // only after the settings file has been written.
    instance.reset();
    return result;
}
