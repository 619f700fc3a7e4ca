// The element-marker selection: its layout, the elements near the energy and the choice.
#include "dialogs/DlgAESMarkerSelect.h"

#include "acquisition/ElementTable.h"
#include "dialogs/DialogButtons.h"
#include "dialogs/ElementListBox.h"
#include "dialogs/ElementSelection.h"
#include "instrument/DialogRoutines.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>


namespace {

// Where the columns of a line start (pixels): Name, Lower, Upper, the three factors, Comment.
const std::vector<int> kTabStops = {60, 120, 170, 220, 270, 320, 370};

} // namespace

CDlgAESMarkerSelect::CDlgAESMarkerSelect(QWidget* parent) : CDialogExt(IDD, parent)
{
    setObjectName(QStringLiteral("IDD_163"));
    setWindowTitle(QStringLiteral("Select an Element Marker"));

    auto* layout = new QVBoxLayout(this);
    const ElementMarkerControls controls = AddElementMarkerControls(
        *this, *layout,
        {QStringLiteral("Dif. Peak"), QStringLiteral("Name"), QStringLiteral("Lower"), QStringLiteral("Upper"),
         QStringLiteral("SF 3KV"), QStringLiteral("SF 5KV"), QStringLiteral("SF 10KV"), QStringLiteral("Comment")},
        kTabStops);
    m_energy = controls.energy;
    m_list = controls.list;
    // The list is at least the last tab stop plus 160 pixels wide, so the Comment column starting
    // at 370 keeps 160 pixels: 530 in all.
    m_list->setMinimumWidth(kTabStops.back() + 160);
    AddOkCancelHelpButtons(*this, *layout);

    connect(controls.editTable, &QPushButton::clicked, this, &CDlgAESMarkerSelect::OnEditElementTable);
    // A double click goes through accept, so the clicked line's name is taken before the dialog
    // closes.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

CDlgAESMarkerSelect::~CDlgAESMarkerSelect() = default;

bool CDlgAESMarkerSelect::OnInitDialog()
{
    // A second call loads nothing again and only reports whether the table from the first call is
    // loaded.
    if (m_bInitialised)
        return m_pElementTable && m_pElementTable->IsLoaded();
    m_bInitialised = true;
    // With %g an energy of 1234.5 shows as "1234.5 eV".
    m_energy->setText(platform::QFormatC("%g", double(m_fEnergy)) + QStringLiteral(" eV"));
    m_pElementTable = std::make_unique<CElementTable>();
    if (!m_pElementTable->IsLoaded())
        return false;
    FillList();
    return true;
}

int CDlgAESMarkerSelect::exec()
{
    if (!OnInitDialog()) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return CDialogExt::exec();
}

void CDlgAESMarkerSelect::FillList()
{
    // The window is centred on the energy: a range of 20 eV around 500 eV searches 490 to 510 eV.
    const float half = m_fSearchRange * 0.5f;
    m_list->clear();
    std::vector<std::pair<QString, float>> lines;
    // The first call passes true and later calls false; the loop ends at the first null record.
    for (const ElementRecord* record = m_pElementTable->FindInRange(true, m_fEnergy - half, m_fEnergy + half);
         record; record = m_pElementTable->FindInRange(false, m_fEnergy - half, m_fEnergy + half)) {
        // The differentiated peak is the first field, so the name is field 1; its numeric value
        // goes with the line so the list can pick the line nearest the energy.
        lines.emplace_back(QStringList{record->diffPeak, record->name, record->lowerEnergy, record->upperEnergy,
                                       record->sens3, record->sens5, record->sens10, record->comment}
                               .join(QLatin1Char('\t')),
                           ElementRecord::ToNumber(record->diffPeak));
    }
    m_list->AddLinesSelectingNearest(lines, m_fEnergy);
}

void CDlgAESMarkerSelect::TakeSelectedName()
{
    const std::vector<int> selected = m_list->SelectedRows();
    // Only the topmost selected row counts; with nothing selected the name stays as it was, which
    // is also what OnEditElementTable passes on.
    if (!selected.empty())
        m_strElementName = CElementListBox::FieldOf(m_list->item(selected.front())->text(), 1);
}

void CDlgAESMarkerSelect::accept()
{
    TakeSelectedName();
    CDialogExt::accept();
}

void CDlgAESMarkerSelect::OnEditElementTable()
{
    // The table is released before the element dialog runs and built anew after it, so the list
    // shows what that dialog left in the table; the records it returns in chosen are not used.
    m_pElementTable.reset();
    TakeSelectedName();
    std::vector<ElementRecord> chosen;
    SelectElements(this, m_strElementName, chosen);
    m_pElementTable = std::make_unique<CElementTable>();
    if (!m_pElementTable->IsLoaded()) {
        // Without a loaded table the dialog closes as a cancel.
        done(QDialog::Rejected);
        return;
    }
    FillList();
}

int CDlgAESMarkerSelect::SelectElement(float energy, float searchRange, QString& element)
{
    CDlgAESMarkerSelect dialog(ApplicationMainWindow());
    dialog.m_fEnergy = energy;
    dialog.m_fSearchRange = searchRange;
    // Any other end, including exec's early rejection when the table fails, gives IDCANCEL and
    // leaves element untouched.
    if (dialog.exec() != QDialog::Accepted)
        return platform::IDCANCEL;
    element = dialog.m_strElementName;
    return platform::IDOK;
}
