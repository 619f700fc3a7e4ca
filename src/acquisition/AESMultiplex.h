// CAESMultiplex: the multiplex of the instrument: the multiplier voltage and the gun
// properties of the run, the default dwell of new regions, its graph, the start with the
// multiplier search, completion, the settings section, the info text and the archive
// block; and the calibration multiplex of two copper regions.
#pragma once

#include "acquisition/Multiplex.h"
#include "instrument/AESGunProperties.h"

#include <atomic>
#include <memory>

class CSystemControl;

class CAESMultiplex : public CMultiplex {
    DECLARE_SERIAL_CLASS(CAESMultiplex)
public:
    // A new multiplex: 10 cycles and 50 ms per step for new regions, then the settings'
    // defaults, and a region graph.
    CAESMultiplex();
    // The calibration multiplex: with true the regions "Cu1" (875..935 eV) and "Cu4"
    // (40..80 eV) at 0.1 eV, 50 ms and 1 sweep, and 1 cycle; with false the settings'
    // defaults. Its graph is the kind the view options name.
    explicit CAESMultiplex(bool calibration);
    ~CAESMultiplex() override;

    // ---- Operations of the base ----------------------------------------------------
    // The generic block, then version 1, the region list, the multiplier voltage, a
    // reserved int, the gun properties and the graph.
    void Serialize(platform::CArchive& ar) override;
    // The same cycles and regions (each its own setup copy at its sweeps per cycle).
    std::unique_ptr<CAcquisition> CloneSetup() const override;
    // A new run (additional 0) or a continue by that many cycles. 0 when refused (no
    // regions, no controller, a region that cannot start).
    int Start(CQuillonDoc* notifyTarget, float additional, bool setUpHardware, int pointsRemaining) override;
    bool LoadDefaults() override; // section "acquisition_aes_multiplexes"
    // The multiplex settings dialog on copies of the regions (each at its sweeps per
    // cycle); Apply and Acquire replace the regions and take the run parameters, the gun
    // settings go into the multiplex and every region. 2 while acquiring. The dialog's
    // result.
    int EditSettings() override;
    // The edit dialog on copies of the regions (ContinueEditDialogs.cpp): on OK regions
    // removed there go, a shift moves its region, new limits crop it; removing or
    // cropping recomputes the results and replays the history. False without a dialog
    // while acquiring or without regions.
    bool EditAcquisition() override;
    void SaveDefaults() override;
    void GetInfoText(QString& text, const QString& region) override;
    void SetTargetCurrent(double amperes) override;
    // The region scans' reports (the sequencing of CMultiplex).
    int OnRegionComplete(CAcquisition* sender, bool finished) override;
    int StartNextPoint(CQuillonDoc* notifyTarget) override;
    int FinishAcquisition() override;
    // The base step, the gun properties into every region, the history replayed, then the
    // automatic differentiate and smooth when the option asks for it. The acquiring flag
    // stays set: the run's end clears it after its results and replay that follow.
    void OnAcquisitionComplete() override;
    // The text and DIF forms (MultiplexText.cpp): the header, the optional lines, the
    // region names and results and one survey block per region; the probe of the
    // header; the import, which replaces the regions and results by the file's (raw
    // results, complete) or, refused, leaves the multiplex empty and tells the user why;
    // and the DIF file of all regions merged on one energy axis (false when their steps
    // have no common step that each is a whole multiple of).
    bool ImportText(platform::CTextFile& file) override;
    bool IsTextFile(platform::CTextFile& file) override;
    bool ExportText(platform::CTextFile& file) override;
    bool ExportDIF(platform::CTextFile& file) override;

    // "AtomicConcentration" (concentrations from the table's Sens3 and, when the options
    // ask for it, the table annotation) and "Differentiate" (each region differentiated
    // with its own point count and scaled to per eV); other commands as CMultiplex does.
    bool ApplyProcessing(const QString& command, bool redraw) override;
    bool CanApplyProcessing(const QString& command) override;

    // ---- The multiplex's own operations --------------------------------------------------
    // Each region's processed curve-0 span (or the span within its first marker when that
    // has two points) over its Sens3, in percent of their sum, as its processed result.
    // False, with message 115 or 119 for a region missing from the table or with a zero
    // factor, without a loaded table or on data that are not differentiated.
    bool ComputeAtomicConcentration() override;
    // The concentration table annotation, when the options ask for one.
    void OnConcentrationRecorded() override;
    // Finds the region among those in use, removes and deletes it; false when absent.
    bool RemoveRegion(CAESSurvey* region);
    // A new graph of the kind "view_multiplex_survey_graph" names, not yet attached.
    void CreateGraph();
    // A new bar or region graph, attached.
    void UseBarGraph();
    void UseRegionGraph();
    // The graph block a read takes: the kind the view options name (-1), the bar graph's
    // (0) or the region graph's (1). A file carries no record of the kind, so a document
    // written under the other choice is read again with the other block.
    static void SetReadGraphKind(int kind);

    // The multiplier voltage, the gun properties and the time per step of new regions
    // are the region acquisition's (m_fMultiplierVoltage, m_gunProperties,
    // m_fRegionTimePerStep).

private:
    // The graph block: the graph held when it is of the kind the view options name (its
    // annotations with it), else a new one of that kind; the shown graph stays.
    void WriteGraphBlock(platform::CArchive& ar);
    void ReadGraphBlock(platform::CArchive& ar);
};
