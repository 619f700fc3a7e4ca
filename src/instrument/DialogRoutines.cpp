// The shared dialog routines: range checks, number reading, rounding, list copies,
// the common energy step, the technique name and the text-file launcher.
#include "instrument/DialogRoutines.h"

#include "platform/Launcher.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {

constexpr qsizetype kWindowTextLimit = 63; // a 64-character buffer with its terminator
constexpr unsigned IDS_COULD_NOT_LOCATE = 105; // "Could not locate %1."
constexpr unsigned IDS_NOTEPAD = 128;          // "Notepad"

void SelectAllText(QWidget* edit)
{
    // Widgets of other kinds are left unselected.
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit))
        spin->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(edit); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

} // namespace

// The first top-level main window, else the active window, which is null when no window of the
// application is active.
QWidget* ApplicationMainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(window))
            return window;
    }
    return QApplication::activeWindow();
}

QString GetWindowTextOf(const QWidget* window)
{
    if (!window)
        return QString();
    if (auto* line = qobject_cast<const QLineEdit*>(window))
        return line->text();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(window))
        return spin->text();
    if (auto* combo = qobject_cast<const QComboBox*>(window))
        return combo->currentText();
    if (auto* label = qobject_cast<const QLabel*>(window))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(window))
        return button->text();
    // Widgets of any other kind give their window title; a null window gives an empty text.
    return window->windowTitle();
}

namespace {

// Where the number at the start of text lies in bytes, white space before it aside: the
// bytes and the number's start and length (0 when text does not start with a number).
struct LeadingNumber {
    QByteArray bytes;
    size_t begin = 0;
    size_t length = 0;
};

LeadingNumber FindLeadingNumber(const QString& text)
{
    // Only the plain decimal form counts: "inf", "nan" or hexadecimal numbers would slip
    // past a range check or read a different value. Characters above Latin-1 become "?",
    // which ends a number as they would.
    LeadingNumber found{text.toLatin1()};
    const std::string_view all(found.bytes.constData(), static_cast<size_t>(found.bytes.size()));
    // For all-blank text find_first_not_of returns npos; the clamp to the size keeps substr in
    // range and leaves an empty rest.
    found.begin = std::min(all.find_first_not_of(" \t\n\v\f\r"), all.size());
    found.length = platform::DecimalNumberLength(all.substr(found.begin));
    return found;
}

// Only the first 63 characters are read, so a longer number is cut there.
QString WindowTextRead(const QWidget* window) { return GetWindowTextOf(window).left(kWindowTextLimit); }

} // namespace

float ReadFloatFromText(const QString& text)
{
    const LeadingNumber found = FindLeadingNumber(text);
    // Text that does not start with a number reads as 0, the same as the text "0".
    if (found.length == 0)
        return 0.0f;
    // Only the measured bytes are parsed, and the double is then narrowed to float.
    return static_cast<float>(
        platform::ParseDoubleC(std::string_view(found.bytes.constData() + found.begin, found.length)));
}

float GetWindowFloat(const QWidget* window)
{
    return ReadFloatFromText(WindowTextRead(window));
}

bool WindowStartsWithNumber(const QWidget* window)
{
    return FindLeadingNumber(WindowTextRead(window)).length > 0;
}

namespace {

// The range check of the number read from edit (or standing for its text).
bool CheckEditRange(QWidget* edit, float read, float& value, float minimum, float maximum, const QString& name)
{
    const QString minimumText = platform::QFormatG(minimum);
    const QString maximumText = platform::QFormatG(maximum);
    // A value exactly at a limit passes.
    if (read < minimum || read > maximum) {
        const QString message = QStringLiteral("You have entered a value outside the range for ") + name +
                                QStringLiteral(". Please enter a value between ") + minimumText +
                                QStringLiteral(" and ") + maximumText + QStringLiteral(".");
        // The message box belongs to the edit's parent; on failure value keeps its old content.
        platform::AppMessageBox(edit ? edit->parentWidget() : nullptr, message, platform::MB_OK | platform::MB_ICONHAND);
        if (edit) {
            edit->setFocus(Qt::OtherFocusReason);
            SelectAllText(edit);
        }
        return false;
    }
    value = read;
    return true;
}

} // namespace

bool ValidateEditRange(QWidget* edit, float& value, float minimum, float maximum, const QString& name)
{
    return CheckEditRange(edit, GetWindowFloat(edit), value, minimum, maximum, name);
}

bool ValidateEditRange(QWidget* edit, float& value, float minimum, float maximum, const QString& name,
                       const QString& shown)
{
    // While the text still equals shown, the held value is checked instead of the text, so a field
    // left as displayed keeps the precision its text would lose.
    const float read = GetWindowTextOf(edit) == shown ? value : GetWindowFloat(edit);
    return CheckEditRange(edit, read, value, minimum, maximum, name);
}

bool ValidateEditRange(QWidget* edit, int& value, int minimum, int maximum, const QString& name)
{
    float read = 0.0f;
    if (!ValidateEditRange(edit, read, static_cast<float>(minimum), static_cast<float>(maximum), name))
        return false;
    // Checked as a float and then truncated: 7.9 gives 7, and with a minimum of -1 the text -0.5
    // gives 0.
    value = static_cast<int>(read); // truncates toward zero
    return true;
}

bool ValidateEditRange(QWidget* edit, double& value, double minimum, double maximum, const QString& name)
{
    float read = 0.0f;
    if (!ValidateEditRange(edit, read, static_cast<float>(minimum), static_cast<float>(maximum), name))
        return false;
    // The value passes through float, so 0.1 comes back as 0.100000001490116.
    value = static_cast<double>(read);
    return true;
}

double RoundToDisplayPrecision(float value)
{
    // Keeps only the digits that FormatG prints of value.
    return platform::ParseDoubleC(platform::FormatG(value));
}

bool CopyStringList(QStringList& target, const QStringList& source)
{
    // An empty source leaves target as it was.
    if (source.isEmpty())
        return false;
    target = source;
    return true;
}

// The remainder of the larger by the smaller, rounded to hundredths: a = 10, b = 4 gives quotient
// 2.5, remainder 0.5 x 4 x 100 = 200 hundredths, so 2.
float FloatRemainderStep(float a, float b)
{
    const float smaller = std::min(a, b);
    const float larger = std::max(a, b);
    const float quotient = larger / smaller;
    float whole = 0.0f;
    const float fraction = std::modf(quotient, &whole);
    // A whole quotient returns the smaller value itself, not 0: 9 and 3 give 3.
    if (fraction * 1000.0f <= 0.0f)
        return smaller;
    const float remainder = fraction * smaller * 100.0f;
    float remainderWhole = 0.0f;
    const float remainderFraction = std::modf(remainder, &remainderWhole);
    // A fraction of exactly half a hundredth rounds down.
    if (remainderFraction <= 0.5f)
        return std::floor(remainder) / 100.0f;
    return std::ceil(remainder) / 100.0f;
}

void GetTechniqueName(int technique, QString& text)
{
    // Any other technique leaves text unchanged.
    if (technique == TECHNIQUE_AES)
        text = QStringLiteral("AES");
}

bool OpenFileInNotepad(const QString& path, QWidget* owner)
{
    if (platform::OpenLocalFile(path))
        return true;
    // The message is built from string 128, not from path, and the call then returns false.
    platform::AppMessageBoxFormat(owner, IDS_COULD_NOT_LOCATE, platform::LoadStringResource(IDS_NOTEPAD),
                                  platform::ApplicationTitle(), platform::MB_ICONINFORMATION);
    return false;
}
