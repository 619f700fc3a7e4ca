// Questions and messages to the user: message boxes with the Win32 button and icon
// bits and result codes, and file and folder dialogs. Callable from any thread (the
// dialog itself always runs on the UI thread). Tests install a scripted double.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

namespace platform {

// Box types.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONMASK = 0xF0;
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_DEFMASK = 0xF00;

// Results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The kinds of file a dialog is for: a dialog starts in the folder the user last chose
// in a dialog of its kind.
enum class FileKind {
    None,           // a dialog with a folder of its own; nothing is remembered
    Documents,      // acquisition documents (open, save, documents picked to export or run)
    Text,           // imported and exported acquisition texts
    SettingsCopies, // exported and imported copies of the settings file
    MarkerLists,    // marker-list files
    Schedules,      // automation schedule files
};

// A file dialog's request and answer.
struct FileDialogRequest {
    bool open = true;               // open (true) or save (false)
    QWidget* owner = nullptr;
    QString title;
    // Filters in the Windows form "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||".
    QString filter;
    int filterIndex = 1;            // in: the filter shown first (1-based); out: the one chosen
    QString defaultSuffix;          // added to a typed name without one (no dot)
    QString fileName;               // in: initial name or path; out: the chosen path
    // The folder the dialog starts in. Set by the caller only where the dialog has a folder
    // of its own; ShowFileDialog fills it in otherwise.
    QString initialFolder;
    FileKind kind = FileKind::None;
    bool overwritePrompt = true;    // save: ask before replacing a file
    bool fileMustExist = true;      // open
    bool allowMultiple = false;     // open: several files
    QStringList fileNames;          // out: the chosen paths (one unless allowMultiple)
};

// A print dialog's request and answer. The dialog prints all pages or the selection;
// page ranges are not offered unless asked for.
struct PrintDialogRequest {
    QWidget* owner = nullptr;
    bool selectionOffered = false;   // the Selection choice is offered
    bool pageRangeOffered = false;   // a page range may be given
    bool selection = false;          // in: Selection preselected; out: Selection chosen
};

class IPrompts {
public:
    virtual ~IPrompts() = default;
    // Shows a message box and returns the ID* of the button pressed.
    virtual int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type) = 0;
    // Shows a file dialog; true when the user chose (the request then holds the answer).
    virtual bool FileDialog(FileDialogRequest& request) = 0;
    // Shows a folder picker starting at folder; true when chosen (folder then holds it).
    virtual bool FolderDialog(QWidget* owner, const QString& title, QString& folder) = 0;
    // The print dialog on printer (printer, copies, print to a PDF file); true when the
    // user chose to print.
    virtual bool PrintDialog(QPrinter& printer, PrintDialogRequest& request) = 0;
    // The printer's setup (paper, orientation); true when accepted.
    virtual bool PrintSetupDialog(QWidget* owner, QPrinter& printer) = 0;
    // A preview of the pages paint draws on the printer it is given, shown until closed.
    virtual void PrintPreview(QWidget* owner, QPrinter& printer, const std::function<void(QPrinter*)>& paint) = 0;
};

// The prompts in use: the Qt dialogs unless a test set others.
IPrompts& Prompts();
void SetPrompts(IPrompts* prompts);

// The Qt dialogs, marshalled to the UI thread.
class QtPrompts final : public IPrompts {
public:
    int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type) override;
    bool FileDialog(FileDialogRequest& request) override;
    bool FolderDialog(QWidget* owner, const QString& title, QString& folder) override;
    bool PrintDialog(QPrinter& printer, PrintDialogRequest& request) override;
    bool PrintSetupDialog(QWidget* owner, QPrinter& printer) override;
    void PrintPreview(QWidget* owner, QPrinter& printer, const std::function<void(QPrinter*)>& paint) override;
};

// Shows a file dialog through Prompts(), started where the user was: in the folder of a
// proposed path of its own (a saved document's file), else in the request's own initial
// folder, else in the folder last chosen in a dialog of its kind (kept with the window
// settings), and the first time (or when that folder is gone) in the settings folder's
// "Sample Data" when it exists, otherwise in the home folder. A proposed bare name keeps
// its name. The folder of a chosen file is remembered for its kind.
bool ShowFileDialog(FileDialogRequest& request);
// The folder a dialog of this kind starts in when the request names none of its own.
QString FileDialogFolder(FileKind kind);

// Message boxes with the application title ("Kivra") as caption, or a caption given.
// String ids are read from the string table (at most 255 characters).
int AppMessageBox(QWidget* owner, unsigned stringId, unsigned type = MB_OK);
int AppMessageBox(QWidget* owner, const QString& text, unsigned type = MB_OK);
int CaptionMessageBox(QWidget* owner, unsigned stringId, const QString& caption, unsigned type = MB_OK);
int CaptionMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type = MB_OK);
// The string-table text with "%1" replaced by insert, always under the application title.
int AppMessageBoxFormat(QWidget* owner, unsigned stringId, const QString& insert,
                        const QString& caption = QString(), unsigned type = MB_OK);

// Tells the user that a command ran out of memory and was stopped (string 62393).
void ReportOutOfMemory(QWidget* owner = nullptr);

// Splits a Windows filter string into Qt's name filters ("Text Files (*.txt)").
QStringList FilterListFromWindowsFilter(const QString& filter);

} // namespace platform
