// The gun properties sheet: its page, buttons and the page index kept between openings.
#include "instrument/DlgGun.h"

#include "instrument/AESGunProperties.h"
#include "instrument/PageGunAES.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

int CDlgGun::s_nLastActivePage = 0;

CDlgGun::CDlgGun(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Electron/Ion Gun Properties"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("IDC_TAB_CONTROL"));
    m_page = new CPageGunAES(m_tabs);
    m_tabs->addTab(m_page, m_page->windowTitle());
    layout->addWidget(m_tabs);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto addButton = [&](const QString& text, const char* id) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(id));
        buttons->addWidget(button);
        return button;
    };
    QPushButton* ok = addButton(QStringLiteral("OK"), "IDOK");
    QPushButton* cancel = addButton(QStringLiteral("Cancel"), "IDCANCEL");
    // The page never reports a change, so Apply stays disabled and only OK takes values.
    addButton(QStringLiteral("&Apply"), "ID_APPLY_NOW")->setEnabled(false);
    // Help is answered as handled and does nothing.
    addButton(QStringLiteral("Help"), "IDHELP");
    layout->addLayout(buttons);

    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CDlgGun::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgGun::reject);

    m_tabs->setCurrentIndex(std::clamp(s_nLastActivePage, 0, m_tabs->count() - 1));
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
    m_page->UpdateControls();
}

void CDlgGun::GetProperties(CAESGunProperties& properties) const
{
    properties.m_fBeamVoltage = m_page->m_fBeamVoltage;
    properties.m_fFilamentCurrent = m_page->m_fFilamentCurrent;
    properties.m_fWehnelt = m_page->m_fWehnelt;
    properties.m_fEmissionCurrent = m_page->m_fEmissionCurrent;
    properties.m_fTargetCurrent = m_page->m_fTargetCurrent;
    properties.m_fIonSputterRate = m_page->m_fIonSputterRate;
}

void CDlgGun::SetAcquisitionOnly() { m_page->ShowAcquisitionNote(true); }

void CDlgGun::accept()
{
    if (!m_page->UpdateValues())
        return;
    QDialog::accept();
}

void CDlgGun::done(int result)
{
    s_nLastActivePage = m_tabs->currentIndex();
    QDialog::done(result);
}
