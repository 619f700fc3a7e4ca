// The main of every test program: a QApplication on the offscreen platform (the test's
// UI thread is the main thread), a settings folder and runtime folder (where the
// program's windows take data from other programs) of the test's own, and one font
// brought with the tests (tests/fixtures/fonts) in place of every face the program asks
// for, so that text, layout and pictures are the same whatever fonts the machine has.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

namespace {

// A fontconfig configuration that knows only the tests' font folder and answers every
// family with its face; false when it cannot be written.
bool UseTheTestsFont(const QTemporaryDir& home)
{
    const QString fonts = QStringLiteral(KIVRA_FIXTURES "/fonts");
    const QString path = QDir(home.path()).filePath(QStringLiteral("fonts.conf"));
    QFile file(path);
    if (!QDir(fonts).exists() || !file.open(QIODevice::WriteOnly))
        return false;
    const QString conf = QStringLiteral(
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<fontconfig>\n"
        "  <dir>%1</dir>\n"
        "  <cachedir>%2</cachedir>\n"
        "  <match target=\"pattern\">\n"
        "    <edit name=\"family\" mode=\"assign_replace\" binding=\"strong\"><string>DejaVu Sans</string></edit>\n"
        "  </match>\n"
        "</fontconfig>\n")
                             .arg(fonts.toHtmlEscaped(), QDir(home.path()).filePath(QStringLiteral("fontcache")).toHtmlEscaped());
    if (file.write(conf.toUtf8()) < 0 || !file.flush())
        return false;
    setenv("FONTCONFIG_FILE", QFile::encodeName(path).constData(), 1);
    unsetenv("FONTCONFIG_PATH");
    unsetenv("FONTCONFIG_SYSROOT");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen screen of a desktop's size, as the suite runs them.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" KIVRA_FIXTURES "/offscreen-screen.json", 1);
    QTemporaryDir configHome;
    setenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit().constData(), 1);
    setenv("KIVRA_TEST_CONFIG_HOME", configHome.path().toLocal8Bit().constData(), 1);
    QTemporaryDir runtimeHome; // mode 0700, so test programs running at once stay apart
    setenv("XDG_RUNTIME_DIR", runtimeHome.path().toLocal8Bit().constData(), 1);
    QTemporaryDir fontHome; // the font configuration and its cache, apart from the settings
    if (!UseTheTestsFont(fontHome)) {
        std::fprintf(stderr, "The tests' font configuration could not be written in %s.\n",
                     fontHome.path().toLocal8Bit().constData());
        return 1;
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Image conversions and scaling of large pictures run on Qt's global thread pool. Its
    // threads are detached: let them end now, while the application is still being taken
    // down, and not at the last moment of exit, where a thread still tearing itself down
    // can crash the leak check that runs then.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
