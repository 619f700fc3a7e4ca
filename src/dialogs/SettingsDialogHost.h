// What the acquisition settings dialogs ask of the application, which lies above them:
// whether any acquisition runs, and the options of the automatic differentiate/smooth
// and 2 kV beam boxes, which the dialogs show and write back.
#pragma once

enum class SettingsOption {
    AutoDiffSmoothSurveys,     // "acquisition_auto_diff_smooth_surveys"
    AutoDiffSmoothAlignments,  // "acquisition_auto_diff_smooth_alignments"
    AutoDiffSmoothMultiplexes, // "acquisition_auto_diff_smooth_multiplexes"
    Auto2kVBeamAlignments,     // "acquisition_auto_2kV_beam_alignments"
};

class ISettingsDialogHost {
public:
    virtual ~ISettingsDialogHost() = default;
    // An acquisition runs somewhere in the program.
    virtual bool IsAcquiring() const = 0;
    virtual bool GetOption(SettingsOption option) const = 0;
    virtual void SetOption(SettingsOption option, bool on) = 0;
    // Writes every option to the settings file.
    virtual void SaveAppProperties() = 0;
};

// The host in use: the application's once it set one, else a stand-in that runs nothing
// and keeps the options in memory.
ISettingsDialogHost& SettingsDialogHost();
void SetSettingsDialogHost(ISettingsDialogHost* host);
