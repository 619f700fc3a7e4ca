// The shared dialog routines: range checks, number reading, rounding, list copies,
// the common energy step, the technique name and the text-file launcher.
#include "instrument/DialogRoutines.h"

#include "platform/Launcher.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"

#include <QAbstractButton>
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

bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The length of the decimal number at the start of text (after white space), 0 when
// there is none. Only the plain decimal form counts: no "inf", "nan" or hexadecimal
// numbers, which would slip past a range check or read a different value.
qsizetype DecimalPrefixLength(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && IsSpace(text[i]))
        ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < n && IsDigit(text[j])) {
            while (j < n && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

void SelectAllText(QWidget* edit)
{
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit))
        spin->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(edit); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

} // namespace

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
    return window->windowTitle();
}

float ReadFloatFromText(const QString& text)
{
    const qsizetype length = DecimalPrefixLength(text);
    if (length == 0)
        return 0.0f;
    return static_cast<float>(platform::ParseDoubleC(text.left(length)));
}

float GetWindowFloat(const QWidget* window)
{
    return ReadFloatFromText(GetWindowTextOf(window).left(kWindowTextLimit));
}

bool ValidateEditRange(QWidget* edit, float& value, float minimum, float maximum, const QString& name)
{
    const float read = GetWindowFloat(edit);
    const QString minimumText = platform::QFormatG(minimum);
    const QString maximumText = platform::QFormatG(maximum);
    if (read < minimum || read > maximum) {
        const QString message = QStringLiteral("You have entered a value outside the range for ") + name +
                                QStringLiteral(". Please enter a value between ") + minimumText +
                                QStringLiteral(" and ") + maximumText + QStringLiteral(".");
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

bool ValidateEditRange(QWidget* edit, int& value, int minimum, int maximum, const QString& name)
{
    float read = 0.0f;
    if (!ValidateEditRange(edit, read, static_cast<float>(minimum), static_cast<float>(maximum), name))
        return false;
    value = static_cast<int>(read); // truncates toward zero
    return true;
}

bool ValidateEditRange(QWidget* edit, double& value, double minimum, double maximum, const QString& name)
{
    float read = 0.0f;
    if (!ValidateEditRange(edit, read, static_cast<float>(minimum), static_cast<float>(maximum), name))
        return false;
    value = static_cast<double>(read);
    return true;
}

double RoundToDisplayPrecision(float value)
{
    return platform::ParseDoubleC(platform::FormatG(value));
}

bool CopyStringList(QStringList& target, const QStringList& source)
{
    if (source.isEmpty())
        return false;
    target = source;
    return true;
}

float FloatRemainderStep(float a, float b)
{
    const float smaller = std::min(a, b);
    const float larger = std::max(a, b);
    const float quotient = larger / smaller;
    float whole = 0.0f;
    const float fraction = std::modf(quotient, &whole);
    if (fraction * 1000.0f <= 0.0f)
        return smaller;
    const float remainder = fraction * smaller * 100.0f;
    float remainderWhole = 0.0f;
    const float remainderFraction = std::modf(remainder, &remainderWhole);
    if (remainderFraction <= 0.5f)
        return std::floor(remainder) / 100.0f;
    return std::ceil(remainder) / 100.0f;
}

void GetTechniqueName(int technique, QString& text)
{
    if (technique == TECHNIQUE_AES)
        text = QStringLiteral("AES");
}

bool OpenFileInNotepad(const QString& path, QWidget* owner)
{
    if (platform::OpenLocalFile(path))
        return true;
    platform::AppMessageBoxFormat(owner, IDS_COULD_NOT_LOCATE, platform::LoadStringResource(IDS_NOTEPAD),
                                  platform::ApplicationTitle(), platform::MB_ICONINFORMATION);
    return false;
}
