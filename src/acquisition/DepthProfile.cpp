// The generic depth profile: its regions and curves, the run's bookkeeping, the sequencing
// of regions, cycles and sputters from the regions' and the sputter's workers, the
// operations handed to a named region, and the generic archive block.
#include "acquisition/DepthProfile.h"

#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionInstrument.h"
#include "acquisition/CurveArray.h"
#include "acquisition/CurveProcessing.h"
#include "acquisition/StoredCounts.h"
#include "graph/DepthProfileGraph.h"
#include "graph/ViewOptions.h"
#include "instrument/SystemControl.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/UiBridge.h"

#include <algorithm>

using platform::CArchive;

namespace {

// The first value written to the archive. On reading, a version of 1 or more means a reserved
// field follows the sputter rate.
constexpr int32_t kDepthProfileVersion = 1;
// The curve value of a shift of every cycle.
constexpr int kAllCycles = 0x7FFFFFFF;

} // namespace

IMPLEMENT_SERIAL_CLASS(CDepthProfile, 0)

std::atomic<int> CDepthProfile::s_bProfileStopAtEnd{0};
// The planned cycle count saved when Stop at End shortens the run. It is restored if the request
// goes back to STOP_NONE.
std::atomic<int> CDepthProfile::s_nProfileSavedCycles{0};

// The sputter is handed this profile so its progress comes back through SputterProgress.
CDepthProfile::CDepthProfile() : m_sputter(this) { RegisterFamily(this); }

CDepthProfile::~CDepthProfile() { StopRun(); }

// Order matters: regions are detached first, the sputter is stopped and joined, and only then are
// the regions deleted. This keeps a late report from reaching deleted regions.
void CDepthProfile::StopRun()
{
    // No report of a region or of the sputter that is stopping may go on with the run.
    DetachRegions();
    m_nStopRequest = STOP_NOW;
    m_sputter.Stop(nullptr);
    m_sputter.Join();
    DeleteRegions();
}

// ---- Regions and curves ---------------------------------------------------------------------

const CDepthProfile::Curve* CDepthProfile::GetCurve(int index) const
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    // The list read follows the view setting, so the same index names a raw or a processed curve.
    const CurveList& curves = m_bViewProcessed ? m_processedCurves : m_rawCurves;
    return index >= 0 && index < static_cast<int>(curves.size()) ? curves[static_cast<size_t>(index)].get() : nullptr;
}

void CDepthProfile::ResetRawCurves() { ResetCurves(m_rawCurves); }

void CDepthProfile::DeleteRawCurves()
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    m_rawCurves.clear();
}

void CDepthProfile::DeleteProcessedCurves()
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    m_processedCurves.clear();
}

// Truncates each region's raw spectra to the first cycles spectra, one per cycle. For example, 5
// spectra and cycles 3 keep spectra 0 to 2, and a negative count clears them all. The region's own
// sweep count is passed back unchanged.
void CDepthProfile::KeepCycles(int cycles)
{
    for (int i = 0; i < m_nRegions; ++i) {
        CAESSurvey* region = GetRegion(i);
        if (!region)
            continue;
        CSurvey::CurveArray curves = region->CopyRawCurves();
        if (static_cast<int>(curves.size()) > cycles)
            curves.resize(static_cast<size_t>(std::max(cycles, 0)));
        region->RestoreRawCurves(std::move(curves), region->m_nSweeps);
    }
}

// Sums each existing region's acquisition minutes, giving 0 when there are no regions.
float CDepthProfile::GetCycleAcquisitionMinutes() const
{
    float minutes = 0.0f;
    for (int i = 0; i < m_nRegions; ++i) {
        if (const CAESSurvey* region = GetRegion(i))
            minutes += region->GetAcquisitionMinutes();
    }
    return minutes;
}

bool CDepthProfile::GetValueRange(float* minimum, float* maximum) const
{
    return GetShownRange(m_rawCurves, m_processedCurves, minimum, maximum);
}

CDepthProfileGraph* CDepthProfile::GetProfileGraph() const { return dynamic_cast<CDepthProfileGraph*>(m_pGraph.get()); }

// ---- Curves -----------------------------------------------------------------------------------

bool CDepthProfile::BuildRawCurves(bool rebuild)
{
    if (m_nRegions < 1)
        return false;
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    if (rebuild)
        m_rawCurves.clear();
    for (int i = 0; i < m_nRegions; ++i) {
        CAESSurvey* region = GetRegion(i);
        if (!region)
            continue;
        // A curve is appended when rebuilding, or when this region has none yet.
        if (rebuild || i >= static_cast<int>(m_rawCurves.size()))
            m_rawCurves.push_back(std::make_unique<Curve>(0));
        Curve& curve = *m_rawCurves[static_cast<size_t>(i)];
        // The region's lock is taken inside the profile's lock, so this nests profile first, then
        // region.
        std::lock_guard<std::recursive_mutex> spectra(region->DataMutex());
        // The raw spectra, whatever the region shows.
        for (int c = curve.GetCount(); c < region->GetRawCurveCount(); ++c) {
            const CSurvey::Curve* spectrum = region->GetRawCurve(c);
            curve.Set(spectrum && spectrum->GetCount() > 0 ? spectrum->GetMaximum() - spectrum->GetMinimum() : 0.0f, c);
        }
    }
    return true;
}

// Always rebuilt from scratch. A missing region still gets an empty curve, so curve indices stay
// equal to region indices. Answers false when there are no regions, though the list is still
// cleared.
bool CDepthProfile::BuildProcessedCurves()
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    m_processedCurves.clear();
    for (int i = 0; i < m_nRegions; ++i) {
        auto curve = std::make_unique<Curve>(0);
        if (CAESSurvey* region = GetRegion(i)) {
            std::lock_guard<std::recursive_mutex> spectra(region->DataMutex());
            for (int c = 0; c < region->GetProcessedCurveCount(); ++c) {
                const CSurvey::Curve* spectrum = region->GetProcessedCurve(c);
                curve->Set(spectrum && spectrum->GetCount() > 0 ? spectrum->GetMaximum() - spectrum->GetMinimum() : 0.0f,
                           c);
            }
        }
        m_processedCurves.push_back(std::move(curve));
    }
    return m_nRegions >= 1;
}

// Only a processed profile is smoothed. The range is read before the lock, starting the minimum at
// VALUE_UNSET.
bool CDepthProfile::ApplyDepthProfileSmooth()
{
    if (!m_bProcessed)
        return false;
    float minimum = VALUE_UNSET, maximum = 0.0f;
    GetValueRange(&minimum, &maximum);
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    return SmoothDepthProfileCurves(m_processedCurves, minimum, maximum) != 0;
}

// Rebuilds raw curves, then replays the recorded processing so processed curves follow, then
// redraws. Answers only whether the raw build succeeded.
bool CDepthProfile::RebuildCurves(bool rebuild)
{
    const bool built = BuildRawCurves(rebuild);
    ReplayHistory(true);
    UpdateGraph();
    return built;
}

// ---- Time and depth -----------------------------------------------------------------------------

float CDepthProfile::GetMinutesPerCycle() const
{
    if (m_bComplete) {
        const int steps = m_nCycles - m_nPreSputterCycles - 1;
        if (steps <= 0)
            return 0.0f;
        float minutes = m_fTotalSputterMinutes;
        if (m_bAcquiring && m_nSputterMode == SPUTTER_CONTINUOUS && m_nStopRequest == STOP_NONE)
            minutes += m_fSputterMinutes;
        return minutes / static_cast<float>(steps);
    }
    // Before completion, the estimate is one cycle's scan time for continuous mode, or the set
    // sputter time per interval.
    return m_nSputterMode == SPUTTER_CONTINUOUS ? GetCycleAcquisitionMinutes() : m_fSputterMinutes.load();
}

// The sputter rate times minutes per cycle. CursorText reads the result as angstroms.
float CDepthProfile::GetDepthPerCycle() const { return m_fSputterRate * GetMinutesPerCycle(); }

void CDepthProfile::LoadGunProperties() {}

bool CDepthProfile::EditXAxis() { return false; }

// ---- The run ----------------------------------------------------------------------------------

int CDepthProfile::PrepareRun(CQuillonDoc* notifyTarget, float x, bool setUpHardware, int pointsRemaining)
{
    m_bHardwareRun = setUpHardware;
    m_nPointsRemaining = pointsRemaining;
    const bool newRun = x < 1.0f;
    if (newRun) {
        ResetRawCurves();
        ClearRegionData();
        m_fTotalSputterMinutes = 0.0f;
    }
    m_pNotifyTarget = notifyTarget;
    m_bAcquiring = true;
    m_nCurrentRegion = 0;
    m_nStopRequest = STOP_NONE;
    m_bEmissionTrip = false;
    // The sputter clock is reset only when this point drives the hardware.
    if (setUpHardware)
        m_sputter.SetElapsedMinutes(0.0f);
    if (newRun) {
        m_nCurrentCycle = 0;
        m_bComplete = false;
    } else if (m_nSputterMode == SPUTTER_INTERVAL) {
        // Resumes at the last acquired cycle, so the increment after the next sputter lands on the
        // first added cycle.
        m_nCurrentCycle = m_nCycles - 1;
        m_nCycles += static_cast<int>(x);
    } else {
        m_nCurrentCycle = m_nCycles.load();
        m_fSputterMinutes = x;
        const float cycleMinutes = GetCycleAcquisitionMinutes();
        // Without regions' time no cycles can be added.
        if (cycleMinutes > 0.0f)
            m_nCycles += static_cast<int>(x / cycleMinutes);
    }
    UpdateGraph();
    if (CDepthProfileGraph* graph = GetProfileGraph())
        platform::RunOnUiThread([graph, this] { graph->ResetAxisCycles(m_nCycles); });
    return 1;
}

// Fails when the region is missing or the profile is detached. Succeeds only when AcquireRegion
// answers 1, and callers then end the run with the complete cycles.
bool CDepthProfile::StartCurrentRegion()
{
    CAESSurvey* region = GetRegion(m_nCurrentRegion);
    if (!region || IsDetached())
        return false;
    // Every scan adds a new spectrum: one per cycle.
    return region->AcquireRegion(this, 0.0f) == 1;
}

// Start fails while another sputter runs. The user is told, and false makes callers end the run.
bool CDepthProfile::StartSputter(float minutes)
{
    if (m_sputter.Start(nullptr, minutes))
        return true;
    // Another sputter runs (the timed-sputter window, the automation): the run cannot go
    // on without its sputter, so it ends with what every region holds.
    platform::AppMessageBox(nullptr,
                            QStringLiteral("The depth profile cannot sputter: another sputter is running. The profile "
                                           "ends with the cycles acquired."),
                            platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return false;
}

// The -1 values mark that no run is in progress. Raw curves and region data are discarded, unlike
// EndWithCompleteCycles, which keeps them.
void CDepthProfile::CancelRun()
{
    m_nCurrentRegion = -1;
    m_nCurrentCycle = -1;
    m_fTotalSputterMinutes = 0.0f;
    m_bAcquiring = false;
    m_bComplete = false;
    ResetRawCurves();
    ClearRegionData();
    UpdateGraph();
    SetMessageText(QStringLiteral("Profile Cancelled"));
    SetStatusText(QString());
}

// The instrument is switched off only when this point set up the hardware and no points remain.
void CDepthProfile::CompleteRun()
{
    const bool last = m_bHardwareRun && m_nPointsRemaining == 0;
    if (last)
        InstrumentOff();
    if (m_nSputterMode == SPUTTER_CONTINUOUS) {
        // A continuous profile never shares its run with other points: its sputter ends
        // with it.
        m_sputter.Stop(nullptr);
        m_fTotalSputterMinutes = m_fTotalSputterMinutes + m_sputter.GetElapsedMinutes();
    } else {
        // Interval total is sputtered steps times minutes. For example, 6 cycles with 1
        // pre-sputter cycle at 2 minutes give 4 × 2 = 8 minutes.
        m_fTotalSputterMinutes =
            static_cast<float>(std::max(m_nCycles - m_nPreSputterCycles - 1, 0)) * m_fSputterMinutes;
    }
    // Cleared so the next run's Stop at End bookkeeping starts fresh.
    s_bProfileStopAtEnd = 0;
    OnAcquisitionComplete();
    SendProgress(m_pNotifyTarget, platform::PROGRESS_STEP);
    SetMessageText(QStringLiteral("Profile Complete"));
    SetStatusText(QString());
}

// m_nCurrentCycle here counts the complete cycles, because the interrupted cycle's index equals
// that count. With none, the run is cancelled and 0 is answered. Otherwise, a run interrupted in
// cycle 3 keeps cycles 0 to 2 and completes.
int CDepthProfile::EndWithCompleteCycles()
{
    const int cycles = m_nCurrentCycle;
    if (cycles <= 0) {
        if (m_bHardwareRun)
            InstrumentOff();
        m_sputter.Stop(nullptr);
        s_bProfileStopAtEnd = 0;
        m_nStopRequest = STOP_NOW;
        CancelRun();
        SendProgress(m_pNotifyTarget, platform::PROGRESS_STEP);
        return 0;
    }
    // The interrupted cycle's spectra go; what every region holds stays.
    KeepCycles(cycles);
    m_nCycles = cycles;
    CompleteRun();
    return 1;
}

int CDepthProfile::Sequence(CAcquisition* sender, bool finished)
{
    // One thread at a time: a Stop Now seen by a region's worker and by the sputter's
    // must not cancel twice.
    std::lock_guard<std::recursive_mutex> lock(m_sequenceMutex);
    return SequenceRegions(sender, finished);
}

// Answers 0 when the run is cancelled or ended empty, and 1 otherwise.
int CDepthProfile::SequenceRegions(CAcquisition* sender, bool finished)
{
    if (IsDetached())
        return 0;
    // Any sender other than this profile is a region's report. This profile or a null sender means
    // the sputter ended or a point resumed.
    const bool fromRegion = sender && sender != this;

    // An emission trip ends the run with the cycles complete (message 160 with the
    // completion), or cancels it before any is complete.
    if (finished && fromRegion && sender->m_bEmissionTrip && m_nCurrentRegion >= 0) {
        m_bEmissionTrip = true;
        m_sputter.Stop(nullptr);
        if (m_nCurrentCycle <= 0)
            ShowEmissionTrip();
        return EndWithCompleteCycles();
    }

    // 1. Cancel test.
    if (finished && m_nStopRequest == STOP_NOW) {
        // A current region of -1 means the run was already cancelled.
        if (m_nCurrentRegion == -1)
            return 0;
        const CAESSurvey* current = GetRegion(m_nCurrentRegion);
        // While the current region is still acquiring, the cancel is not done here and the call
        // goes on through the steps below.
        if (!current || !current->m_bAcquiring) {
            if (m_bHardwareRun)
                InstrumentOff();
            s_bProfileStopAtEnd = 0;
            m_sputter.Stop(nullptr);
            CancelRun();
            SendProgress(m_pNotifyTarget, platform::PROGRESS_STEP);
            return 0;
        }
    }

    // 2. Flags.
    const bool own = finished && !fromRegion;
    const bool advance = finished && fromRegion;
    const bool lastRegion = advance && m_nCurrentRegion == m_nRegions - 1;
    const bool continuous = m_nSputterMode == SPUTTER_CONTINUOUS;

    // 3. Continuous time rule: the run ends when less sputter time is left than half the
    // time of one cycle's scans, whatever cycle count was planned.
    bool timeUp = false;
    // For example, cycle scans of 4 minutes give half = 2. With 60 set minutes and 59 elapsed, 1
    // is left, so this cycle becomes the last. Otherwise, reaching the planned last cycle adds
    // one, so a continuous run goes on until time runs out.
    if (continuous && lastRegion && m_nStopRequest != STOP_AT_END) {
        const float half = 0.5f * GetCycleAcquisitionMinutes();
        const float left = m_fSputterMinutes - m_sputter.GetElapsedMinutes();
        if (half > left) {
            timeUp = true;
            m_nCycles = m_nCurrentCycle + 1;
        } else if (m_nCurrentCycle >= m_nCycles - 1) {
            m_nCycles += 1;
        }
    }

    // 4. Stop-at-end bookkeeping.
    if (m_nStopRequest == STOP_AT_END && s_bProfileStopAtEnd == 0) {
        s_nProfileSavedCycles = m_nCycles.load();
        s_bProfileStopAtEnd = 1;
        // A request first seen as a sputter ends lets the cycle after it be acquired.
        m_nCycles = m_nCurrentCycle + 1 + (own ? 1 : 0);
        UpdateGraph();
    } else if (m_nStopRequest == STOP_NONE && s_bProfileStopAtEnd == 1) {
        m_nCycles = s_nProfileSavedCycles.load();
        s_bProfileStopAtEnd = 0;
        UpdateGraph();
    }
    // Decided after the bookkeeping, so that a Stop at End first seen at the last
    // region's end still ends the run after this cycle.
    const bool lastCycle = lastRegion && (timeUp || m_nCurrentCycle >= m_nCycles - 1);

    // 5. The last region of the last cycle.
    if (lastCycle) {
        CompleteRun();
        return 1;
    }

    // 6. A sputter has ended (or StartNextPoint resumes): the next cycle.
    if (own && !continuous) {
        ++m_nCurrentCycle;
        m_nCurrentRegion = 0;
        if (!StartCurrentRegion())
            return EndWithCompleteCycles();
        SendProgress(m_pNotifyTarget, platform::PROGRESS_STEP);
        return 1;
    }

    // 7. The last region of a cycle that is not the last.
    if (lastRegion) {
        // Adds only the new spectra to the curves without rebuilding the existing ones.
        RebuildCurves(false);
        // Past the pre-sputter cycles an interval profile must sputter. It sputters itself only
        // when it drives the hardware and no points remain; otherwise it idles until
        // ContinueNextPoint.
        if (!continuous && m_nCurrentCycle >= m_nPreSputterCycles) {
            if (m_bHardwareRun && m_nPointsRemaining <= 0) {
                SendProgress(m_pNotifyTarget, platform::PROGRESS_SWEEP_DONE);
                if (!StartSputter(m_fSputterMinutes)) {
                    ++m_nCurrentCycle; // this cycle is complete
                    return EndWithCompleteCycles();
                }
                return 1;
            }
            // The document sees the profile idle and runs the other points; it comes
            // back through StartNextPoint.
            m_bAcquiring = false;
            SendProgress(m_pNotifyTarget, platform::PROGRESS_STEP);
            return 1;
        }
        SendProgress(m_pNotifyTarget, platform::PROGRESS_SWEEP_DONE);
        // The continuous sputter starts only once. During earlier pre-sputter cycles the next
        // cycle follows directly.
        if (continuous && m_nCurrentCycle == m_nPreSputterCycles && !m_sputter.IsRunning()) {
            // The continuous sputtering starts after the last unsputtered cycle.
            if (!StartSputter(0.0f)) {
                ++m_nCurrentCycle;
                return EndWithCompleteCycles();
            }
        }
        ++m_nCurrentCycle;
        m_nCurrentRegion = 0;
        if (!StartCurrentRegion())
            return EndWithCompleteCycles();
        return 1;
    }

    // 8. The next region of the same cycle.
    if (advance) {
        // The next region in the same cycle.
        ++m_nCurrentRegion;
        if (!StartCurrentRegion())
            return EndWithCompleteCycles();
        SendProgress(m_pNotifyTarget, platform::PROGRESS_STEP);
        return 1;
    }

    // 9. A stored point, or a continuous sputter's report.
    SendProgress(m_pNotifyTarget, platform::PROGRESS_STEP);
    return 1;
}

int CDepthProfile::SputterProgress(int64_t elapsedSeconds, bool done)
{
    // Stop Now goes through Sequence so its cancel test runs, and 0 is answered.
    if (m_nStopRequest == STOP_NOW) {
        Sequence(this, true);
        SetStatusText(QString());
        return 0;
    }
    if (done) {
        Sequence(this, true);
        SetStatusText(QString());
        return 1;
    }
    // Remaining seconds are the set minutes in seconds minus elapsed. For example, 2 minutes with
    // 45 s elapsed show 75 s.
    SetStatusText(SputterCountdownText(MinutesToSeconds(m_fSputterMinutes) - elapsedSeconds));
    return 1;
}

int CDepthProfile::OnSputterProgress(int64_t, bool) { return 0; }

// Resumes an idle interval profile. It answers 0 for continuous mode, for no cycle in progress
// (-1), or for no regions.
int CDepthProfile::ContinueNextPoint()
{
    if (m_nSputterMode == SPUTTER_CONTINUOUS || m_nCurrentCycle < 0 || m_nRegions < 1)
        return 0;
    // A pending Stop Now leaves the profile idle.
    if (m_nStopRequest != STOP_NOW)
        m_bAcquiring = true;
    if (m_bHardwareRun && m_nCurrentCycle >= m_nPreSputterCycles) {
        // The point that set up the hardware sputters the sample; its next cycle follows
        // the sputter.
        if (!StartSputter(m_fSputterMinutes)) {
            // Taken because ending the run changes state the workers' Sequence calls also change.
            std::lock_guard<std::recursive_mutex> lock(m_sequenceMutex);
            ++m_nCurrentCycle;
            return EndWithCompleteCycles();
        }
        SendProgress(m_pNotifyTarget, platform::PROGRESS_STEP);
        return 1;
    }
    // Takes Sequence's own-report path, starting the next cycle.
    Sequence(this, true);
    return 1;
}

int CDepthProfile::FinishRun()
{
    // Stop Now cancels and answers 0, discarding data.
    if (m_nStopRequest == STOP_NOW) {
        if (m_bHardwareRun)
            InstrumentOff();
        CancelRun();
        return 0;
    }
    if (m_bHardwareRun)
        InstrumentOff();
    // The current cycle counts as done, so cycles becomes its index plus one.
    if (m_nCurrentCycle != -1)
        m_nCycles = m_nCurrentCycle + 1;
    if (m_nSputterMode == SPUTTER_CONTINUOUS)
        m_fTotalSputterMinutes = m_fTotalSputterMinutes + m_sputter.GetElapsedMinutes();
    else
        m_fTotalSputterMinutes =
            static_cast<float>(std::max(m_nCycles - m_nPreSputterCycles - 1, 0)) * m_fSputterMinutes;
    OnAcquisitionComplete();
    SetMessageText(QStringLiteral("Profile Complete"));
    SetStatusText(QString());
    return 1;
}

void CDepthProfile::OnAcquisitionComplete()
{
    CompleteProfileRun();
    m_bAcquiring = false;
}

// Marks the run ended with -1 and rebuilds every curve from the regions.
void CDepthProfile::CompleteProfileRun()
{
    CompleteRunState(true);
    LoadGunProperties();
    m_nCurrentRegion = -1;
    m_nCurrentCycle = -1;
    RebuildCurves(true);
}

// ---- Operations handed to the named region --------------------------------------------------

float CDepthProfile::TrackCursor(platform::CDC* pDC, platform::CPoint point, const platform::CRect& zoom, int* index,
                                 const QString& region, int curve)
{
    // A named region gets the call. For an unknown name, the index is -1 and 0 is returned.
    if (!region.isEmpty()) {
        CAESSurvey* survey = FindRegion(region);
        if (!survey) {
            if (index)
                *index = -1;
            return 0.0f;
        }
        return survey->TrackCursor(pDC, point, zoom, index, region, curve);
    }
    if (index)
        *index = -1;
    CDepthProfileGraph* graph = GetProfileGraph();
    int cycle = 0;
    if (!graph || !graph->PositionToCycleZoomed(&point, &cycle, &zoom))
        return 0.0f;
    // The cycle is measured from the first sputtered cycle, so pre-sputter cycles are negative.
    // The same value is returned and passed to the cursor.
    const int n = cycle - m_nPreSputterCycles;
    SetStatusText(CursorText(cycle, GetViewOptions().m_bProfileDepthAngstroms));
    graph->BeginCursor(pDC, point.x, n);
    return static_cast<float>(n);
}

int CDepthProfile::EndTrackCursor(platform::CDC* pDC, const QString& region, int curve)
{
    if (region.isEmpty()) {
        CDepthProfileGraph* graph = GetProfileGraph();
        return graph ? graph->EndCursor(pDC) : 0;
    }
    CAESSurvey* survey = FindRegion(region);
    // Answers 0 when neither the graph nor the named region exists.
    return survey ? survey->EndTrackCursor(pDC, region, curve) : 0;
}

// Region data changed, so every curve is rebuilt rather than extended.
void CDepthProfile::OnRegionDataEdited() { RebuildCurves(true); }

void CDepthProfile::SetViewProcessed(bool viewProcessed)
{
    CAcquisition::SetViewProcessed(viewProcessed);
    // Each region follows the profile's raw or processed view.
    for (int i = 0; i < m_nRegions; ++i) {
        if (CAESSurvey* region = GetRegion(i))
            region->SetViewProcessed(viewProcessed);
    }
}

// ---- Processing -------------------------------------------------------------------------------

bool CDepthProfile::ApplyProcessing(const QString& command, bool redraw)
{
    auto has = [&](const char* word) { return command.contains(QLatin1String(word)); };
    // An unrecognised command is refused without being recorded. "DepthProfileSmooth" also
    // contains "Smooth".
    if (!has("Differentiate") && !has("Smooth") && !has("DepthProfileSmooth") && !has("ConvertToCounts") &&
        !has("Shift") && !has("Scale"))
        return false;
    // "Shift %g %s" or "Shift %g %s:%d": the region named after the blank that follows
    // the shift, without the cycle.
    const bool shift = has("Shift");
    const bool profileSmooth = has("DepthProfileSmooth");
    QString target;
    if (shift) {
        target = ShiftTarget(command);
        const qsizetype colon = target.indexOf(QLatin1Char(':'));
        // For example, a target of "Cu:3" becomes "Cu".
        if (colon >= 0)
            target.truncate(colon);
    }
    // A shift goes only to the named region. A depth-profile smoothing goes to no region and is
    // applied to the profile's curves below. Any other command goes to every region.
    HandToRegions(command, redraw, [&](const CAESSurvey& region) {
        return (!shift && !profileSmooth) || (shift && region.m_strName == target);
    });
    RecordProcessing(command);
    if (profileSmooth)
        ApplyDepthProfileSmooth();
    if (redraw)
        UpdateGraph();
    return true;
}

void CDepthProfile::RebuildProcessedValues() { BuildProcessedCurves(); }

void CDepthProfile::DeleteProcessedValues() { DeleteProcessedCurves(); }

void CDepthProfile::DeleteAllValues()
{
    DeleteRawCurves();
    DeleteProcessedCurves();
}

bool CDepthProfile::CanApplyProcessing(const QString& command)
{
    auto has = [&](const char* word) { return command.contains(QLatin1String(word)); };
    // A concentration needs a complete, idle profile with no conversion to counts.
    if (has("AtomicConcentration") && !(m_bComplete && !HasConvertToCounts() && !m_bAcquiring))
        return false;
    // Every command except one already refused needs a complete profile.
    if (!m_bComplete)
        return false;
    if (m_bAcquiring && has("DepthProfileSmooth"))
        return false;
    // Conversion to counts is allowed only once.
    if (HasConvertToCounts() && has("ConvertToCounts"))
        return false;
    // Nothing follows a concentration or a depth-profile smoothing.
    if (HasAtomicConcentration() || HasDepthProfileSmooth())
        return false;
    // Differentiation is always refused here.
    return !has("Differentiate");
}

int CDepthProfile::RevertProcessing(bool redraw) { return RevertRegionProcessing(redraw); }

int CDepthProfile::ShiftData(const QString& region, int curve, float* shift, bool* recordAsProcessing)
{
    return ShiftRegion(
        region, region, curve, shift, recordAsProcessing,
        [&](float amount) {
            const QByteArray name = region.toLatin1();
            // For example, amount 0.5 on region "Cu", cycle 3 records "Shift 0.5 Cu:3". The
            // kAllCycles value records "Shift 0.5 Cu".
            RecordProcessing(curve == kAllCycles
                                 ? platform::QFormatC("Shift %g %s", double(amount), name.constData())
                                 : platform::QFormatC("Shift %g %s:%d", double(amount), name.constData(), curve));
            if (HasDepthProfileSmooth())
                ApplyDepthProfileSmooth();
            UpdateGraph();
        },
        [this] { RebuildCurves(true); });
}

// ---- Cursor read-out --------------------------------------------------------------------------

QString CDepthProfile::CursorText(int cycle, bool angstroms) const
{
    // Cycles before the first sputter show only their negative number.
    const int n = cycle - m_nPreSputterCycles;
    if (n < 0)
        return platform::QFormatC("Cycle: %d", n);
    const double minutes = double(GetMinutesPerCycle()) * n;
    // Times up to 2 minutes show in seconds, longer ones in minutes.
    const QString time = minutes <= 2.0 ? platform::QFormatC("%.0f s", minutes * 60.0)
                                        : platform::QFormatC("%.2f m", minutes);
    // For example, 3 minutes per cycle at a rate of 50 with n = 4 give depth 600, shown as 600 Å
    // or 60 nm. Above 10000 it shows in uM.
    const double depth = double(GetDepthPerCycle()) * n; // angstroms
    QString depthText;
    if (angstroms)
        depthText = depth <= 10000.0 ? platform::QFormatC("%.0f ", depth) + QChar(0x00C5)
                                     : platform::QFormatC("%.3f uM", depth / 10000.0);
    else
        depthText = depth <= 10000.0 ? platform::QFormatC("%.0f nm", depth / 10.0)
                                     : platform::QFormatC("%.2f uM", depth / 10000.0);
    return QStringLiteral("Cycle: %1   Time: %2   Depth:   %3").arg(n).arg(time, depthText);
}

// ---- Archive ----------------------------------------------------------------------------------

void CDepthProfile::Serialize(CArchive& ar)
{
    CAcquisition::Serialize(ar);
    if (ar.IsStoring()) {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        // Store order: version, mode, cycles, pre-sputter, regions, total, minutes, rate, a
        // reserved 0, processed flag, then raw and processed curve arrays.
        ar << kDepthProfileVersion << int32_t(m_nSputterMode) << int32_t(m_nCycles) << int32_t(m_nPreSputterCycles)
           << int32_t(m_nRegions) << m_fTotalSputterMinutes.load() << m_fSputterMinutes.load()
           << m_fSputterRate.load() << int32_t(0) << int32_t(m_bProcessed ? 1 : 0);
        WriteCurveArray(ar, m_rawCurves);
        WriteCurveArray(ar, m_processedCurves);
        return;
    }
    int32_t version = 0, mode = 0, cycles = 0, preSputter = 0, regions = 0, processed = 0;
    float total = 0.0f, minutes = 0.0f, rate = 0.0f;
    ar >> version >> mode >> cycles >> preSputter >> regions >> total >> minutes >> rate;
    // An archive of version 0 has no reserved field, so the field is read only from version 1 on.
    if (version >= 1) {
        int32_t reserved = 0;
        ar >> reserved;
    }
    ar >> processed;
    // The regions in use are checked against the region list when that is read.
    CheckStoredCount(regions, 0, INT32_MAX, "depth-profile region count");
    CheckStoredCount(cycles, 0, MOST_STORED_CYCLES, "depth-profile cycle count");
    CheckStoredCount(preSputter, 0, MOST_STORED_CYCLES, "depth-profile pre-sputter cycle count");
    CurveList raw = ReadCurveArray(ar);
    CurveList processedCurves = ReadCurveArray(ar);
    // Members change only after everything is read, under the data lock.
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    m_nSputterMode = mode;
    m_nCycles = cycles;
    m_nPreSputterCycles = preSputter;
    m_nRegions = regions;
    m_fTotalSputterMinutes = total;
    m_fSputterMinutes = minutes;
    m_fSputterRate = rate;
    m_bProcessed = processed != 0;
    m_rawCurves = std::move(raw);
    m_processedCurves = std::move(processedCurves);
    // A loaded profile is not in a run.
    m_nCurrentRegion = -1;
    m_nCurrentCycle = -1;
}
