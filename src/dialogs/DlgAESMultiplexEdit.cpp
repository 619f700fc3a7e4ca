// The multiplex edit dialog's region list, the current copy's fields and their tests.
#include "dialogs/DlgAESMultiplexEdit.h"

#include "acquisition/ContinueEditDialogs.h"
#include "dialogs/DialogButtons.h"
#include "dialogs/RegionListEntries.h"
#include "instrument/DialogRoutines.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>


namespace {
const QString kNoRegionCaption = QStringLiteral("Selected Region");
} // namespace

CDlgAESMultiplexEdit::CDlgAESMultiplexEdit(std::vector<const CAESSurvey*> regions, QWidget* parent)
    : CDlgAESMultiplexEdit(IDD, "Edit Multiplex", std::move(regions), parent)
{
}

// Derived dialogs pass their own template id; the object name becomes IDD_ followed by that id.
CDlgAESMultiplexEdit::CDlgAESMultiplexEdit(unsigned templateId, const char* caption,
                                           std::vector<const CAESSurvey*> regions, QWidget* parent)
    : CDialogExt(templateId, parent), m_measured(std::move(regions))
{
    setObjectName(QStringLiteral("IDD_%1").arg(templateId));
    Build(caption);
}

CDlgAESMultiplexEdit::~CDlgAESMultiplexEdit() = default;

// m_pContent is added to the outer layout before the buttons, so controls a derived dialog later
// appends through ContentLayout land above them.
void CDlgAESMultiplexEdit::Build(const char* caption)
{
    setWindowTitle(QLatin1String(caption));
    auto* layout = new QVBoxLayout(this);
    m_pContent = new QVBoxLayout;
    layout->addLayout(m_pContent);

    auto* listRow = new QHBoxLayout;
    auto* listLabel = new QLabel(QStringLiteral("Re&gion:"), this);
    m_pRegionList = new QListWidget(this);
    m_pRegionList->setObjectName(QStringLiteral("IDC_1615"));
    m_pRegionList->setSelectionMode(QAbstractItemView::SingleSelection);
    listLabel->setBuddy(m_pRegionList);
    m_pRemove = MakeDialogButton("&Remove", "IDC_41", this);
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(listLabel);
    listColumn->addWidget(m_pRegionList);
    listRow->addLayout(listColumn);
    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->addWidget(m_pRemove);
    buttonColumn->addStretch();
    listRow->addLayout(buttonColumn);
    m_pContent->addLayout(listRow);

    m_pRegionGroup = new QGroupBox(QStringLiteral("Region"), this);
    m_pRegionGroup->setObjectName(QStringLiteral("IDC_1811"));
    auto* grid = new QGridLayout(m_pRegionGroup);
    m_rows = AddEnergyEditRows(*m_pRegionGroup, *grid);
    m_pContent->addWidget(m_pRegionGroup);

    AddOkCancelHelpButtons(*this, *layout);

    connect(m_pRegionList, &QListWidget::currentRowChanged, this, &CDlgAESMultiplexEdit::OnSelectionChanged);
    connect(m_pRemove, &QPushButton::clicked, this, &CDlgAESMultiplexEdit::OnRemove);
    // Only the shift is read as it is typed; the limits are read when the current copy is tested.
    connect(m_rows.shift, &QLineEdit::textChanged, this, &CDlgAESMultiplexEdit::OnShiftChanged);
}

// Each copy lives in its own unique_ptr, so its address stays fixed while m_regions grows and
// m_pCurrentRegion may point at it until it is removed.
CEditedRegion& CDlgAESMultiplexEdit::AddRegion(const CAESSurvey& region)
{
    auto copy = std::make_unique<CEditedRegion>();
    copy->CopyParameters(region);
    copy->m_strName = region.m_strName;
    m_regions.push_back(std::move(copy));
    return *m_regions.back();
}

CEditedRegion* CDlgAESMultiplexEdit::FindRegion(const QString& name) const
{
    return FindNamedRegion(m_regions, name);
}

// Null entries are skipped and the first region of that name wins; null here means the copy's
// limits go untested.
const CAESSurvey* CDlgAESMultiplexEdit::MeasuredRegion(const QString& name) const
{
    for (const CAESSurvey* region : m_measured)
        if (region && region->m_strName == name)
            return region;
    return nullptr;
}

void CDlgAESMultiplexEdit::showEvent(QShowEvent* event)
{
    // The list is filled only on the first show, so showing the dialog again adds no duplicate
    // rows.
    if (!m_bFilled) {
        m_bFilled = true;
        m_pRegionGroup->setEnabled(false);
        m_pRemove->setEnabled(false);
        {
            // Blocking the list keeps each added item from running OnSelectionChanged; the first
            // row is selected and loaded explicitly afterwards.
            const QSignalBlocker blocker(m_pRegionList);
            for (const std::unique_ptr<CEditedRegion>& region : m_regions)
                m_pRegionList->addItem(region->m_strName);
        }
        SelectRowQuietly(*m_pRegionList, m_regions.empty() ? -1 : 0);
        LoadSelection();
    }
    CDialogExt::showEvent(event);
}

void CDlgAESMultiplexEdit::LoadSelection()
{
    const int row = m_pRegionList->currentRow();
    QListWidgetItem* item = row >= 0 ? m_pRegionList->item(row) : nullptr;
    m_pCurrentRegion = item ? FindRegion(item->text()) : nullptr;
    // Blocked so that writing the formatted shift does not run OnShiftChanged and store the
    // rounded text back into the copy, e.g. 0.123 becoming 0.12.
    const QSignalBlocker blocker(m_rows.shift);
    if (!m_pCurrentRegion) {
        m_pRegionGroup->setTitle(kNoRegionCaption);
        for (QLineEdit* edit : {m_rows.lower, m_rows.upper, m_rows.shift})
            edit->clear();
        m_pRegionGroup->setEnabled(false);
        m_pRemove->setEnabled(false);
        return;
    }
    const CEditedRegion& region = *m_pCurrentRegion;
    m_pRegionGroup->setTitle(region.m_strName);
    // Limits are shown to two decimals, e.g. 123.456 as "123.46"; these strings go to
    // ValidateEditRange when the copy is tested.
    m_strLowerShown = platform::QFormatC("%.2f", double(region.GetStartEnergy()));
    m_strUpperShown = platform::QFormatC("%.2f", double(region.GetEndEnergy()));
    m_rows.lower->setText(m_strLowerShown);
    m_rows.upper->setText(m_strUpperShown);
    // A zero shift shows as an empty field.
    m_rows.shift->setText(region.m_fShift == 0.0f ? QString() : platform::QFormatC("%.2f", double(region.m_fShift)));
    m_pRegionGroup->setEnabled(true);
    m_pRemove->setEnabled(true);
    for (QWidget* control : m_rows.shiftControls)
        control->setEnabled(true);
    // The limits can be edited only while the shift is zero; any shift, e.g. 1.5 eV, disables
    // them.
    for (QWidget* control : m_rows.limitControls)
        control->setEnabled(region.m_fShift == 0.0f);
}

void CDlgAESMultiplexEdit::OnShiftChanged()
{
    if (!m_pCurrentRegion)
        return;
    // Each change of the shift text updates the copy at once, and the limit controls follow it.
    m_pCurrentRegion->m_fShift = GetWindowFloat(m_rows.shift);
    for (QWidget* control : m_rows.limitControls)
        control->setEnabled(m_pCurrentRegion->m_fShift == 0.0f);
}

bool CDlgAESMultiplexEdit::TestCurrentRegion()
{
    if (!m_pCurrentRegion)
        return true;
    const CAESSurvey* measured = MeasuredRegion(m_pCurrentRegion->m_strName);
    if (!measured)
        return true;
    // The range can only narrow: both limits lie within the measured energies, and the
    // upper one not below the lower one, or the crop would leave a curve of negative
    // length.
    const float start = measured->GetStartEnergy();
    const float end = measured->GetEndEnergy();
    float lower = m_pCurrentRegion->GetStartEnergy();
    float upper = m_pCurrentRegion->GetEndEnergy();
    // The lower limit is checked first against the measured energies and the upper one against the
    // lower limit it may have just changed: with measured 100 to 500 eV and lower 150, upper must
    // lie between 150 and 500.
    if (!ValidateEditRange(m_rows.lower, lower, start, end, QStringLiteral("Lower Limit"), m_strLowerShown) ||
        !ValidateEditRange(m_rows.upper, upper, lower, end, QStringLiteral("Upper Limit"), m_strUpperShown))
        return false;
    // The copy changes only when both limits pass; a failure leaves it as it was.
    m_pCurrentRegion->SetStartEnergy(lower);
    m_pCurrentRegion->SetEndEnergy(upper);
    return true;
}

void CDlgAESMultiplexEdit::OnSelectionChanged(int row)
{
    // The previous row is found by name before the test, so a failing copy can be selected again
    // without a signal.
    const int previous = m_pCurrentRegion ? RowOfName(*m_pRegionList, m_pCurrentRegion->m_strName) : -1;
    if (!TestCurrentRegion()) {
        SelectRowQuietly(*m_pRegionList, previous);
        return;
    }
    if (m_pRegionList->currentRow() != row)
        SelectRowQuietly(*m_pRegionList, row);
    LoadSelection();
}

void CDlgAESMultiplexEdit::OnRemove()
{
    // The fields are loaded again only when a copy was actually removed.
    if (RemoveSelectedRegion(*m_pRegionList, m_regions, m_pCurrentRegion))
        LoadSelection();
}

void CDlgAESMultiplexEdit::accept()
{
    // A failing test keeps the dialog open on the current copy.
    if (!TestCurrentRegion())
        return;
    CDialogExt::accept();
}

// One outcome per entry of edit.regions, in their order; a null region or a removed copy gets a
// default-constructed Outcome.
void CDlgAESMultiplexEdit::HandBack(RegionEdit& edit) const
{
    edit.outcomes.clear();
    for (const CAESSurvey* region : edit.regions) {
        RegionEdit::Outcome outcome;
        if (const CEditedRegion* copy = region ? FindRegion(region->m_strName) : nullptr) {
            outcome.bKept = true;
            outcome.fStartEnergy = copy->GetStartEnergy();
            outcome.fEndEnergy = copy->GetEndEnergy();
            outcome.fShift = copy->m_fShift;
        }
        edit.outcomes.push_back(outcome);
    }
}

int CDlgAESMultiplexEdit::EditMultiplex(RegionEdit& edit)
{
    // The same region pointers bound the copies' limits and are copied into the dialog one by one.
    CDlgAESMultiplexEdit dialog({edit.regions.begin(), edit.regions.end()}, ApplicationMainWindow());
    for (const CAESSurvey* region : edit.regions)
        dialog.AddRegion(*region);
    // On cancel edit.outcomes is left as it was.
    if (dialog.exec() != QDialog::Accepted)
        return platform::IDCANCEL;
    dialog.HandBack(edit);
    return platform::IDOK;
}
