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
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    for (QChar c : trimmed) {
        const bool allowed = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
        if (!allowed)
            return false;
    }
    double unused = 0.0;
    return platform::ParseDoubleStrict(trimmed.toStdString(), unused);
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
