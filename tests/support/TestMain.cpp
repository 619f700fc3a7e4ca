// The main of every test program: a QApplication on the offscreen platform (the test's
// UI thread is the main thread), and a settings folder and runtime folder (where the
// program's windows take data from other programs) of the test's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir configHome;
    setenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit().constData(), 1);
    setenv("KIVRA_TEST_CONFIG_HOME", configHome.path().toLocal8Bit().constData(), 1);
    QTemporaryDir runtimeHome; // mode 0700, so test programs running at once stay apart
    setenv("XDG_RUNTIME_DIR", runtimeHome.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
