// The application's element table command.
#include "app/QuillonApp.h"

#include "app/MainFrame.h"
#include "dialogs/DlgAESElementSelect.h"

void CQuillonApp::OnEditAugerElements()
{
    {
        CDlgAESElementSelect dialog(GetMainFrame());
        dialog.exec();
    }
    // Another table may be in use now, or records may have changed, even after Cancel.
    NotifyElementTableChanged();
}
