// The settings dialogs in use.
#include "acquisition/SettingsDialogs.h"

#include <atomic>

namespace {
ISettingsDialogs g_noDialogs;
std::atomic<ISettingsDialogs*> g_dialogs{nullptr};
} // namespace

ISettingsDialogs& SettingsDialogs()
{
    ISettingsDialogs* dialogs = g_dialogs.load();
    return dialogs ? *dialogs : g_noDialogs;
}

void SetSettingsDialogs(ISettingsDialogs* dialogs)
{
    g_dialogs.store(dialogs);
}
