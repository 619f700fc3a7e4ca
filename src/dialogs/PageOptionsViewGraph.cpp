// The Graph page of View Options.
#include "dialogs/PageOptionsViewGraph.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Creates a check owned by owner and appends it to layout, so the call order sets the on-screen
// order.
QCheckBox* AddCheck(QWidget* owner, QVBoxLayout* layout, const char* id, const QString& text)
{
    auto* box = new QCheckBox(text, owner);
    box->setObjectName(QLatin1String(id));
    layout->addWidget(box);
    return box;
}

// The radio's id in the button group is value. This lets checkedId hand back the member's value
// directly and button(value) find the radio to check.
void AddRadio(QGroupBox* group, QVBoxLayout* layout, QButtonGroup* buttons, const char* id, const QString& text,
              int value)
{
    auto* radio = new QRadioButton(text, group);
    radio->setObjectName(QLatin1String(id));
    buttons->addButton(radio, value);
    layout->addWidget(radio);
}

// Checks the radio of value, or none when no radio has it.
void SetRadio(QButtonGroup* buttons, int value)
{
    QAbstractButton* radio = buttons->button(value);
    if (radio) {
        radio->setChecked(true);
        return;
    }
    // An exclusive QButtonGroup will not uncheck its checked button. Exclusivity is therefore
    // switched off while every radio is cleared, then restored.
    buttons->setExclusive(false);
    for (QAbstractButton* b : buttons->buttons())
        b->setChecked(false);
    buttons->setExclusive(true);
}

} // namespace

CPageOptionsViewGraph::CPageOptionsViewGraph(QWidget* parent) : COptionsPage(188, QStringLiteral("Graph"), parent)
{
    auto* layout = new QVBoxLayout(this);
    m_grid = AddCheck(this, layout, "IDC_1306", QStringLiteral("Show &Grid"));
    m_ticks = AddCheck(this, layout, "IDC_1307", QStringLiteral("Show &Tick Marks"));

    auto* unitsGroup = new QGroupBox(QStringLiteral("Depth Units"), this);
    auto* unitsLayout = new QVBoxLayout(unitsGroup);
    // The group's ids 0 and 1 are the values of m_nDepthUnits: angstroms and nm.
    m_units = new QButtonGroup(this);
    AddRadio(unitsGroup, unitsLayout, m_units, "IDC_1276", QStringLiteral("&Angstroms"), 0);
    AddRadio(unitsGroup, unitsLayout, m_units, "IDC_1277", QStringLiteral("&nm"), 1);
    layout->addWidget(unitsGroup);
    m_zeroBaseline = AddCheck(this, layout, "IDC_1301", QStringLiteral("&Zero Baseline"));

    auto* orderGroup = new QGroupBox(QStringLiteral("Multiplex Legend Order"), this);
    auto* orderLayout = new QVBoxLayout(orderGroup);
    m_order = new QButtonGroup(this);
    // The ids 0..3 follow the order shown here and are stored as m_nRegionOrder.
    AddRadio(orderGroup, orderLayout, m_order, "IDC_1279", QStringLiteral("Lowest energy"), 0);
    AddRadio(orderGroup, orderLayout, m_order, "IDC_1278", QStringLiteral("Order added"), 1);
    AddRadio(orderGroup, orderLayout, m_order, "IDC_1280", QStringLiteral("Alphabetical"), 2);
    AddRadio(orderGroup, orderLayout, m_order, "IDC_1281", QStringLiteral("Highest Atomic Concentration"), 3);
    layout->addWidget(orderGroup);
    layout->addStretch();
}

CPageOptionsViewGraph::~CPageOptionsViewGraph() = default;

void CPageOptionsViewGraph::UpdateControls()
{
    m_grid->setChecked(m_bShowGrid);
    m_ticks->setChecked(m_bShowTickMarks);
    // With the default m_nDepthUnits of -1, no radio has that id, so both unit radios show
    // unchecked.
    SetRadio(m_units, m_nDepthUnits);
    m_zeroBaseline->setChecked(m_bZeroBaseline);
    SetRadio(m_order, m_nRegionOrder);
}

bool CPageOptionsViewGraph::UpdateValues()
{
    m_bShowGrid = m_grid->isChecked();
    m_bShowTickMarks = m_ticks->isChecked();
    // checkedId returns -1 when no radio is checked, so an unset unit stays -1 across a show and
    // OK.
    m_nDepthUnits = m_units->checkedId();
    m_bZeroBaseline = m_zeroBaseline->isChecked();
    m_nRegionOrder = m_order->checkedId();
    return true;
}
