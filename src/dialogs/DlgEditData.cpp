// The raw-data edit dialog: its layout, the list of points and the value edit.
#include "dialogs/DlgEditData.h"

#include "dialogs/DialogButtons.h"
#include "instrument/DialogRoutines.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "platform/UpDownControl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

// The edit keeps a reference to its dialog, so it is created only with that dialog as owner, as
// the dialog's constructor does, and never outlives it.
CEditData::CEditData(CDlgEditData& dialog, QWidget* parent) : QLineEdit(parent), m_dialog(dialog) {}

void CEditData::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter store the value through OnModify and are accepted here rather than passed
    // on, so the dialog's default button never receives them and the dialog stays open; every
    // other key goes to QLineEdit.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_dialog.OnModify();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

CDlgEditData::CDlgEditData(const CData<float>& data, int technique, float startEnergy, float endEnergy, float step,
                           QWidget* parent)
    : CDialogExt(IDD, parent), m_data(data), m_fStartEnergy(startEnergy), m_fEndEnergy(endEnergy), m_fStep(step),
      m_nTechnique(technique)
{
    setObjectName(QStringLiteral("IDD_224"));
    setWindowTitle(QStringLiteral("Edit Raw Data"));

    auto* dataBox = new QGroupBox(QStringLiteral("&Data"), this);
    auto* dataLayout = new QGridLayout(dataBox);
    auto* energyHead = new QLabel(QStringLiteral("Energy"), dataBox);
    energyHead->setObjectName(QStringLiteral("IDC_1807"));
    auto* countsHead = new QLabel(QStringLiteral("Counts/Sec."), dataBox);
    countsHead->setObjectName(QStringLiteral("IDC_1816"));
    m_list = new QListWidget(dataBox);
    m_list->setObjectName(QStringLiteral("IDC_1614"));
    // Sorting stays off because row i must stay point i: LineOf, OnSelectionChanged and OnModify
    // all use the list row as the index into m_data.
    m_list->setSortingEnabled(false);
    auto* listHint = new QLabel(QStringLiteral("After selecting a data point, hit the Tab key to edit it."), dataBox);
    listHint->setObjectName(QStringLiteral("IDC_1260"));
    listHint->setWordWrap(true);
    dataLayout->addWidget(energyHead, 0, 0);
    dataLayout->addWidget(countsHead, 0, 1);
    dataLayout->addWidget(m_list, 1, 0, 1, 2);
    dataLayout->addWidget(listHint, 2, 0, 1, 2);

    auto* valueBox = new QGroupBox(QStringLiteral("&Counts Per Second"), this);
    auto* valueLayout = new QVBoxLayout(valueBox);
    m_energy = new QLabel(valueBox);
    m_energy->setObjectName(QStringLiteral("IDC_1254"));
    m_pValueEdit = new CEditData(*this, valueBox);
    m_pValueEdit->setObjectName(QStringLiteral("IDC_1000"));
    m_pValueEdit->setAlignment(Qt::AlignRight);
    m_upDown = new platform::CUpDownControl(valueBox);
    m_upDown->setObjectName(QStringLiteral("IDC_1253"));
    // Each arrow click reaches OnDeltaPos, which changes only the edit's text; the curve changes
    // only on Modify or Enter.
    m_upDown->SetHandler([this](NMUPDOWN& notify) { OnDeltaPos(notify); });
    auto* modify = new QPushButton(QStringLiteral("&Modify"), valueBox);
    modify->setObjectName(QStringLiteral("IDC_1251"));
    // Not an auto-default button, so taking the focus does not make Modify the dialog's default
    // button.
    modify->setAutoDefault(false);
    connect(modify, &QPushButton::clicked, this, &CDlgEditData::OnModify);
    auto* valueHint =
        new QLabel(QStringLiteral("After editing a data point, click the Modify button or hit Enter."), valueBox);
    valueHint->setObjectName(QStringLiteral("IDC_1261"));
    valueHint->setWordWrap(true);
    auto* editRow = new QHBoxLayout;
    editRow->addWidget(m_pValueEdit);
    editRow->addWidget(m_upDown);
    valueLayout->addWidget(m_energy);
    valueLayout->addLayout(editRow);
    valueLayout->addWidget(modify);
    valueLayout->addWidget(valueHint);
    valueLayout->addStretch();

    auto* columns = new QHBoxLayout;
    columns->addWidget(dataBox, 3);
    columns->addWidget(valueBox, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    AddOkCancelHelpButtons(*this, *layout);

    // The arrows step by 1, 10 or 100 after the curve's span.
    const float span = std::fabs(m_data.GetMaximum() - m_data.GetMinimum());
    // The step follows the absolute span between the curve's largest and smallest value. For
    // example, a span of 3000 gives 1, 20000 gives 10 and 80000 gives 100.
    m_fSpinStep = span < 5000.0f ? 1.0f : span < 50000.0f ? 10.0f : 100.0f;
    // One row per point, in point order, so that row index and point index match from the start.
    for (int i = 0; i < m_data.GetCount(); ++i)
        m_list->insertItem(i, LineOf(i));
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CDlgEditData::OnSelectionChanged);
    // A double click on a point moves to the value edit.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { m_pValueEdit->setFocus(Qt::OtherFocusReason); });
}

CDlgEditData::~CDlgEditData() = default;

QString CDlgEditData::ShortForm(float value)
{
    // At most three zeros are chopped, so only decimals go. For example, 12.500 becomes "12.5",
    // and 100.000 becomes "100." and then "100".
    QString text = platform::QFormatC("%.3f", double(value));
    for (int i = 0; i < 3 && text.endsWith(u'0'); ++i)
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

double CDlgEditData::EnergyOf(int index) const
{
    // Point energies are computed in double as the start plus index times the step after
    // RoundToDisplayPrecision. For example, a start of 100 with a step of 0.5 puts point 4 at 102
    // eV, if the rounding keeps 0.5. The end energy plays no part.
    return double(m_fStartEnergy) + index * RoundToDisplayPrecision(m_fStep);
}

QString CDlgEditData::LineOf(int index) const
{
    // Energy and counts are separated by a tab, and the counts are rounded to a whole number. For
    // example, 102 and 1534.6 give "102\t1535".
    return platform::QFormatC("%g\t%.0f", EnergyOf(index), double(m_data.GetAt(index)));
}

void CDlgEditData::OnSelectionChanged()
{
    const int index = m_list->currentRow();
    // A current row can remain after its item is deselected, so both are checked. Without a
    // selected point, the edit and the energy label keep their old text.
    if (index < 0 || !m_list->currentItem()->isSelected())
        return;
    m_pValueEdit->setText(ShortForm(m_data.GetAt(index)));
    m_energy->setText(platform::QFormatC("%g eV", EnergyOf(index)));
}

void CDlgEditData::OnDeltaPos(NMUPDOWN& notify)
{
    // The new value is the edit's current number minus iDelta times the step. For example, 250
    // with an iDelta of -1 and a step of 10 becomes 260. Repeated clicks therefore build on
    // whatever is typed.
    const float value = GetWindowFloat(m_pValueEdit) - float(notify.iDelta) * m_fSpinStep;
    m_pValueEdit->setText(ShortForm(value));
    notify.result = 0;
}

void CDlgEditData::OnModify()
{
    const int index = m_list->currentRow();
    // The same selection rule as OnSelectionChanged applies: Enter in the edit with no selected
    // point stores nothing.
    if (index < 0 || !m_list->currentItem()->isSelected())
        return;
    m_data.Set(GetWindowFloat(m_pValueEdit), index);
    // The row is replaced rather than edited: the old item is taken out and deleted, and a new
    // line built from the stored value goes in at the same index.
    delete m_list->takeItem(index);
    m_list->insertItem(index, LineOf(index));
    // Selecting the row again lets the selection handler show the stored value, and the focus
    // returns to the list for the next point.
    m_list->setCurrentRow(index);
    m_list->setFocus(Qt::OtherFocusReason);
}

void CDlgEditData::accept()
{
    if (platform::CaptionMessageBox(ApplicationMainWindow(), IDS_EDIT_RAW_DATA_WARNING, platform::ApplicationTitle(),
                                    platform::MB_OKCANCEL) == platform::IDCANCEL)
        return;
    CDialogExt::accept();
}

int CDlgEditData::EditCurve(CData<float>& curve, int technique, float start, float end, float step)
{
    // The dialog copies curve at construction and lives on the stack, so Cancel, Escape or closing
    // it leaves curve untouched.
    CDlgEditData dialog(curve, technique, start, end, step, ApplicationMainWindow());
    if (dialog.exec() != QDialog::Accepted)
        return platform::IDCANCEL;
    // The edited copy replaces the caller's curve only after acceptance, which includes the
    // confirmation in accept.
    curve = dialog.m_data;
    return platform::IDOK;
}
