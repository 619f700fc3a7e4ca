// What the hardware property page needs of the application: the name of the last
// exported or imported settings copy, the flag of hardware settings applied since the
// last export, and the export of a copy. The application installs it at start-up.
#pragma once

#include <QString>

class ISystemPropertiesHost {
public:
    virtual ~ISystemPropertiesHost() = default;
    // The settings copy's name without folder and extension; empty when there is none.
    virtual QString SystemPropertiesFile() const = 0;
    // Hardware settings were applied since the last export (the export clears it).
    virtual bool SystemPropertiesModified() const = 0;
    virtual void SetSystemPropertiesModified(bool modified) = 0;
    // Asks for a file name and writes a copy of the settings; copy proposes a copy name.
    virtual bool ExportProperties(bool copy) = 0;
};

// The host in use, or null when none is installed (the page then shows no name and
// offers no copy).
ISystemPropertiesHost* GetSystemPropertiesHost();
void SetSystemPropertiesHost(ISystemPropertiesHost* host);
