// The up-down control stepping the number in its field.
#include "dialogs/UpDownBuddy.h"

#include "platform/NumberFormat.h"
#include "platform/UpDownControl.h"

#include <QLineEdit>

#include <algorithm>

void SetUpDownBuddyInt(platform::CUpDownControl& upDown, QLineEdit& buddy, int lower, int upper,
                       std::function<void()> stepped)
{
    upDown.SetHandler([&buddy, lower, upper, after = std::move(stepped)](NMUPDOWN& notify) {
        const QByteArray text = buddy.text().trimmed().toLatin1();
        long long position = lower;
        if (!platform::ParseIntegerStrict(std::string_view(text.constData(), static_cast<size_t>(text.size())),
                                          position))
            position = lower;
        // The notification carries the sign of a reversed range (up is -1); this range
        // runs upward.
        const long long stepped = std::clamp<long long>(position - notify.iDelta, lower, upper);
        buddy.setText(QString::number(stepped));
        notify.result = 0;
        if (after)
            after();
    });
}
