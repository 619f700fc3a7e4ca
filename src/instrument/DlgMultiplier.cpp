// The multiplier properties sheet.
#include "instrument/DlgMultiplier.h"

#include "instrument/PageMultiplierAES.h"

int CDlgMultiplier::s_nLastActivePage = 0;

CDlgMultiplier::CDlgMultiplier(CSystemControl& control, QWidget* parent)
    : CPropertySheet(QStringLiteral("Multiplier Properties"), s_nLastActivePage, parent)
{
    setObjectName(QStringLiteral("CDlgMultiplier"));
    m_page = new CPageMultiplierAES(control, this);
    AddPage(m_page);
    SelectLastActivePage();
}

CDlgMultiplier::~CDlgMultiplier() = default;

// Only the fields' checks decide here; this call copies no values.
bool CDlgMultiplier::ApplyPages() { return m_page->ValidateFields(); }
