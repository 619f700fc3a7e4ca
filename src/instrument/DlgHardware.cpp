// The hardware properties sheet.
#include "instrument/DlgHardware.h"

#include "instrument/PageHardwareAES.h"

int CDlgHardware::s_nLastActivePage = 0;

CDlgHardware::CDlgHardware(CSystemControl& control, QWidget* parent)
    : CPropertySheet(QStringLiteral("Hardware Properties"), s_nLastActivePage, parent)
{
    setObjectName(QStringLiteral("CDlgHardware"));
    m_page = new CPageHardwareAES(control, this);
    AddPage(m_page);
    SelectLastActivePage();
    // The page's change state drives the sheet's modified state, which enables or disables Apply.
    m_page->SetModifiedHandler([this](bool modified) { SetModified(modified); });
}

CDlgHardware::~CDlgHardware() = default;

// The page's OnApply result decides whether OK closes the sheet.
bool CDlgHardware::ApplyPages() { return m_page->OnApply(); }
