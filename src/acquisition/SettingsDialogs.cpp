// The settings dialogs in use.
#include "acquisition/SettingsDialogs.h"

#include "acquisition/AESSurvey.h"

#include <atomic>

namespace {
// Used while no dialogs are set. Its default methods all return SETTINGS_RESULT_CANCEL.
ISettingsDialogs g_noDialogs;
std::atomic<ISettingsDialogs*> g_dialogs{nullptr};
} // namespace

ISettingsDialogs& SettingsDialogs()
{
    // A null pointer selects g_noDialogs.
    ISettingsDialogs* dialogs = g_dialogs.load();
    return dialogs ? *dialogs : g_noDialogs;
}

void SetSettingsDialogs(ISettingsDialogs* dialogs)
{
    g_dialogs.store(dialogs);
}

// Only parameters and name are copied: the new survey holds no curves.
std::unique_ptr<CAESSurvey> CopyRegion(const CAESSurvey& region)
{
    auto copy = std::make_unique<CAESSurvey>();
    copy->CopyParameters(region);
    copy->m_strName = region.m_strName;
    return copy;
}
