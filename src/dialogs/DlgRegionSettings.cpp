// The region settings dialogs' region list, current region and element selection.
#include "dialogs/DlgRegionSettings.h"

#include "acquisition/AESSurvey.h"
#include "acquisition/SettingsDialogs.h"
#include "dialogs/ElementSelection.h"
#include "dialogs/RegionListEntries.h"
#include "dialogs/SettingsReadouts.h"
#include "instrument/DialogRoutines.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// This is the group's title while no region is current.
const QString kNoRegionCaption = QStringLiteral("Selected Region");
} // namespace

CDlgRegionSettings::CDlgRegionSettings(unsigned templateId, const QString& title, QWidget* parent)
    : CDlgAcquisitionSettings(templateId, title, parent)
{
    // The base constructor has already run, so this replaces its time per step. The value becomes
    // the time per step for regions added through OnAdd.
    m_fTimePerStep = 50.0f;
}

CDlgRegionSettings::~CDlgRegionSettings() = default;

// AddRegionControls must run before InitDialog, because InitDialog and the handlers use the list,
// the buttons and the group created here. The energy and time fields sit inside m_pRegionGroup, so
// disabling the group disables them.
void CDlgRegionSettings::AddRegionControls(QVBoxLayout& layout, const QString& timeGroup)
{
    auto* regions = new QGroupBox(QStringLiteral("Re&gions"), this);
    regions->setObjectName(QStringLiteral("IDC_2305"));
    auto* regionsLayout = new QHBoxLayout(regions);
    m_pRegionList = new QListWidget(regions);
    m_pRegionList->setObjectName(QStringLiteral("IDC_1615"));
    // Only one region is edited at a time, because all regions share the single set of energy,
    // time and sweep fields.
    m_pRegionList->setSelectionMode(QAbstractItemView::SingleSelection);
    regionsLayout->addWidget(m_pRegionList);
    auto* buttons = new QVBoxLayout;
    auto addButton = [&](const QString& text, unsigned id) {
        auto* button = new QPushButton(text, regions);
        button->setObjectName(QStringLiteral("IDC_%1").arg(id));
        // With autoDefault off, these buttons never become the dialog's default button, so Enter
        // in a field does not press Add or Remove.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    QPushButton* add = addButton(QStringLiteral("&Add..."), 20);
    m_pRemove = addButton(QStringLiteral("&Remove"), 41);
    m_pRemoveAll = addButton(QStringLiteral("Remo&ve All"), 52);
    buttons->addStretch();
    regionsLayout->addLayout(buttons);
    layout.addWidget(regions);

    m_pRegionGroup = new QGroupBox(kNoRegionCaption, this);
    m_pRegionGroup->setObjectName(QStringLiteral("IDC_1811"));
    auto* regionLayout = new QVBoxLayout(m_pRegionGroup);
    AddEnergyAndTimeGroups(*regionLayout, timeGroup, true);
    layout.addWidget(m_pRegionGroup);

    connect(add, &QPushButton::clicked, this, &CDlgRegionSettings::OnAdd);
    connect(m_pRemove, &QPushButton::clicked, this, &CDlgRegionSettings::OnRemove);
    connect(m_pRemoveAll, &QPushButton::clicked, this, &CDlgRegionSettings::OnRemoveAll);
    connect(m_pRegionList, &QListWidget::currentRowChanged, this, &CDlgRegionSettings::OnSelectionChanged);

    // Typing in the shared fields runs OnRegionEdited.
    FollowTypedValues([this] { OnRegionEdited(); });
}

void CDlgRegionSettings::InitDialog()
{
    CDlgAcquisitionSettings::InitDialog();
    // The region controls start disabled; LoadSelection enables them once a region is current.
    EnableRegionControls(false);
    {
        // The blocker stops OnSelectionChanged from running while the list is filled from
        // m_regions.
        const QSignalBlocker blocker(m_pRegionList);
        for (const std::unique_ptr<CAESSurvey>& region : m_regions)
            m_pRegionList->addItem(region->m_strName);
    }
    // The first region is selected, or no row when the list is empty.
    SelectRow(m_regions.empty() ? -1 : 0);
    LoadSelection();
    // The element selection opens over the dialog, once it shows.
    if (m_bStartWithAdd)
        QMetaObject::invokeMethod(this, &CDlgRegionSettings::OnAdd, Qt::QueuedConnection);
}

void CDlgRegionSettings::EnableRegionControls(bool enable)
{
    m_pRegionGroup->setEnabled(enable);
    m_pRemove->setEnabled(enable);
    m_pRemoveAll->setEnabled(enable);
}

CAESSurvey& CDlgRegionSettings::AppendCopy(const CAESSurvey& region)
{
    // The vector holds unique_ptrs, so the returned reference stays valid when the vector grows.
    // It stays valid until the region is removed.
    m_regions.push_back(CopyRegion(region));
    return *m_regions.back();
}

// NextRegion walks the regions: pass first=true for the first call, then false. It returns null
// past the end. The cursor moves past each region it returns.
CAESSurvey* CDlgRegionSettings::NextRegion(bool first, int& cursor) const
{
    if (first)
        cursor = 0;
    if (cursor < 0 || cursor >= static_cast<int>(m_regions.size()))
        return nullptr;
    return m_regions[static_cast<size_t>(cursor++)].get();
}

CAESSurvey* CDlgRegionSettings::FindRegion(const QString& name) const
{
    return FindNamedRegion(m_regions, name);
}

int CDlgRegionSettings::RowOf(const CAESSurvey* region) const
{
    // Rows are found by region name, because the list holds only names. A null region gives row
    // -1.
    return region ? RowOfName(*m_pRegionList, region->m_strName) : -1;
}

void CDlgRegionSettings::SelectRow(int row)
{
    SelectRowQuietly(*m_pRegionList, row);
}

// With no current region there is nothing to store, so the call succeeds. Otherwise the fields
// must pass the energy/time check and Sweeps 1..1000. Only then are they written into the region;
// a refusal leaves the region unchanged.
bool CDlgRegionSettings::ApplyCurrentRegion()
{
    if (!m_pCurrentRegion)
        return true;
    if (!ValidateEnergyAndTime(2399.0f))
        return false;
    if (!ValidateEditRange(m_pSweeps, m_nSweeps, 1, 1000, QStringLiteral("Sweeps")))
        return false;
    m_pCurrentRegion->SetParameters(m_fLowerLimit, m_fUpperLimit, m_fEvPerStep, m_fTimePerStep, m_nSweeps);
    return true;
}

void CDlgRegionSettings::OnSelectionChanged(int row)
{
    // The previous row is taken before applying, so that a refusal can reselect the region whose
    // fields are still being edited.
    const int previous = RowOf(m_pCurrentRegion);
    if (!ApplyCurrentRegion()) {
        SelectRow(previous);
        return;
    }
    // The row is selected again quietly in case the list's current row differs from the one that
    // was signalled.
    if (m_pRegionList->currentRow() != row)
        SelectRow(row);
    LoadSelection();
}

void CDlgRegionSettings::LoadSelection()
{
    const int row = m_pRegionList->currentRow();
    QListWidgetItem* item = row >= 0 ? m_pRegionList->item(row) : nullptr;
    // The current region is looked up by the selected item's text, because the list and m_regions
    // are matched by name, not by position.
    m_pCurrentRegion = item ? FindRegion(item->text()) : nullptr;
    EnableRegionControls(m_pCurrentRegion != nullptr);
    if (!m_pCurrentRegion) {
        m_pRegionGroup->setTitle(kNoRegionCaption);
        // With no region, every shared field is emptied, matching the disabled group.
        for (QLineEdit* edit : {m_pLowerLimit, m_pUpperLimit, m_pEvPerStep, m_pTimePerStep, m_pSweeps})
            edit->clear();
        return;
    }
    const CAESSurvey& region = *m_pCurrentRegion;
    m_pRegionGroup->setTitle(region.m_strName);
    FillEnergyAndTime(region.m_fStartEnergy, region.m_fEndEnergy, region.m_fEvPerStep, region.m_fTimePerStep, true);
    // The region's sweep count is read with load(). It is kept in m_nSweeps so that
    // ApplyCurrentRegion can check it.
    m_nSweeps = region.m_nSweeps.load();
    m_pSweeps->setText(QString::number(m_nSweeps));
    OnRegionEdited();
}

void CDlgRegionSettings::OnAdd()
{
    // The edits for the current region are stored first. A refusal keeps the selector from
    // opening.
    if (!ApplyCurrentRegion())
        return;
    std::vector<ElementRecord> chosen;
    if (SelectElements(this, QString(), chosen) != platform::IDOK)
        return;
    QString firstAdded;
    bool added = false;
    for (const ElementRecord& record : chosen) {
        // Regions are found by name: a second region of a name already held could never
        // be loaded, and removing its entry would take the first one.
        if (FindRegion(record.name))
            continue;
        auto region = std::make_unique<CAESSurvey>();
        region->m_strName = record.name;
        // Energies and the step width are parsed from the chosen record's strings. The time per
        // step is the dialog's own, and the sweep count is read with ReadDecimalInt.
        region->SetParameters(static_cast<float>(platform::ParseDoubleC(record.lowerEnergy)),
                              static_cast<float>(platform::ParseDoubleC(record.upperEnergy)),
                              static_cast<float>(platform::ParseDoubleC(record.evPerStep)), m_fTimePerStep,
                              ReadDecimalInt(record.sweeps));
        m_regions.push_back(std::move(region));
        // Signals are blocked so that adding a row runs no OnSelectionChanged while the region is
        // only partly handled.
        m_pRegionList->blockSignals(true);
        m_pRegionList->addItem(record.name);
        m_pRegionList->blockSignals(false);
        if (!added)
            firstAdded = record.name;
        added = true;
    }
    // When every chosen name was already held, the list and the selection stay as they were.
    if (!added)
        return;
    // The list's own search for the first added name: the first entry that begins with
    // it, from the second entry on and then the first.
    const int count = m_pRegionList->count();
    // The search wraps from row 1 to the end and then row 0. For example, with rows Ag, Au, C and
    // C just added, row 1 (Au) does not match and row 2 (C) is found. If nothing matches, found
    // stays at row 0.
    int found = 0;
    for (int i = 1; i <= count; ++i) {
        const int row = i % count;
        if (m_pRegionList->item(row)->text().startsWith(firstAdded, Qt::CaseInsensitive)) {
            found = row;
            break;
        }
    }
    SelectRow(found);
    LoadSelection();
}

void CDlgRegionSettings::OnRemove()
{
    // The selection is reloaded only when a region was actually removed.
    if (RemoveSelectedRegion(*m_pRegionList, m_regions, m_pCurrentRegion))
        LoadSelection();
}

void CDlgRegionSettings::OnRemoveAll()
{
    // The current-region pointer is cleared together with the vector, because it pointed into a
    // region that no longer exists. No edits are stored first, so they are dropped with the
    // regions.
    m_regions.clear();
    m_pCurrentRegion = nullptr;
    {
        const QSignalBlocker blocker(m_pRegionList);
        m_pRegionList->clear();
    }
    // With the list empty, LoadSelection finds no row, disables the controls and clears the
    // fields.
    LoadSelection();
}
