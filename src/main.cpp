// Kivra: the control and data program of the Auger spectrometer.
#include "instrument/SystemControl.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "platform/UiBridge.h"
#include "settings/SettingsTree.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The settings tree first, then the hardware controller, which loads its sections
    // (creating the settings folder) and opens the board.
    CSettingsTree settings;
    SetSettingsTree(&settings);
    int result = 0;
    {
        CSystemControl systemControl;
        QMainWindow window;
        window.setWindowTitle(platform::ApplicationTitle());
        window.resize(1000, 700);
        window.show();
        const QString settingsProblem = settings.TakeLoadErrorMessage();
        if (!settingsProblem.isEmpty())
            platform::AppMessageBox(&window, settingsProblem, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        result = app.exec();
        platform::BeginShutdown();
    }
    SetSettingsTree(nullptr);
    return result;
}
