// The settings dialogs of the acquisitions, which lie above them: a narrow seam through
// which each kind's EditSettings runs the dialog of its kind. The application sets the
// dialogs at start-up; without them every dialog answers Cancel.
#pragma once

class CAESSurvey;
class CAESAlignment;
class CAESMultiplex;

// The results a settings dialog closes with.
constexpr int SETTINGS_RESULT_CANCEL = 2;
constexpr int SETTINGS_RESULT_APPLY = 1707;
constexpr int SETTINGS_RESULT_ACQUIRE = 1708;
constexpr int SETTINGS_RESULT_GUN = 1823;

// Whether the dialog closed with changes to take: Apply, Acquire or the gun settings.
constexpr bool SettingsChanged(int result)
{
    return result == SETTINGS_RESULT_APPLY || result == SETTINGS_RESULT_ACQUIRE || result == SETTINGS_RESULT_GUN;
}

class ISettingsDialogs {
public:
    virtual ~ISettingsDialogs() = default;
    // Runs the survey's or alignment's dialog on the acquisition itself; the dialog's result.
    virtual int EditSurveySettings(CAESSurvey&) { return SETTINGS_RESULT_CANCEL; }
    virtual int EditAlignmentSettings(CAESAlignment&) { return SETTINGS_RESULT_CANCEL; }
    // Runs the multiplex's dialog on copies of its regions and takes the results back.
    virtual int EditMultiplexSettings(CAESMultiplex&) { return SETTINGS_RESULT_CANCEL; }
};

// The dialogs in use: those the application set, else ones that answer Cancel.
ISettingsDialogs& SettingsDialogs();
void SetSettingsDialogs(ISettingsDialogs* dialogs);
