// The application's commands that act on no one document: new documents of each kind,
// the technique, instrument windows and properties, batch feedback, Export All as Text,
// the settings copies, the web pages, the start-up dialog's flag and the About box.
#include "app/QuillonApp.h"

#include "acquisition/Acquisition.h"
#include "acquisition/AcquisitionTypes.h"
#include "app/AboutDlg.h"
#include "app/CommandIds.h"
#include "app/DlgFileNew.h"
#include "app/MainFrame.h"
#include "app/QuillonDoc.h"
#include "instrument/AESGunProperties.h"
#include "instrument/DialogRoutines.h"
#include "instrument/SystemControl.h"
#include "platform/DocTemplate.h"
#include "platform/Launcher.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "platform/TextFile.h"
#include "settings/SettingsTree.h"

#include <QFileInfo>
#include <QUrl>

namespace {

constexpr unsigned IDS_EXPORT_ALL_SKIPPED = 62220;
constexpr unsigned IDS_EXPORT_ALL_NOT_A_DOCUMENT = 62221;
constexpr unsigned IDS_EXPORT_ALL_NO_TEXT_FORM = 62222;
constexpr unsigned IDS_EXPORT_ALL_NOT_WRITTEN = 62223;
constexpr unsigned IDS_REPLACE_FILE = 62751;

// The maker's pages the Help and File menus open.
const struct {
    unsigned id;
    const char* address;
} kWebPages[] = {
    {ID_HELP_CONTACT, "https://www.zelkor-radirudizuv.example/contact"},
    {ID_HELP_SOFTWARE_UPDATES, "https://www.zelkor-radirudizuv.example/products/kivra"},
    {ID_FILE_SAMPLE_DATA, "https://www.zelkor-radirudizuv.example/downloads/kivra-sample-data"},
    {ID_HELP_SAMPLE_DATA, "https://www.zelkor-radirudizuv.example/downloads/kivra-sample-data"},
};

// A chosen name without an extension gets ".txt"; when that names a file already there
// the user is asked first (the dialog only asked about the name as typed). False when
// the user keeps the file.
bool AddTextExtension(QWidget* owner, QString& path, bool askToReplace)
{
    if (!QFileInfo(path).suffix().isEmpty())
        return true;
    path += QStringLiteral(".txt");
    return !askToReplace || !QFileInfo::exists(path)
           || platform::AppMessageBoxFormat(owner, IDS_REPLACE_FILE, path, QString(),
                                            platform::MB_YESNO | platform::MB_ICONEXCLAMATION)
                  == platform::IDYES;
}

// The file dialog of a settings copy: ".txt" by default and the overwrite prompt. A name
// typed without an extension is taken with ".txt" afterwards, so on opening it need not
// exist as typed.
platform::FileDialogRequest SettingsCopyRequest(QWidget* owner, bool open)
{
    platform::FileDialogRequest request;
    request.open = open;
    request.owner = owner;
    request.title = open ? QStringLiteral("Import Properties") : QStringLiteral("Export Properties");
    request.defaultSuffix = QStringLiteral("txt");
    request.overwritePrompt = true;
    request.fileMustExist = !open;
    request.kind = platform::FileKind::SettingsCopies;
    return request;
}

} // namespace

QString CQuillonApp::WebPageAddress(unsigned commandId)
{
    for (const auto& page : kWebPages) {
        if (page.id == commandId)
            return QLatin1String(page.address);
    }
    return {};
}

void CQuillonApp::AddApplicationCommands()
{
    // ---- New documents ------------------------------------------------------------------
    AddCommand(ID_FILE_NEW, [this] { OnFileNewCommand(); });
    AddCommand(ID_ACQUISITION_NEW_SURVEY, [this] { NewWithSettings(ACQUISITION_TYPE_SURVEY); });
    AddCommand(ID_ACQUISITION_NEW_MULTIPLEX, [this] { NewWithSettings(ACQUISITION_TYPE_MULTIPLEX); });
    AddCommand(ID_ACQUISITION_NEW_ALIGNMENT, [this] { NewWithSettings(ACQUISITION_TYPE_ALIGNMENT); });
    // Behind a command its update handler keeps disabled (see InitApplication).
    AddCommand(ID_ACQUISITION_NEW_DEPTH_PROFILE, [this] { NewWithSettings(ACQUISITION_TYPE_DEPTH_PROFILE); });
    // A type without a class of its own: the document builds a survey.
    AddCommand(ID_ACQUISITION_NEW_TYPE_4, [this] { NewWithSettings(4); });
    AddUpdate(ID_ACQUISITION_NEW_TYPE_4, [this](platform::CCmdUI& ui) { ui.Enable(m_nTechnique == TECHNIQUE_AES); });
    // The calibration multiplex: the new document starts it at once.
    AddCommand(ID_ACQUISITION_CALIBRATION, [this] {
        if (m_nTechnique != TECHNIQUE_AES)
            return;
        m_nTechnique = TECHNIQUE_AES;
        m_bCalibrationRequest = true;
        m_nAcquisitionType = ACQUISITION_TYPE_MULTIPLEX;
        OnFileNew();
    });
    AddCommand(ID_TECHNIQUE_AES, [this] { m_nTechnique = TECHNIQUE_AES; });
    AddUpdate(ID_TECHNIQUE_AES, [this](platform::CCmdUI& ui) { ui.SetCheck(m_nTechnique == TECHNIQUE_AES ? 1 : 0); });
    // Without a document the Start command is the application's: there is nothing to start.
    AddUpdate(ID_ACQUISITION_START, [this](platform::CCmdUI& ui) {
        ui.Enable(m_pDocTemplate && m_pDocTemplate->GetDocumentCount() > 0 && !m_bAcquiring.load());
    });

    // ---- Instrument -----------------------------------------------------------------------
    AddCommand(ID_SYSTEM_GUN_PROPERTIES, [this] {
        if (m_pGunProperties && m_pSystemControl)
            m_pGunProperties->Edit(*m_pSystemControl, GetMainFrame());
    });
    // The ion gun has no control window: the command is offered and does nothing.
    AddCommand(ID_SYSTEM_ION_GUN_CONTROL, [] {});

    // ---- Batch feedback -------------------------------------------------------------------
    AddCommand(ID_BATCH_ENABLE, [this] { m_bBatchFeedback = true; });
    AddUpdate(ID_BATCH_ENABLE, [this](platform::CCmdUI& ui) { ui.Enable(!m_bBatchFeedback); });
    AddCommand(ID_BATCH_DISABLE, [this] { m_bBatchFeedback = false; });
    AddUpdate(ID_BATCH_DISABLE, [this](platform::CCmdUI& ui) { ui.Enable(m_bBatchFeedback); });

    // ---- Files and settings copies --------------------------------------------------------
    AddCommand(ID_FILE_EXPORT_ALL_AS_TEXT, [this] { ExportAllAsText(); });
    AddCommand(ID_SYSTEM_EXPORT_PROPERTIES, [this] { ExportProperties(false); });
    AddCommand(ID_SYSTEM_IMPORT_PROPERTIES, [this] { ImportProperties(); });

    // ---- Help -----------------------------------------------------------------------------
    for (const auto& page : kWebPages) {
        const QUrl url(QLatin1String(page.address));
        // A page that cannot be opened is passed over silently.
        AddCommand(page.id, [url] { platform::OpenUrl(url); });
    }
    // The flag is saved with the options at exit.
    AddCommand(ID_HELP_SHOW_STARTUP_DIALOG, [this] { m_bShowStartupDialog = !m_bShowStartupDialog; });
    AddUpdate(ID_HELP_SHOW_STARTUP_DIALOG, [this](platform::CCmdUI& ui) { ui.SetCheck(m_bShowStartupDialog ? 1 : 0); });
    AddCommand(ID_APP_ABOUT, [this] {
        CAboutDlg dialog(GetMainFrame());
        dialog.exec();
    });
}

platform::CDocument* CQuillonApp::OnFileNewCommand()
{
    CDlgFileNew dialog(GetMainFrame());
    dialog.m_nAcquisitionType = m_nAcquisitionType;
    dialog.m_nTechnique = m_nTechnique;
    if (dialog.DoModal() != QDialog::Accepted)
        return nullptr;
    m_nAcquisitionType = dialog.m_nAcquisitionType;
    m_nTechnique = dialog.m_nTechnique;
    return OnFileNew();
}

void CQuillonApp::NewWithSettings(int type)
{
    m_nAcquisitionType = type;
    m_bSettingsOnNew = true;
    OnFileNew();
}

// ---- Export All as Text ---------------------------------------------------------------------

QStringList CQuillonApp::SelectFilesToExport()
{
    platform::FileDialogRequest request;
    request.open = true;
    request.owner = GetMainFrame();
    request.title = QStringLiteral("Select Multiple Files to Export as Text");
    request.filter = QStringLiteral("Quillon Files (*.qln)|*.qln||");
    request.allowMultiple = true;
    // The documents are picked where documents were last opened or saved; their texts go beside them.
    request.kind = platform::FileKind::Documents;
    if (!platform::ShowFileDialog(request))
        return {};
    if (request.fileNames.isEmpty() && !request.fileName.isEmpty())
        return {request.fileName};
    return request.fileNames;
}

void CQuillonApp::ExportAllAsText()
{
    const QStringList paths = SelectFilesToExport();
    QStringList skipped;
    for (const QString& path : paths) {
        // A document of its own, without a window: the open documents are not touched.
        CQuillonDoc document;
        QString reason;
        if (!document.ReadDocumentFile(path, &reason)) {
            skipped.append(platform::LoadStringResource(IDS_EXPORT_ALL_NOT_A_DOCUMENT).arg(path, reason));
            continue;
        }
        CAcquisition* acquisition = document.GetCurrentAcquisition();
        // The text is made in memory first, so a kind without a text form leaves any
        // file beside the document as it was.
        const QString textPath = CQuillonDoc::ExportOnSavePath(path);
        platform::CTextFile text;
        text.SetPath(textPath);
        if (!acquisition || !acquisition->ExportText(text)) {
            skipped.append(platform::LoadStringResource(IDS_EXPORT_ALL_NO_TEXT_FORM).arg(path));
            continue;
        }
        if (!text.SaveTo(textPath, &reason))
            skipped.append(platform::LoadStringResource(IDS_EXPORT_ALL_NOT_WRITTEN).arg(textPath, reason));
    }
    if (!skipped.isEmpty())
        platform::AppMessageBox(GetMainFrame(),
                                platform::LoadStringResource(IDS_EXPORT_ALL_SKIPPED).arg(skipped.join(QLatin1Char('\n'))),
                                platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// ---- Settings copies ------------------------------------------------------------------------

bool CQuillonApp::ExportProperties(bool copy)
{
    if (!m_pSettings)
        return false;
    QWidget* owner = GetMainFrame();
    platform::FileDialogRequest request = SettingsCopyRequest(owner, false);
    request.fileName = QStringLiteral("Kivra Settings");
    if (copy)
        request.fileName += QStringLiteral("- Copy");
    if (!platform::ShowFileDialog(request) || request.fileName.isEmpty())
        return false;
    QString path = request.fileName;
    if (!AddTextExtension(owner, path, true))
        return false;

    // The copy is written from the tree as the settings file will hold it (with the
    // copy's name); only once it is written does the settings file follow.
    const QString previousName = m_strSystemPropertiesFile;
    m_strSystemPropertiesFile = QFileInfo(path).completeBaseName();
    PutAppProperties();
    QString error;
    if (!m_pSettings->ExportSettings(path, &error)) {
        m_strSystemPropertiesFile = previousName;
        PutAppProperties();
        platform::AppMessageBox(owner, error, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return false;
    }
    SaveAppProperties();
    m_bSystemPropertiesModified = false;
    return true;
}

void CQuillonApp::ImportProperties()
{
    if (!m_pSettings || !m_pSystemControl)
        return;
    QWidget* owner = GetMainFrame();
    platform::FileDialogRequest request = SettingsCopyRequest(owner, true);
    if (!platform::ShowFileDialog(request) || request.fileName.isEmpty())
        return;
    QString path = request.fileName;
    AddTextExtension(owner, path, false);

    // The copy is checked before anything changes: a copy the controller cannot take
    // leaves the settings file and the copy's name as they were.
    QString error;
    if (!CSystemControl::CanImportControllerSettings(path, &error)) {
        platform::AppMessageBox(owner, error, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    const QString previousName = m_strSystemPropertiesFile;
    m_strSystemPropertiesFile = QFileInfo(path).completeBaseName();
    // The settings file holds the present state, so that the re-read after the import
    // gives every section other than the controller's back as it is now.
    SaveAppProperties();
    if (!m_pSystemControl->ImportControllerSettings(path, &error)) {
        m_strSystemPropertiesFile = previousName;
        SaveAppProperties();
        platform::AppMessageBox(owner, error, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    }
}
