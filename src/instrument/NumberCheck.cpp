// The data exchange's number check of a dialog field.
#include "instrument/NumberCheck.h"

#include "instrument/DialogRoutines.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"

#include <QLineEdit>

namespace {
constexpr unsigned IDS_ENTER_A_NUMBER = 62400; // "Enter a number."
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
    platform::AppMessageBox(edit ? edit->parentWidget() : nullptr, IDS_ENTER_A_NUMBER,
                            platform::MB_OK | platform::MB_ICONEXCLAMATION);
    if (edit) {
        edit->setFocus(Qt::OtherFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->selectAll();
    }
    return false;
}
