// The reference of bench_startup: a bare Qt Widgets window of the main window's first
// size, shown and left at its first paint (FirstPaintQuit.cpp).
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setObjectName(QStringLiteral("mainFrame"));
    window.resize(1000, 700);
    window.show();
    return application.exec();
}
