// The settings dialogs' host in use, and the stand-in without an application.
#include "dialogs/SettingsDialogHost.h"

namespace {

// Keeps the four options in an array indexed by the enum's value, all false at start; saving does
// nothing and no acquisition ever runs.
class CMemoryHost final : public ISettingsDialogHost {
public:
    bool IsAcquiring() const override { return false; }
    bool GetOption(SettingsOption option) const override { return m_options[static_cast<int>(option)]; }
    void SetOption(SettingsOption option, bool on) override { m_options[static_cast<int>(option)] = on; }
    void SaveAppProperties() override {}

private:
    bool m_options[4] = {};
};

CMemoryHost g_memoryHost;
ISettingsDialogHost* g_host = nullptr;

} // namespace

ISettingsDialogHost& SettingsDialogHost()
{
    // The application's host once SetSettingsDialogHost was given a non-null one; passing nullptr
    // returns to the in-memory one.
    return g_host ? *g_host : g_memoryHost;
}

void SetSettingsDialogHost(ISettingsDialogHost* host)
{
    g_host = host;
}
