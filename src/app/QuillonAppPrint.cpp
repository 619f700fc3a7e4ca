// The application's print commands: Page Setup (the header of printed pages) and
// Print Setup (the printer), and the printer every print job uses.
#include "app/QuillonApp.h"

#include "app/CommandIds.h"
#include "app/DlgPageSetup.h"
#include "app/MainFrame.h"
#include "platform/Prompts.h"

#include <QPrinter>

// Both commands are bound to handlers of this application object; the lambdas hold `this`, so the
// application must outlive the command table.
void CQuillonApp::AddPrintCommands()
{
    AddCommand(ID_FILE_PAGE_SETUP, [this] { OnFilePageSetup(); });
    AddCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
}

QPrinter& CQuillonApp::GetPrinter()
{
    // The printer is made on first use, at high resolution, and the same one is returned after
    // that. A printer chosen in Print Setup therefore holds for every later print job.
    if (!m_pPrinter)
        m_pPrinter = std::make_shared<QPrinter>(QPrinter::HighResolution);
    return *m_pPrinter;
}

void CQuillonApp::OnFilePageSetup()
{
    // The dialog opens with the header settings now in force. When it is cancelled, nothing
    // changes and nothing is saved.
    CDlgPageSetup dialog(GetMainFrame());
    dialog.m_strHeader = m_strPrintPageHeader;
    dialog.m_bShowDate = m_bPrintShowDate;
    dialog.m_bShowTime = m_bPrintShowTime;
    dialog.m_bShowFileName = m_bPrintShowFileName;
    dialog.m_bShowFilePath = m_bPrintShowFilePath;
    dialog.m_bShowGunProperties = m_bPrintShowGunProperties;
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_strPrintPageHeader = dialog.m_strHeader;
    m_bPrintShowDate = dialog.m_bShowDate;
    m_bPrintShowTime = dialog.m_bShowTime;
    m_bPrintShowFileName = dialog.m_bShowFileName;
    m_bPrintShowFilePath = dialog.m_bShowFilePath;
    m_bPrintShowGunProperties = dialog.m_bShowGunProperties;
    // The accepted settings are written to the stored application properties at once, not only
    // kept in memory.
    SaveAppProperties();
}

void CQuillonApp::OnFilePrintSetup()
{
    platform::Prompts().PrintSetupDialog(GetMainFrame(), GetPrinter());
}
