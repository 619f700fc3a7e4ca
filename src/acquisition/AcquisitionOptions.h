// The application options the acquisitions read (the application owns them and their
// settings): a narrow seam so that acquisitions need not know the application.
#pragma once

class IAcquisitionOptions {
public:
    virtual ~IAcquisitionOptions() = default;
    // "acquisition_auto_diff_smooth_surveys": a completed survey is differentiated and
    // smoothed at once (default off).
    virtual bool GetAutoDiffSmoothSurveys() const { return false; }
    // "acquisition_auto_diff_smooth_multiplexes": a completed multiplex is differentiated
    // and smoothed at once (default off).
    virtual bool GetAutoDiffSmoothMultiplexes() const { return false; }
    // "acquisition_load_previous_mux_profile_settings": a new multiplex or depth profile
    // takes its region list from the settings (default off).
    virtual bool GetLoadPreviousMuxProfileSettings() const { return false; }
    // "acquisition_auto_2kV_beam_alignments": an alignment sets the beam to 2 kV before it
    // searches the multiplier voltage (default off).
    virtual bool GetAuto2kVBeamAlignments() const { return false; }
    // "acquisition_auto_diff_smooth_alignments": a completed alignment is differentiated
    // and smoothed at once (default off).
    virtual bool GetAutoDiffSmoothAlignments() const { return false; }
    // "data_mark_all_elememnts": marking an element marks all of its lines (default on).
    virtual bool GetMarkAllElements() const { return true; }

    // "data_number_of_points_differentiate": points of the automatic derivative.
    virtual int GetDifferentiatePoints() const = 0;
    // "data_number_of_points_smooth": points of the automatic smoothing.
    virtual int GetSmoothPoints() const = 0;
    // "acquisition_export_system_information": text exports include the system-information
    // lines (default off).
    virtual bool GetExportSystemInformation() const { return false; }
    // "acquisition_export_gun_properties": text exports include the gun-properties lines
    // (default off).
    virtual bool GetExportGunProperties() const { return false; }
};

// The options in use: those the application set, else the defaults (5 and 5). Worker
// threads read them, so an implementation must answer from any thread.
const IAcquisitionOptions& AcquisitionOptions();
// Sets the options (nullptr restores the defaults); they must outlive their use.
void SetAcquisitionOptions(const IAcquisitionOptions* options);
