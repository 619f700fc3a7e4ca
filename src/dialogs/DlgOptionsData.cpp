// The data options dialog's layout and its checks on OK.
#include "dialogs/DlgOptionsData.h"

#include "dialogs/DialogButtons.h"
#include "dialogs/UpDownBuddy.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "platform/UpDownControl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>

namespace {

// These are string-table ids for the refusal messages. The two range messages are filled with a
// lower and an upper bound through QString::arg.
constexpr unsigned IDS_GREATER_THAN_ZERO = 63100;
constexpr unsigned IDS_DIFFERENTIATE_RANGE = 63101;
constexpr unsigned IDS_SMOOTH_RANGE = 63102;
constexpr unsigned IDS_MARKER_RANGE = 63103;

// The field as an unsigned whole number (white space around it aside); none when it is
// not one.
std::optional<unsigned> ReadUnsigned(const QLineEdit* edit)
{
    // The text is trimmed and converted to Latin-1 before parsing. A leading sign is refused here
    // whatever the parser would accept, so both "+5" and "-5" give none.
    const QByteArray text = edit->text().trimmed().toLatin1();
    if (text.isEmpty() || text.startsWith('-') || text.startsWith('+'))
        return std::nullopt;
    long long value = 0;
    // Values above 0xFFFFFFFF are refused, so the cast below keeps the value whole. For example,
    // "4294967296" gives none, while "4294967295" is accepted.
    if (!platform::ParseIntegerStrict(std::string_view(text.constData(), static_cast<size_t>(text.size())), value) ||
        value < 0 || value > 0xFFFFFFFFLL)
        return std::nullopt;
    return static_cast<unsigned>(value);
}

// The int is shown through unsigned, so a negative member appears as a large number. For example,
// -1 shows as 4294967295.
QString Unsigned(int value) { return QString::number(static_cast<unsigned>(value)); }

} // namespace

CDlgOptionsData::CDlgOptionsData(QWidget* parent) : CDialogExt(IDD, parent)
{
    setObjectName(QStringLiteral("IDD_192"));
    setWindowTitle(QStringLiteral("Data Options"));

    // addField puts a label, an edit and a spin control in one grid row and returns the edit.
    // Making the label the edit's buddy lets its mnemonic move focus to the edit.
    auto addField = [](QWidget* owner, QGridLayout* grid, int row, const QString& label, const char* editId,
                       const char* upDownId, int lower, int upper) {
        auto* edit = new QLineEdit(owner);
        edit->setObjectName(QLatin1String(editId));
        auto* upDown = new platform::CUpDownControl(owner);
        upDown->setObjectName(QLatin1String(upDownId));
        // The spin control is bound to the edit with the bounds passed in.
        SetUpDownBuddyInt(*upDown, *edit, lower, upper);
        auto* text = new QLabel(label, owner);
        text->setBuddy(edit);
        grid->addWidget(text, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(upDown, row, 2);
        return edit;
    };

    auto* transformations = new QGroupBox(QStringLiteral("Transformations"), this);
    transformations->setObjectName(QStringLiteral("IDC_1188"));
    auto* transformationsGrid = new QGridLayout(transformations);
    // The spin bounds are copied from the min/max members at construction. Changing those members
    // later affects CheckPoints on OK but not the spin range.
    m_differentiate = addField(transformations, transformationsGrid, 0, QStringLiteral("&Differentiate # of Points:"),
                               "IDC_2125", "IDC_2124", m_nDifferentiateMin, m_nDifferentiateMax);
    m_smooth = addField(transformations, transformationsGrid, 1, QStringLiteral("&Smooth # of Points:"), "IDC_1211",
                        "IDC_1602", m_nSmoothMin, m_nSmoothMax);

    auto* markers = new QGroupBox(QStringLiteral("Markers"), this);
    markers->setObjectName(QStringLiteral("IDC_1189"));
    auto* markersLayout = new QVBoxLayout(markers);
    // rangeGrid has no parent until markersLayout adopts it through addLayout below.
    auto* rangeGrid = new QGridLayout;
    m_searchRange = addField(markers, rangeGrid, 0, QStringLiteral("List &Auger Elements Within +/-"), "IDC_1309",
                             "IDC_1604", m_nRangeMin, m_nRangeMax);
    rangeGrid->addWidget(new QLabel(QStringLiteral("eV"), markers), 0, 3);
    markersLayout->addLayout(rangeGrid);
    m_whileTracking = new QCheckBox(QStringLiteral("Display &Marker Dialog While Tracking"), markers);
    m_whileTracking->setObjectName(QStringLiteral("IDC_1301"));
    m_markAll = new QCheckBox(QStringLiteral("When Marking an Element, Mark all of its Peaks"), markers);
    m_markAll->setObjectName(QStringLiteral("IDC_1302"));
    markersLayout->addWidget(m_whileTracking);
    markersLayout->addWidget(m_markAll);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(transformations);
    layout->addWidget(markers);
    AddOkCancelHelpButtons(*this, *layout);
}

CDlgOptionsData::~CDlgOptionsData() = default;

void CDlgOptionsData::showEvent(QShowEvent* event)
{
    // The fields are refilled on every show from the members the caller set.
    m_differentiate->setText(Unsigned(m_nDifferentiatePoints));
    m_smooth->setText(Unsigned(m_nSmoothPoints));
    // The field shows half of the full width; a width of 0 counts as 1.
    if (m_nMarkerSearchRange == 0)
        m_nMarkerSearchRange = 1;
    // Integer division shows half the width. For example, 20 shows 10, 21 also shows 10, and a
    // width of 0, raised to 1 above, shows 0.
    m_searchRange->setText(Unsigned(m_nMarkerSearchRange / 2));
    m_whileTracking->setChecked(m_bMarkerDialogWhileTracking);
    m_markAll->setChecked(m_bMarkAllPeaks);
    CDialogExt::showEvent(event);
}

void CDlgOptionsData::Refuse(QLineEdit* edit, const QString& message)
{
    // The message box comes first. Focus then returns to the offending field with its text
    // selected, so the user can retype it straight away.
    platform::AppMessageBox(this, message, platform::MB_ICONHAND);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

bool CDlgOptionsData::CheckPoints(QLineEdit* edit, int& value, int minimum, int maximum, unsigned messageId)
{
    const std::optional<unsigned> read = ReadUnsigned(edit);
    // Both a non-number and zero get the same "greater than zero" message.
    if (!read || *read == 0) {
        Refuse(edit, platform::LoadStringResource(IDS_GREATER_THAN_ZERO));
        return false;
    }
    const long long points = *read;
    // Only odd values within the bounds pass. With the defaults 3..15, the value 7 passes, while 4
    // (even), 1 (too small) and 17 (too large) are refused with the range message.
    if (points % 2 == 0 || points < minimum || points > maximum) {
        Refuse(edit, platform::LoadStringResource(messageId).arg(minimum).arg(maximum));
        return false;
    }
    value = static_cast<int>(points);
    return true;
}

void CDlgOptionsData::accept()
{
    // The fields are checked in order: Differentiate, then Smooth, then the marker range. The
    // first refusal returns and leaves the dialog open.
    if (!CheckPoints(m_differentiate, m_nDifferentiatePoints, m_nDifferentiateMin, m_nDifferentiateMax,
                     IDS_DIFFERENTIATE_RANGE))
        return;
    if (!CheckPoints(m_smooth, m_nSmoothPoints, m_nSmoothMin, m_nSmoothMax, IDS_SMOOTH_RANGE))
        return;
    // Here 0 reads as a valid half. Only text that is not a number gets the "greater than zero"
    // message; a 0 goes on to the range check.
    const std::optional<unsigned> half = ReadUnsigned(m_searchRange);
    if (!half) {
        Refuse(m_searchRange, platform::LoadStringResource(IDS_GREATER_THAN_ZERO));
        return;
    }
    // The 2LL multiplication cannot overflow for any half up to 0xFFFFFFFF. For example, half 100
    // gives width 200, which passes the default maximum. Half 101 gives 202, which is refused.
    const long long width = 2LL * *half;
    if (width < m_nRangeMin || width > m_nRangeMax) {
        // The message shows the limits halved, to match the half-width the field holds. The
        // default maximum of 200 appears as 100.
        Refuse(m_searchRange,
               platform::LoadStringResource(IDS_MARKER_RANGE).arg(m_nRangeMin / 2).arg(m_nRangeMax / 2));
        return;
    }
    m_nMarkerSearchRange = static_cast<int>(width);
    // Unlike the acquisition dialog, the check boxes are read only here, on a successful OK.
    m_bMarkerDialogWhileTracking = m_whileTracking->isChecked();
    m_bMarkAllPeaks = m_markAll->isChecked();
    CDialogExt::accept();
}
