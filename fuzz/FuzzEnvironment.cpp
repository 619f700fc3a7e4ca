// The process of a fuzz target: its Qt application, silent prompts and settings folder.
#include "FuzzTarget.h"

#include "platform/Prompts.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

namespace {

// Answers with what a user who wants nothing changed would press.
class SilentPrompts final : public platform::IPrompts {
public:
    // Only the button-set bits of type choose the answer: OK boxes get IDOK, yes/no boxes get
    // IDNO, and any other set gets IDCANCEL.
    int MessageBox(QWidget*, const QString&, const QString&, unsigned type) override
    {
        switch (type & platform::MB_TYPEMASK) {
        case platform::MB_OK:
            return platform::IDOK;
        case platform::MB_YESNO:
            return platform::IDNO;
        default:
            return platform::IDCANCEL;
        }
    }
    bool FileDialog(platform::FileDialogRequest&) override { return false; }
    bool FolderDialog(QWidget*, const QString&, QString&) override { return false; }
    bool PrintDialog(QPrinter&, platform::PrintDialogRequest&) override { return false; }
    bool PrintSetupDialog(QWidget*, QPrinter&) override { return false; }
    void PrintPreview(QWidget*, QPrinter&, const std::function<void(QPrinter*)>&) override {}
};

} // namespace

void PrepareEnvironment()
{
    // The function-local static runs the setup once per process, however many inputs call it.
    static const bool ready = [] {
        static QTemporaryDir configHome;
        // The config home points at the temporary folder before the application exists, so
        // settings read and written during a run stay in that folder.
        setenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit().constData(), 1);
        // argc and argv are static because QCoreApplication keeps references to them for its whole
        // life; the application is never deleted.
        static int argc = 1;
        static char name[] = "kivra-fuzz";
        static char* argv[] = {name, nullptr};
        static QCoreApplication* app = new QCoreApplication(argc, argv);
        (void)app;
        static SilentPrompts prompts;
        platform::SetPrompts(&prompts);
        return true;
    }();
    (void)ready;
}

QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

void Require(bool condition, const char* what)
{
    if (condition)
        return;
    // Aborting rather than exiting makes the fuzzer see a crash and keep the input.
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::abort();
}

} // namespace fuzzing
