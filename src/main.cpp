// Kivra: the control and data program of the Auger spectrometer.
#include "platform/StringTable.h"
#include "platform/UiBridge.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(platform::ApplicationTitle());
    window.resize(1000, 700);
    window.show();
    const int result = app.exec();
    platform::BeginShutdown();
    return result;
}
