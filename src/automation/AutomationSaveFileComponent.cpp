// The names of the save-file name components.
#include "automation/AutomationSaveFileComponent.h"

namespace {

// Indexed by SaveFileComponentType, so the order must follow the enum's values 0 to 10.
const char16_t* const kNames[SAVE_FILE_COMPONENT_COUNT] = {
    u"Base File Name", u"Acquisition Index", u"Comment",        u"Customer ID",  u"Customer Name", u"Sample ID",
    u"Sample Index",   u"Sample Comment",    u"Sample Angle",   u"Date",         u"Time",
};

} // namespace

QString SaveFileComponentTypeToName(int type)
{
    // Out-of-range types give an empty text rather than reading past the table.
    if (type < 0 || type >= SAVE_FILE_COMPONENT_COUNT)
        return QString();
    return QString::fromUtf16(kNames[type]);
}

int SaveFileComponentNameToType(const QString& name)
{
    // An unknown name returns 0, the same value as "Base File Name", so the two cannot be told
    // apart.
    for (int type = 0; type < SAVE_FILE_COMPONENT_COUNT; ++type) {
        if (name == QString::fromUtf16(kNames[type]))
            return type;
    }
    return 0;
}
