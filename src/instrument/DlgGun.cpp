// The gun properties sheet: its page, buttons and the page index kept between openings.
#include "instrument/DlgGun.h"

#include "instrument/AESGunProperties.h"
#include "instrument/PageGunAES.h"

// One value shared by every gun properties sheet, handed to the base with each construction.
int CDlgGun::s_nLastActivePage = 0;

CDlgGun::CDlgGun(QWidget* parent)
    : CPropertySheet(QStringLiteral("Electron/Ion Gun Properties"), s_nLastActivePage, parent)
{
    m_page = new CPageGunAES(this);
    AddPage(m_page);
    // The page is selected only after AddPage, so the remembered index can refer to it.
    SelectLastActivePage();
}

CDlgGun::~CDlgGun() = default;

void CDlgGun::SetProperties(const CAESGunProperties& properties)
{
    m_page->m_fBeamVoltage = properties.m_fBeamVoltage;
    m_page->m_fFilamentCurrent = properties.m_fFilamentCurrent;
    m_page->m_fWehnelt = properties.m_fWehnelt;
    m_page->m_fEmissionCurrent = properties.m_fEmissionCurrent;
    m_page->m_fTargetCurrent = properties.m_fTargetCurrent;
    m_page->m_fIonSputterRate = properties.m_fIonSputterRate;
    // Without this call the page's fields would still show their earlier values, not the six just
    // copied.
    m_page->UpdateControls();
}

void CDlgGun::GetProperties(CAESGunProperties& properties) const
{
    properties.m_fBeamVoltage = m_page->m_fBeamVoltage;
    properties.m_fFilamentCurrent = m_page->m_fFilamentCurrent;
    properties.m_fWehnelt = m_page->m_fWehnelt;
    properties.m_fEmissionCurrent = m_page->m_fEmissionCurrent;
    properties.m_fTargetCurrent = m_page->m_fTargetCurrent;
    // The page's members are read as they stand; this does not run UpdateValues on the fields.
    properties.m_fIonSputterRate = m_page->m_fIonSputterRate;
}

void CDlgGun::SetAcquisitionOnly() { m_page->ShowAcquisitionNote(true); }

// The result of UpdateValues decides whether OK closes the sheet.
bool CDlgGun::ApplyPages() { return m_page->UpdateValues(); }
