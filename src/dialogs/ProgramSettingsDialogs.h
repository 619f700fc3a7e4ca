// The program's settings dialogs behind the acquisitions' seam: each runs the dialog of
// its kind, owned by the main window.
#pragma once

class ISettingsDialogs;

// The one instance, which the application sets as the acquisitions' dialogs.
ISettingsDialogs& ProgramSettingsDialogs();
