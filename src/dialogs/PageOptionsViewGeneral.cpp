// The General page of View Options.
#include "dialogs/PageOptionsViewGeneral.h"

#include <QCheckBox>
#include <QVBoxLayout>

// Builds the two checks in a vertical layout. Their states are loaded only in UpdateControls and
// read back in UpdateValues.
CPageOptionsViewGeneral::CPageOptionsViewGeneral(QWidget* parent)
    : COptionsPage(266, QStringLiteral("General"), parent)
{
    auto* layout = new QVBoxLayout(this);
    m_ownWindow = new QCheckBox(QStringLiteral("&View survey regions in their own windows when acquiring data."), this);
    m_ownWindow->setObjectName(QStringLiteral("IDC_1301"));
    m_previousData = new QCheckBox(QStringLiteral("&Display previously collected data during survey  acquisitions"), this);
    m_previousData->setObjectName(QStringLiteral("IDC_1302"));
    layout->addWidget(m_ownWindow);
    layout->addWidget(m_previousData);
    layout->addStretch();
}

CPageOptionsViewGeneral::~CPageOptionsViewGeneral() = default;

void CPageOptionsViewGeneral::UpdateControls()
{
    m_ownWindow->setChecked(m_bRegionsOwnWindow);
    m_previousData->setChecked(m_bDisplayPreviousSurveyData);
}

bool CPageOptionsViewGeneral::UpdateValues()
{
    // Neither check can be refused, so this returns true and the page can always be left.
    m_bRegionsOwnWindow = m_ownWindow->isChecked();
    m_bDisplayPreviousSurveyData = m_previousData->isChecked();
    return true;
}
