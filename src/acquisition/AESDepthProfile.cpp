// The AES depth profile: construction, the start with the gun preparation, the multiplier
// search and the sputter, the sputter's progress, completion, the settings section, the
// info text, setup copies and its archive block.
#include "acquisition/AESDepthProfile.h"

#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionDocuments.h"
#include "acquisition/AcquisitionInstrument.h"
#include "acquisition/AcquisitionOptions.h"
#include "acquisition/ConcentrationSignal.h"
#include "acquisition/ElementLines.h"
#include "acquisition/SettingsDialogs.h"
#include "graph/AESDepthProfileGraph.h"
#include "graph/ViewOptions.h"
#include "instrument/SystemControl.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/UiBridge.h"
#include "platform/WaitCursor.h"
#include "settings/SettingsTree.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

using platform::CArchive;

namespace {

// Version number written into the AES block by Serialize.
constexpr int32_t kAESDepthProfileVersion = 1;
// Construction defaults, set in the constructor before LoadDefaults runs: 62 cycles, 1 pre-sputter
// cycle, 1 minute of sputter per cycle and 50 ms per step for new regions.
constexpr int kDefaultCycles = 62;
constexpr int kDefaultPreSputterCycles = 1;
constexpr float kDefaultSputterMinutes = 1.0f;
constexpr float kDefaultRegionTimePerStep = 50.0f;
// Command Start posts to the main window when the view options give each region its own window.
constexpr unsigned kDisplayAllRegions = 32950;
const SettingsSection kSection = SECTION_ACQUISITION_AES_DEPTH_PROFILES;

// Fallback x-axis editor: it answers Cancel, so EditXAxis reports that the axis did not change.
bool CancelXAxis(CAESDepthProfile&) { return false; }

// SetProfileXAxisEditor stores the editor and EditXAxis loads it, both through this atomic.
std::atomic<ProfileXAxisEditor> g_xAxisEditor{&CancelXAxis};

} // namespace

// A null editor is replaced by the Cancel fallback, so g_xAxisEditor is never null and EditXAxis
// calls it without a check.
void SetProfileXAxisEditor(ProfileXAxisEditor editor) { g_xAxisEditor = editor ? editor : &CancelXAxis; }

IMPLEMENT_SERIAL_CLASS(CAESDepthProfile, 0)

// ---- Construction ---------------------------------------------------------------------------

CAESDepthProfile::CAESDepthProfile()
{
    m_fMultiplierVoltage = 0.0f;
    m_nCycles = kDefaultCycles;
    m_nPreSputterCycles = kDefaultPreSputterCycles;
    m_fSputterMinutes = kDefaultSputterMinutes;
    m_fRegionTimePerStep = kDefaultRegionTimePerStep;
    // The settings' values are read after the fixed defaults are set. The graph is created only
    // afterwards, so UpdateGraph has a graph to attach.
    LoadDefaults();
    m_pGraph = std::make_unique<CAESDepthProfileGraph>();
    UpdateGraph();
}

// The run is stopped before the profile's members are destroyed.
CAESDepthProfile::~CAESDepthProfile() { StopRun(); }

std::unique_ptr<CAcquisition> CAESDepthProfile::CloneSetup() const
{
    auto clone = std::make_unique<CAESDepthProfile>();
    // The fresh profile's own regions are dropped, so the clone holds only copies of this
    // profile's regions.
    clone->DeleteRegions();
    clone->m_nSputterMode = m_nSputterMode.load();
    clone->m_nCycles = m_nCycles.load();
    clone->m_nPreSputterCycles = m_nPreSputterCycles.load();
    clone->m_fSputterMinutes = m_fSputterMinutes.load();
    // Only the first m_nRegions regions are copied. The count in use is then taken from the
    // clone's list, so it matches what was actually copied.
    CloneRegionsInto(*clone, m_nRegions);
    clone->m_nRegions = clone->GetRegionListSize();
    // A setup copy carries no data.
    clone->ResetRawCurves();
    clone->UpdateGraph();
    return clone;
}

// ---- Regions ----------------------------------------------------------------------------------

bool CAESDepthProfile::RemoveRegion(CAESSurvey* region)
{
    // Deleted here, without the lock: it joins its worker.
    return TakeRegion(region, nullptr) != nullptr;
}

void CAESDepthProfile::RescaleSputterTime(int removedFirst, int removedLast, int oldPreSputterCycles)
{
    // With no cycles removed, the total sputter time stays as it is.
    if (removedFirst + removedLast == 0)
        return;
    // Interval mode derives the total from the counts alone. For example, 62 cycles with 1
    // pre-sputter cycle at 1 min gives (62−1−1)·1 = 60 min. The max keeps the total from going
    // negative.
    if (m_nSputterMode == SPUTTER_INTERVAL) {
        m_fTotalSputterMinutes =
            static_cast<float>(std::max(m_nCycles - m_nPreSputterCycles - 1, 0)) * m_fSputterMinutes;
        return;
    }
    // This is the sputtered-cycle count before the removal. For example, with 2 cycles removed
    // first, 8 left and 1 removed last, and 1 old pre-sputter cycle, before = 10.
    const int before = removedFirst + m_nCycles + removedLast - oldPreSputterCycles;
    // No sputtered cycle before: nothing to scale.
    if (before <= 0)
        return;
    // The minutes per sputtered cycle are kept. For example, a total of 30 min over 10 cycles is 3
    // min each, times (8 − current pre-sputter cycles).
    m_fTotalSputterMinutes = m_fTotalSputterMinutes / static_cast<float>(before) *
                             static_cast<float>(m_nCycles - m_nPreSputterCycles);
}

// ---- The run ----------------------------------------------------------------------------------


int CAESDepthProfile::Start(CQuillonDoc* notifyTarget, float additional, bool setUpHardware, int pointsRemaining)
{
    CSystemControl* control = AcquisitionControl();
    // Start is refused without a controller, during a run, with no regions in use, or when the
    // list holds fewer regions than the count in use.
    if (!control || m_bAcquiring || m_nRegions < 1 || GetRegionListSize() < m_nRegions)
        return 0;
    // A positive additional amount marks a continue, which is accepted only after a completed run.
    const bool continued = additional > 0.0f;
    if (continued && !m_bComplete)
        return 0;
    const bool continuous = m_nSputterMode == SPUTTER_CONTINUOUS;
    if (continuous && (pointsRemaining > 0 || !setUpHardware)) {
        // Its sputter would have to stay on while the other points are acquired.
        platform::AppMessageBox(nullptr,
                                QStringLiteral("A continuous depth profile cannot be acquired at several points. Use "
                                               "the interval sputter mode for several points."),
                                platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return 0;
    }
    // The planned values are read before PrepareRun. A refused start hands the cycles to
    // RefuseStart and, on a continuous continue, puts the minutes back.
    const int plannedCycles = m_nCycles;
    const float plannedMinutes = m_fSputterMinutes;
    if (GetViewOptions().m_bRegionsOwnWindow)
        platform::PostToMainWindow(platform::WM_COMMAND, kDisplayAllRegions, 0);
    // The sputter gets the controller before the instrument is prepared. PrepareInstrument is
    // handed the profile multiplier setpoint and a callback that loads the gun properties.
    m_sputter.SetControl(control);
    PrepareRun(notifyTarget, additional, setUpHardware, pointsRemaining);
    PrepareInstrument(*control, notifyTarget, setUpHardware, continued, control->m_dMultiplierSetpointPercentProfile,
                      [this] { LoadGunProperties(); }, true);
    // The status text is cleared only when the hardware was set up.
    if (setUpHardware)
        SetStatusText(QString());

    // A continuous sputter starts at once, with 0, when there are no pre-sputter cycles or on a
    // continue. Otherwise the first region is scanned before any sputter.
    if (continuous && (m_nPreSputterCycles == 0 || continued)) {
        if (!StartSputter(0.0f)) {
            if (continued)
                m_fSputterMinutes = plannedMinutes;
            return RefuseStart(setUpHardware, plannedCycles, continued);
        }
    } else if (!continuous && continued) {
        // A continued interval run begins with a sputter; its first new cycle follows it.
        if (!StartSputter(m_fSputterMinutes))
            return RefuseStart(setUpHardware, plannedCycles, continued);
        return 1;
    }
    // If the current region cannot start, the sputter started for a continuous run is stopped
    // before the start is refused.
    if (StartCurrentRegion())
        return 1;
    m_sputter.Stop(nullptr);
    return RefuseStart(setUpHardware, plannedCycles, continued);
}

int CAESDepthProfile::OnRegionComplete(CAcquisition* sender, bool finished)
{
    // Region completions drive the cycle sequence.
    return Sequence(sender, finished);
}

int CAESDepthProfile::OnSputterProgress(int64_t elapsedSeconds, bool done)
{
    return SputterProgress(elapsedSeconds, done);
}

int CAESDepthProfile::StartNextPoint(CQuillonDoc*) { return ContinueNextPoint(); }

int CAESDepthProfile::FinishAcquisition() { return FinishRun(); }

void CAESDepthProfile::OnAcquisitionComplete()
{
    // The order matters here. The generic completion comes first, then the gun properties go to
    // every region, then the history is replayed over the new data. The acquiring flag is cleared
    // last.
    CompleteProfileRun();
    CopyGunPropertiesToRegions();
    ReplayHistory(true);
    m_bAcquiring = false;
}

void CAESDepthProfile::LoadGunProperties()
{
    // The completion calls it on a worker; the windows' info texts read the properties
    // on the UI thread, so they change there.
    platform::RunOnUiThread([this] {
        // With a controller, the system properties are refreshed from it and copied. Without one,
        // they are copied as they stand. The sputter rate follows the new properties.
        if (CSystemControl* control = AcquisitionControl())
            SystemGunProperties().RefreshAndCopyTo(*control, m_gunProperties);
        else
            m_gunProperties = SystemGunProperties();
        m_fSputterRate = m_gunProperties.m_fIonSputterRate;
    });
}

void CAESDepthProfile::SetTargetCurrent(double amperes)
{
    CDepthProfile::SetTargetCurrent(amperes);
    // The base stores the current first, then the run's gun properties record it.
    RecordTargetCurrent(amperes, m_gunProperties);
}

// The editor is loaded once and called with this profile.
bool CAESDepthProfile::EditXAxis() { return g_xAxisEditor.load()(*this); }

bool CAESDepthProfile::CanEditSelection(bool regionLevel, const QString& region)
{
    // An empty or unknown region name means the profile level, where only non-region edits are
    // allowed.
    CAESSurvey* survey = region.isEmpty() ? nullptr : FindRegion(region);
    if (!survey)
        return !regionLevel;
    return survey->CanEditSelection(regionLevel, region);
}

// ---- Graph ------------------------------------------------------------------------------------

void CAESDepthProfile::ApplyViewSettings()
{
    // The graph is attached again first, so the view options land on the current attachment. Each
    // region in use then applies its own.
    UpdateGraph();
    if (m_pGraph)
        platform::RunOnUiThread([this] { m_pGraph->ApplyViewSettings(); });
    for (int i = 0; i < m_nRegions; ++i) {
        if (CAESSurvey* region = GetRegion(i))
            region->ApplyViewSettings();
    }
}

// ---- Processing and concentrations ----------------------------------------------------------

bool CAESDepthProfile::ApplyProcessing(const QString& command, bool redraw)
{
    // Commands not handled by the AES rule go to the generic depth profile's ApplyProcessing
    // through the lambda.
    return ApplyAESProcessing(command, redraw, !IsProcessed(), [this](const QString& generic, bool again) {
        return CDepthProfile::ApplyProcessing(generic, again);
    });
}

bool CAESDepthProfile::CanApplyProcessing(const QString& command)
{
    // A rule of 0 or more decides alone: only 1 allows. A negative rule defers to the generic
    // check.
    const int rule = AESProcessingRule(command);
    return rule >= 0 ? rule == 1 : CDepthProfile::CanApplyProcessing(command);
}

bool CAESDepthProfile::ComputeAtomicConcentration()
{
    std::vector<CAESSurvey*> inUse;
    std::vector<float> sensitivities;
    // GetConcentrationRegions adds processed curves through the lambda and fills the regions in
    // use with their sensitivities.
    if (!GetConcentrationRegions([this] { m_processedCurves.push_back(std::make_unique<Curve>(0)); }, inUse,
                                 sensitivities))
        return false;
    // Only the cycles every region has scanned: while a run goes on (or a replay meets
    // one) the current cycle's later regions have no spectrum yet.
    int cycles = m_bAcquiring ? m_nCurrentCycle + 1 : m_nCycles.load();
    // The cycle count is lowered to the smallest number of spectra any region holds. For example,
    // a run at cycle index 4 gives 5 cycles, fewer if a region lags.
    for (const CAESSurvey* region : inUse)
        cycles = std::min(cycles, region->GetCurveCount());
    std::vector<float> values(inUse.size());
    for (int c = 0; c < cycles; ++c) {
        float sum = 0.0f;
        for (size_t j = 0; j < inUse.size(); ++j) {
            // Each region's peak-to-peak is divided by its sensitivity. The values are then scaled
            // to sum to 100, so 2 and 6 become 25 and 75.
            values[j] = RegionPeakToPeak(*inUse[j], c) / sensitivities[j];
            sum += values[j];
        }
        // A cycle with no signal fails the whole computation. Curves already written for earlier
        // cycles keep their values.
        if (sum == 0.0f)
            return false;
        // The data lock is held per cycle, only while the results are written.
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        for (size_t j = 0; j < values.size(); ++j)
            m_processedCurves[j]->Set(values[j] / sum * 100.0f, c);
    }
    return true;
}

// ---- Settings ---------------------------------------------------------------------------------

namespace {

// (int)value for a count of cycles; 0 where the value is no number an int holds (a
// division by a cycle time of 0).
int WholeCycles(double value)
{
    // Non-finite, zero or negative values give 0; large values saturate at INT_MAX. For example,
    // 30 min over a 0.5 min cycle gives 60.
    if (!std::isfinite(value) || value <= 0.0)
        return 0;
    return value >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

} // namespace

int CAESDepthProfile::EditSettings()
{
    DepthProfileSettings settings;
    // run fills the dialog's settings from the profile and shows the dialog. take writes the
    // accepted values back. EditRegionSettings calls both.
    auto run = [&] {
        const int inUse = static_cast<int>(settings.regions.size());
        const int preSputter = m_nPreSputterCycles;
        const float totalMinutes = m_fTotalSputterMinutes;
        if (m_nSputterMode == SPUTTER_INTERVAL) {
            settings.bInterval = true;
            settings.fMinutesPerCycle = m_fSputterMinutes;
            settings.nCycles = m_nCycles;
            // For example, 62 cycles with 1 pre-sputter cycle show 60 times the minutes per cycle.
            settings.fTotalMinutes = static_cast<float>(m_nCycles - (preSputter + 1)) * m_fSputterMinutes;
        } else {
            settings.bInterval = false;
            // A completed run shows its recorded total; otherwise the planned minutes are shown.
            settings.fTotalMinutes = m_bComplete ? totalMinutes : m_fSputterMinutes.load();
            const int spectra = inUse > 0 ? GetRegion(0)->GetRawCurveCount() : 0;
            settings.fMinutesPerCycle = 1.0f;
            if (inUse == 0) {
                // Without regions, the cycles are the rounded total plus the pre-sputter cycles
                // plus one. For example, 10.4 min with 1 pre-sputter cycle gives 12.
                settings.nCycles = preSputter + static_cast<int>(totalMinutes + 0.5f) + 1;
            } else if (preSputter < spectra) {
                // When the regions already hold more spectra than there are pre-sputter cycles,
                // the spectra count sets the cycles. The total is spread over the sputtered
                // cycles.
                settings.nCycles = spectra;
                // A profile whose cycles are all pre-sputter cycles keeps 1 minute per cycle.
                if (m_nCycles > preSputter)
                    settings.fMinutesPerCycle = totalMinutes / static_cast<float>(m_nCycles - preSputter);
            } else {
                settings.nCycles = static_cast<int>(totalMinutes + 0.5f) + preSputter;
            }
        }
        return SettingsDialogs().EditDepthProfileSettings(settings);
    };
    auto take = [&] {
        if (settings.bInterval) {
            // The total is recomputed with the same formula the dialog showed.
            m_nCycles = settings.nCycles;
            m_nSputterMode = SPUTTER_INTERVAL;
            m_fSputterMinutes = settings.fMinutesPerCycle;
            m_fTotalSputterMinutes =
                static_cast<float>(m_nCycles - m_nPreSputterCycles - 1) * m_fSputterMinutes;
        } else {
            m_nSputterMode = SPUTTER_CONTINUOUS;
            m_fSputterMinutes = settings.fTotalMinutes;
            // The continuous cycle count is the total minutes over one cycle's acquisition
            // minutes. WholeCycles turns a cycle time of 0 into 0 cycles.
            m_nCycles = WholeCycles(static_cast<double>(m_fSputterMinutes) / GetCycleAcquisitionMinutes());
        }
    };
    // After a gun-settings edit, the sputter rate is taken again from the gun properties.
    return EditRegionSettings(settings, run, take, [this] { m_fSputterRate = m_gunProperties.m_fIonSputterRate; });
}

bool CAESDepthProfile::LoadDefaults()
{
    return LoadRegionDefaults(
        kSection, QStringLiteral("aes_depth_profile_number_of_cycles"), kDefaultCycles,
        QStringLiteral("aes_depth_profile_default_region_time_per_step"),
        QStringLiteral("aes_depth_profile_number_of_regions"), [this](CSettingsTree& tree) {
            const QString mode =
                tree.GetSetting(kSection, QStringLiteral("aes_depth_profile_sputter_type"), QStringLiteral("interval"));
            // Any stored value other than "continuous" selects interval mode.
            m_nSputterMode = mode == QLatin1String("continuous") ? SPUTTER_CONTINUOUS : SPUTTER_INTERVAL;
            // The key is spelled exactly as in SaveDefaults; the two must match for saved minutes
            // to load.
            m_fSputterMinutes = tree.GetSetting(kSection, QStringLiteral("aes_depth_profiile_sputter_interval_time"),
                                                kDefaultSputterMinutes);
        });
}

void CAESDepthProfile::SaveDefaults()
{
    SaveRegionDefaults(kSection, QStringLiteral("aes_depth_profile_number_of_cycles"),
                       QStringLiteral("aes_depth_profile_default_region_time_per_step"),
                       QStringLiteral("aes_depth_profile_number_of_regions"), [this](CSettingsTree& tree) {
                           tree.SetSetting(kSection, QStringLiteral("aes_depth_profile_sputter_type"),
                                           m_nSputterMode == SPUTTER_CONTINUOUS ? QStringLiteral("continuous")
                                                                                : QStringLiteral("interval"));
                           tree.SetSetting(kSection, QStringLiteral("aes_depth_profiile_sputter_interval_time"),
                                           m_fSputterMinutes.load());
                       });
}

// ---- Info text --------------------------------------------------------------------------------

void CAESDepthProfile::GetInfoText(QString& text, const QString& region)
{
    // Region texts come first; the profile's text is built only when no region handled the
    // request.
    if (GetRegionInfoText(text, region))
        return;
    if (m_nSputterMode == SPUTTER_CONTINUOUS)
        text = platform::QFormatC("AES Profile\n\nContinuous\nTime\t%.0f min",
                                  static_cast<double>(m_fTotalSputterMinutes.load()));
    else
        text = platform::QFormatC("AES Profile\n\nInterval\nT/Cyc\t%.02f min",
                                  static_cast<double>(m_fSputterMinutes.load()));
    // The run conditions are appended only once a run has started or completed.
    if (m_bComplete || m_bAcquiring)
        text += RunConditionsText(m_fMultiplierVoltage, m_gunProperties);
}

// ---- Archive ----------------------------------------------------------------------------------

void CAESDepthProfile::Serialize(CArchive& ar)
{
    // The generic depth-profile block is written first. The AES block follows with one reserved
    // byte, and its callback writes the graph.
    CDepthProfile::Serialize(ar);
    // One reserved byte after the multiplier voltage.
    SerializeAESBlock(ar, kAESDepthProfileVersion, 1, [this](CArchive& block) { m_pGraph->Serialize(block); });
}
