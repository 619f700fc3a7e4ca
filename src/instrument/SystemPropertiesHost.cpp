// The installed application side of the hardware property page.
#include "instrument/SystemPropertiesHost.h"

namespace {
ISystemPropertiesHost* g_host = nullptr;
}

ISystemPropertiesHost* GetSystemPropertiesHost() { return g_host; }

void SetSystemPropertiesHost(ISystemPropertiesHost* host) { g_host = host; }
