// Message boxes and file dialogs, on the UI thread whoever calls them.
#include "platform/Prompts.h"

#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/UiBridge.h"
#include "platform/WindowState.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>

#include <atomic>

namespace platform {

namespace {

// The Qt dialogs are the fallback. The pointer is atomic, so a test can swap prompts while another
// thread reads them through Prompts(). It is never null, because SetPrompts puts the Qt dialogs
// back in place of null.
QtPrompts g_qtPrompts;
std::atomic<IPrompts*> g_prompts{&g_qtPrompts};

QString StringFromTable(unsigned id)
{
    // Longer table strings are cut, so a 300-character entry shows only its first 255 characters.
    return LoadStringResource(id).left(255);
}

// The name a kind's folder is kept under.
QString KindKey(FileKind kind)
{
    // FileKind::None and any unlisted value give an empty key, which FileDialogFolder and
    // ShowFileDialog take as "nothing remembered for this kind".
    switch (kind) {
    case FileKind::Documents: return QStringLiteral("Documents");
    case FileKind::Text: return QStringLiteral("Text");
    case FileKind::SettingsCopies: return QStringLiteral("Settings Copies");
    case FileKind::MarkerLists: return QStringLiteral("Marker Lists");
    case FileKind::Schedules: return QStringLiteral("Schedules");
    case FileKind::None: break;
    }
    return {};
}

bool IsFolder(const QString& path)
{
    // An empty path counts as no folder, so an unset initialFolder or an unset remembered folder
    // falls through to the next choice instead of naming the working folder.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Where a dialog starts before the user has chosen anything: the sample documents the
// set-up puts beside the settings, or the home folder (never the program's working folder).
QString FirstFolder()
{
    const QString samples = GetSettingsFolderPath() + QStringLiteral("/Sample Data");
    return IsFolder(samples) ? samples : QDir::homePath();
}

// Pairs a Qt button with the ID* result it stands for. Each list below is in the order of the
// Win32 box type's buttons, so the default-button bits pick by position.
struct ButtonSpec {
    QMessageBox::StandardButton button;
    int result;
};

} // namespace

// Callers go through this, never through g_qtPrompts directly, so an installed test double answers
// every prompt.
IPrompts& Prompts() { return *g_prompts.load(); }

void SetPrompts(IPrompts* prompts) { g_prompts.store(prompts ? prompts : &g_qtPrompts); }

// The box is built and run inside the lambda, and result is written there. It is read only after
// RunOnUiThread returns.
int QtPrompts::MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type)
{
    int result = IDCANCEL;
    RunOnUiThread([&] {
        QMessageBox box(owner);
        box.setWindowTitle(caption);
        box.setText(text);
        // Aliases share values (MB_ICONWARNING is MB_ICONEXCLAMATION), so they land in the same
        // case. An icon value not listed here, such as 0x50, shows no icon.
        switch (type & MB_ICONMASK) {
        case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
        }
        std::vector<ButtonSpec> buttons;
        // A type nibble not listed, such as 0x6, falls back to a single OK button, like MB_OK.
        switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
        case MB_ABORTRETRYIGNORE:
            buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
            break;
        case MB_YESNOCANCEL:
            buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
        case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
        default: buttons = {{QMessageBox::Ok, IDOK}}; break;
        }
        // Qt lays the buttons out in its own platform order, whatever order the list has.
        QMessageBox::StandardButtons all;
        for (const auto& b : buttons)
            all |= b.button;
        box.setStandardButtons(all);
        // The default-button bits are a position: MB_YESNO | MB_DEFBUTTON2 gives index 1, so No is
        // the default. MB_DEFBUTTON3 on a two-button box gives index 2, which is out of range, so
        // Qt's own default is left.
        const size_t defaultIndex = ((type & MB_DEFMASK) >> 8);
        if (defaultIndex < buttons.size())
            box.setDefaultButton(buttons[defaultIndex].button);
        const int pressed = box.exec();
        // When the value exec returns matches none of the buttons, an OK-only box answers IDOK and
        // every other type answers IDCANCEL.
        result = (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
        for (const auto& b : buttons) {
            if (pressed == b.button)
                result = b.result;
        }
    });
    return result;
}

QStringList FilterListFromWindowsFilter(const QString& filter)
{
    // Pieces are read as label/pattern pairs. "Text Files (*.txt)|*.txt;*.log|All Files
    // (*.*)|*.*||" splits into six pieces. The pair at 0 gives "Text Files (*.txt *.log)", the
    // pair at 2 gives "All Files (*.*)", and the empty label at 4 ends the loop. A trailing odd
    // piece is ignored.
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString label = parts[i];
        // Qt reads the patterns from the parentheses of the label; give it the real ones.
        const qsizetype paren = label.indexOf(QLatin1Char('('));
        // A label without parentheses is kept whole, so "Lists|*.csv" becomes "Lists (*.csv)".
        if (paren >= 0)
            label = label.left(paren).trimmed();
        out << label + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out;
}

bool QtPrompts::FileDialog(FileDialogRequest& request)
{
    bool chosen = false;
    RunOnUiThread([&] {
        QFileDialog dialog(request.owner, request.title);
        dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        // Opening several files always means existing files, and fileMustExist is then ignored.
        // Saving accepts any name.
        if (request.open)
            dialog.setFileMode(request.allowMultiple ? QFileDialog::ExistingFiles
                                                     : (request.fileMustExist ? QFileDialog::ExistingFile
                                                                              : QFileDialog::AnyFile));
        else
            dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.overwritePrompt)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        const QStringList filters = FilterListFromWindowsFilter(request.filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // filterIndex is 1-based; 0, or a number past the last filter, leaves Qt's first
            // filter shown.
            const int index = request.filterIndex - 1;
            if (index >= 0 && index < filters.size())
                dialog.selectNameFilter(filters[index]);
        }
        if (!request.defaultSuffix.isEmpty())
            dialog.setDefaultSuffix(request.defaultSuffix);
        if (!request.initialFolder.isEmpty())
            dialog.setDirectory(request.initialFolder);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        // On cancel the request is left untouched and false is returned.
        if (dialog.exec() != QDialog::Accepted)
            return;
        request.fileNames = dialog.selectedFiles();
        if (request.fileNames.isEmpty())
            return;
        request.fileName = request.fileNames.front();
        // indexOf gives -1 when the chosen filter is not in the list, so filterIndex comes back as
        // 0; it is also 0 when no filters were given.
        request.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
        chosen = true;
    });
    return chosen;
}

QString FileDialogFolder(FileKind kind)
{
    const QString key = KindKey(kind);
    // A remembered folder is used only while it still exists. Otherwise the dialog starts in the
    // sample or home folder.
    const QString remembered = key.isEmpty() ? QString() : CWindowState::FileDialogFolder(key);
    return IsFolder(remembered) ? remembered : FirstFolder();
}

bool ShowFileDialog(FileDialogRequest& request)
{
    const QFileInfo proposed(request.fileName);
    bool placed = false;
    // Only an absolute path can place the dialog. A bare or relative name keeps its name and
    // leaves the folder choice to the steps below.
    if (!request.fileName.isEmpty() && proposed.isAbsolute()) {
        // A path of its own is where the user was; if its folder is gone, its name is
        // proposed in the folder the dialog would start in otherwise.
        placed = IsFolder(proposed.absolutePath());
        if (placed)
            request.initialFolder = proposed.absolutePath();
        else
            request.fileName = proposed.fileName();
    }
    // A caller's initialFolder that no longer exists is replaced, just as an empty one is.
    if (!placed && !IsFolder(request.initialFolder))
        request.initialFolder = FileDialogFolder(request.kind);
    if (!Prompts().FileDialog(request))
        return false;
    const QString key = KindKey(request.kind);
    // A double may fill only fileName, so the first of fileNames is preferred and fileName is the
    // fallback. With several files chosen, the first one's folder is remembered.
    const QString chosen = request.fileNames.isEmpty() ? request.fileName : request.fileNames.front();
    if (!key.isEmpty() && !chosen.isEmpty())
        CWindowState::SetFileDialogFolder(key, QFileInfo(chosen).absolutePath());
    return true;
}

bool QtPrompts::FolderDialog(QWidget* owner, const QString& title, QString& folder)
{
    bool chosen = false;
    RunOnUiThread([&] {
        // An empty answer means the picker was cancelled, and folder keeps its starting value.
        const QString picked = QFileDialog::getExistingDirectory(owner, title, folder);
        if (!picked.isEmpty()) {
            folder = picked;
            chosen = true;
        }
    });
    return chosen;
}

bool QtPrompts::PrintDialog(QPrinter& printer, PrintDialogRequest& request)
{
    bool chosen = false;
    RunOnUiThread([&] {
        QPrintDialog dialog(&printer, request.owner);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, request.selectionOffered);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, request.pageRangeOffered);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        // Selection is preselected only when it is also offered, so a stale selection flag cannot
        // preselect a hidden choice.
        dialog.setPrintRange(request.selection && request.selectionOffered ? QAbstractPrintDialog::Selection
                                                                           : QAbstractPrintDialog::AllPages);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // Written only when accepted, so a cancelled dialog leaves the caller's selection flag as
        // it was.
        request.selection = dialog.printRange() == QAbstractPrintDialog::Selection;
        chosen = true;
    });
    return chosen;
}

bool QtPrompts::PrintSetupDialog(QWidget* owner, QPrinter& printer)
{
    bool accepted = false;
    RunOnUiThread([&] {
        QPageSetupDialog dialog(&printer, owner);
        accepted = dialog.exec() == QDialog::Accepted;
    });
    return accepted;
}

void QtPrompts::PrintPreview(QWidget* owner, QPrinter& printer, const std::function<void(QPrinter*)>& paint)
{
    RunOnUiThread([&] {
        QPrintPreviewDialog dialog(&printer, owner);
        // paint is captured by reference; it stays valid because it is called only while exec runs
        // inside this call.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) { paint(target); });
        dialog.exec();
    });
}

int AppMessageBox(QWidget* owner, unsigned stringId, unsigned type)
{
    return Prompts().MessageBox(owner, StringFromTable(stringId), ApplicationTitle(), type);
}

int AppMessageBox(QWidget* owner, const QString& text, unsigned type)
{
    return Prompts().MessageBox(owner, text, ApplicationTitle(), type);
}

void ReportOutOfMemory(QWidget* owner)
{
    // The message comes from the string table by this id, shown with an exclamation icon and a
    // single OK button.
    constexpr unsigned IDS_OUT_OF_MEMORY = 62393;
    AppMessageBox(owner, IDS_OUT_OF_MEMORY, MB_OK | MB_ICONEXCLAMATION);
}

int CaptionMessageBox(QWidget* owner, unsigned stringId, const QString& caption, unsigned type)
{
    return Prompts().MessageBox(owner, StringFromTable(stringId), caption, type);
}

int CaptionMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type)
{
    return Prompts().MessageBox(owner, text, caption, type);
}

int AppMessageBoxFormat(QWidget* owner, unsigned stringId, const QString& insert, const QString&, unsigned type)
{
    QString text = StringFromTable(stringId);
    // Every "%1" is replaced, so "Cannot open %1" with insert "run1.kdoc" reads "Cannot open
    // run1.kdoc". The caption argument is not read; the application title is the caption.
    text.replace(QStringLiteral("%1"), insert);
    return Prompts().MessageBox(owner, text, ApplicationTitle(), type);
}

} // namespace platform
