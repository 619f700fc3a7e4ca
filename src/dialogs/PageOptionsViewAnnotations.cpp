// The Annotations page of View Options.
#include "dialogs/PageOptionsViewAnnotations.h"

#include "dialogs/UpDownBuddy.h"
#include "instrument/NumberCheck.h"
#include "platform/UpDownControl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Builds the page top to bottom. The tab width edit sits on one grid row with its up-down control,
// its label and its unit text. Below it come the table checks, the heading row and the
// decimal-places check. The controls get their values only later, from UpdateControls.
CPageOptionsViewAnnotations::CPageOptionsViewAnnotations(QWidget* parent)
    : COptionsPage(226, QStringLiteral("Annotations"), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* tabRow = new QGridLayout;
    m_tabWidth = new QLineEdit(this);
    m_tabWidth->setObjectName(QStringLiteral("IDC_1262"));
    auto* upDown = new platform::CUpDownControl(this);
    upDown->setObjectName(QStringLiteral("IDC_1263"));
    SetUpDownBuddyInt(*upDown, *m_tabWidth, TAB_WIDTH_MINIMUM, TAB_WIDTH_MAXIMUM);
    auto* tabLabel = new QLabel(QStringLiteral("&Annotation tab width:"), this);
    tabLabel->setBuddy(m_tabWidth);
    tabRow->addWidget(tabLabel, 0, 0);
    tabRow->addWidget(m_tabWidth, 0, 1);
    tabRow->addWidget(upDown, 0, 2);
    tabRow->addWidget(new QLabel(QStringLiteral("characters"), this), 0, 3);
    layout->addLayout(tabRow);

    // Each check is owned by the page and appended to the vertical layout, so the order of the
    // calls below is the order on screen.
    auto addCheck = [this, layout](const char* id, const QString& text) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(QLatin1String(id));
        layout->addWidget(box);
        return box;
    };
    m_createTables = addCheck("IDC_1301", QStringLiteral("Create Atomic Concentration &tables"));
    // Qt emits clicked only for user clicks, not for setChecked, so this keeps the dependent
    // controls in step while the user works, and UpdateControls must refresh them itself.
    connect(m_createTables, &QCheckBox::clicked, this, &CPageOptionsViewAnnotations::EnableTableControls);
    m_onMarkers = addCheck("IDC_1264", QStringLiteral("Display concentration on survey &markers"));
    m_multiplexTable = addCheck("IDC_1266", QStringLiteral("Create table for multiplex acquisitions"));
    auto* headingRow = new QHBoxLayout;
    m_headingLabel = new QLabel(QStringLiteral("Default table &heading:"), this);
    m_headingLabel->setObjectName(QStringLiteral("IDC_1265"));
    m_heading = new QLineEdit(this);
    m_heading->setObjectName(QStringLiteral("IDC_1000"));
    m_headingLabel->setBuddy(m_heading);
    headingRow->addWidget(m_headingLabel);
    headingRow->addWidget(m_heading);
    layout->addLayout(headingRow);
    m_twoPlaces = addCheck("IDC_1564", QStringLiteral("Use 2 decimal places for atomic percent"));
    layout->addStretch();
}

CPageOptionsViewAnnotations::~CPageOptionsViewAnnotations() = default;

void CPageOptionsViewAnnotations::UpdateControls()
{
    m_tabWidth->setText(QString::number(m_nTabCharacters));
    m_createTables->setChecked(m_bCreateAcTables);
    m_onMarkers->setChecked(m_bDisplayAcOnMarkers);
    m_multiplexTable->setChecked(m_bCreateAcTableMultiplex);
    m_heading->setText(m_strTableHeading);
    m_twoPlaces->setChecked(m_nDecimalPlaces == 2);
    // The setChecked calls above emit no clicked signal, so the enabled state is set here to match
    // the loaded m_bCreateAcTables.
    EnableTableControls();
}

bool CPageOptionsViewAnnotations::UpdateValues()
{
    // A refused tab width returns before any other member is taken from its control, so the page
    // keeps its old check and heading values.
    if (!CheckIntegerField(m_tabWidth, m_nTabCharacters, TAB_WIDTH_MINIMUM, TAB_WIDTH_MAXIMUM))
        return false;
    m_bCreateAcTables = m_createTables->isChecked();
    m_bDisplayAcOnMarkers = m_onMarkers->isChecked();
    m_bCreateAcTableMultiplex = m_multiplexTable->isChecked();
    m_strTableHeading = m_heading->text();
    // Anything but a checked box stores 1, so after this the member is 1 or 2. A stored 3, for
    // example, shows unchecked and comes back as 1.
    m_nDecimalPlaces = m_twoPlaces->isChecked() ? 2 : 1;
    return true;
}

void CPageOptionsViewAnnotations::EnableTableControls()
{
    const bool on = m_createTables->isChecked();
    // Only these four follow the tables check; the tab width and decimal-places controls stay
    // enabled. Disabled checks keep their state, and UpdateValues still reads them.
    for (QWidget* w : std::initializer_list<QWidget*>{m_headingLabel, m_heading, m_onMarkers, m_multiplexTable})
        w->setEnabled(on);
}
