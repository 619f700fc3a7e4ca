// The data exchange's number check of a dialog field.
#include "instrument/NumberCheck.h"

#include "instrument/DialogRoutines.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"

#include <QLineEdit>

#include <cstdint>

namespace {

constexpr unsigned IDS_ENTER_A_NUMBER = 62400;      // "Enter a number."
constexpr unsigned IDS_ENTER_AN_INTEGER = 63104;    // "Enter an integer."
constexpr unsigned IDS_ENTER_INTEGER_RANGE = 63105; // "Enter an integer between %1 and %2."
constexpr unsigned IDS_ENTER_NUMBER_RANGE = 63106;  // "Enter a number between %1 and %2."

// The message of a refused field under the application title, then the field focused
// with its whole text selected.
void RefuseField(QWidget* edit, const QString& message)
{
    platform::AppMessageBox(edit ? edit->parentWidget() : nullptr, message,
                            platform::MB_OK | platform::MB_ICONEXCLAMATION);
    if (edit) {
        edit->setFocus(Qt::OtherFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->selectAll();
    }
}

} // namespace

bool IsNumberText(const QString& text)
{
    // Characters above Latin-1 become "?", which is no part of a number.
    const QByteArray bytes = text.trimmed().toLatin1();
    const std::string_view trimmed(bytes.constData(), static_cast<size_t>(bytes.size()));
    const size_t length = platform::DecimalNumberLength(trimmed);
    return length > 0 && length == trimmed.size();
}

bool CheckNumberField(QWidget* edit)
{
    if (IsNumberText(GetWindowTextOf(edit)))
        return true;
    RefuseField(edit, platform::LoadStringResource(IDS_ENTER_A_NUMBER));
    return false;
}

bool CheckIntegerField(QWidget* edit, int& value, int minimum, int maximum)
{
    const QByteArray bytes = GetWindowTextOf(edit).trimmed().toLatin1();
    long long read = 0;
    if (!platform::ParseIntegerStrict(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), read) ||
        read < INT32_MIN || read > INT32_MAX) {
        RefuseField(edit, platform::LoadStringResource(IDS_ENTER_AN_INTEGER));
        return false;
    }
    if (read < minimum || read > maximum) {
        RefuseField(edit, platform::LoadStringResource(IDS_ENTER_INTEGER_RANGE).arg(minimum).arg(maximum));
        return false;
    }
    value = static_cast<int>(read);
    return true;
}

bool CheckNumberFieldRange(QWidget* edit, float& value, float minimum, float maximum)
{
    if (!CheckNumberField(edit))
        return false;
    const float read = ReadFloatFromText(GetWindowTextOf(edit));
    if (!(read >= minimum && read <= maximum)) {
        RefuseField(edit, platform::LoadStringResource(IDS_ENTER_NUMBER_RANGE)
                              .arg(platform::QFormatC("%g", double(minimum)), platform::QFormatC("%g", double(maximum))));
        return false;
    }
    value = read;
    return true;
}
