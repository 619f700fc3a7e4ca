// The AES survey: parameters and their settings, the run start and the sweep loop on the
// controller, completion, range edits, element markers, concentrations, the info text,
// time estimates and the archive block.
#include "acquisition/AESSurvey.h"

#include "platform/WaitCursor.h"

#include "acquisition/AcquisitionInstrument.h"
#include "acquisition/AcquisitionOptions.h"
#include "acquisition/CurveArray.h"
#include "acquisition/CurveProcessing.h"
#include "acquisition/ElementLines.h"
#include "acquisition/SettingsDialogs.h"
#include "graph/Graph.h"
#include "graph/GraphTypes.h"
#include "graph/ViewOptions.h"
#include "instrument/SystemControl.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/UiBridge.h"
#include "settings/SettingsTree.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

using platform::CArchive;
using platform::CDC;
using platform::CPoint;
using platform::CRect;

namespace {

// Written on every store. A read accepts 0, 1 or 2.
constexpr int32_t kAESSurveyVersion = 2;
// Message ids passed to AppMessageBoxFormat together with the marker label.
constexpr unsigned IDS_ELEMENT_NOT_IN_TABLE = 115;
constexpr unsigned IDS_SENSITIVITY_FACTOR_MISSING = 119;
constexpr unsigned IDS_ELEMENT_WINDOW_OUTSIDE = 62501;

// The defaults of a new survey.
constexpr float kDefaultStart = 30.0f;
constexpr float kDefaultEnd = 1030.0f;
constexpr float kDefaultEvPerStep = 1.0f;
constexpr float kDefaultTimePerStep = 50.0f;
constexpr int kDefaultSweeps = 10;

// The whole sweeps of points points at msPerStep that fill minutes, rounded; 1 without
// points.
int SweepsFilling(float minutes, int points, float msPerStep)
{
    // For example, 5 minutes over 1001 points at 50 ms gives 300000 / 50050 = 5.99, plus 0.5,
    // which truncates to 6 sweeps.
    if (points == 0)
        return 1;
    return static_cast<int>(minutes * 60000.0f / (static_cast<float>(points) * msPerStep) + 0.5f);
}

// The distance from to to, rounded to whole steps, times the step, truncated to whole eV.
// The rounding comes before the step is applied, so an unchanged end stays where it is.
float StepsToward(float from, float to, float step)
{
    // For example, from 100 toward 107 with step 2 gives 7/2 + 0.5 = 4 steps, so 108; from 107
    // toward 100 gives 107 - 8 = 99.
    return from > to ? from - std::trunc(std::floor((from - to) / step + 0.5f) * step)
                     : from + std::trunc(std::floor((to - from) / step + 0.5f) * step);
}

} // namespace

// ---- Construction -------------------------------------------------------------------------

CAESSurvey::CAESSurvey() { Construct(); }

CAESSurvey::CAESSurvey(float start, float end, float evPerStep, float msPerStep, int sweeps)
    : m_fStartEnergy(start), m_fEndEnergy(end), m_fEvPerStep(evPerStep), m_fTimePerStep(msPerStep)
{
    // The requested count starts equal to the sweeps to run.
    m_nSweeps = sweeps;
    m_nRequestedSweeps = sweeps;
    Construct();
}

void CAESSurvey::Construct()
{
    // Points are counted before the graph is bound to this survey, so the graph sees the count.
    ComputePoints();
    m_pGraph = std::make_unique<CAESSurveyGraph>();
    m_pGraph->SetSurvey(this);
}

// Workers stop before any member they use is destroyed.
CAESSurvey::~CAESSurvey() { StopWorkers(); }

std::unique_ptr<CAcquisition> CAESSurvey::CloneSetup() const
{
    // Copies m_nSweeps, which after a continue includes the added sweeps.
    // CAESMultiplex::CloneSetup resets each copy to its sweeps per cycle.
    return std::make_unique<CAESSurvey>(m_fStartEnergy, m_fEndEnergy, m_fEvPerStep, m_fTimePerStep, m_nSweeps);
}

// ---- Parameters ---------------------------------------------------------------------------

int CAESSurvey::ComputePoints(float start, float end, float evPerStep)
{
    return SweepPointCount(start, end, evPerStep);
}

void CAESSurvey::ComputePoints() { m_nPoints = ComputePoints(m_fStartEnergy, m_fEndEnergy, m_fEvPerStep); }

int CAESSurvey::SetParameters(float start, float end, float evPerStep, float msPerStep, int sweeps)
{
    // While locked, nothing changes and 0 is returned.
    if (ParametersLocked())
        return 0;
    m_fStartEnergy = start;
    m_fEndEnergy = end;
    m_fEvPerStep = evPerStep;
    m_fTimePerStep = msPerStep;
    m_nSweeps = sweeps;
    ComputePoints();
    UpdateGraph();
    return 1;
}

int CAESSurvey::CopyParameters(const CAESSurvey& other)
{
    return SetParameters(other.m_fStartEnergy, other.m_fEndEnergy, other.m_fEvPerStep, other.m_fTimePerStep,
                         other.m_nSweeps);
}

int CAESSurvey::SetStartEnergy(float start)
{
    if (ParametersLocked())
        return 0;
    // Only the limit and the graph change here. m_nPoints stays as it was, whereas SetParameters
    // recounts it.
    m_fStartEnergy = start;
    UpdateGraph();
    return 1;
}

int CAESSurvey::SetEndEnergy(float end)
{
    if (ParametersLocked())
        return 0;
    m_fEndEnergy = end;
    UpdateGraph();
    return 1;
}

bool CAESSurvey::LoadParameters(SettingsSection section, const QString& prefix)
{
    if (ParametersLocked())
        return false;
    CSettingsTree& tree = GetSettingsTree();
    // The tree is reloaded before reading, so values saved elsewhere are seen.
    tree.LoadSettings();
    auto key = [&](const char* name) { return prefix + QLatin1String(name); };
    // Values outside the settings dialog's ranges are not taken.
    const float start = tree.GetSetting(section, key("aes_survey_lower_limit"), kDefaultStart);
    const float end = tree.GetSetting(section, key("aes_survey_upper_limit"), kDefaultEnd);
    // When a key is missing, step, dwell and sweeps fall back to the survey's current values,
    // while the limits fall back to 30 and 1030 eV.
    const float evPerStep = tree.GetSetting(section, key("aes_survey_ev_per_step"), m_fEvPerStep);
    const float msPerStep = tree.GetSetting(section, key("aes_survey_time_per_step"), m_fTimePerStep);
    const int sweeps = tree.GetSetting(section, key("aes_survey_number_of_sweeps"), m_nSweeps.load());
    m_fStartEnergy = WithinRange(start, LOWEST_ANALYZER_ENERGY, HIGHEST_ANALYZER_ENERGY - 1.0f, kDefaultStart, kDefaultStart);
    m_fEndEnergy = WithinRange(end, 1.0f, HIGHEST_ANALYZER_ENERGY, kDefaultEnd, kDefaultEnd);
    m_fEvPerStep = WithinRange(evPerStep, FINEST_ANALYZER_STEP, 100.0f, m_fEvPerStep, kDefaultEvPerStep);
    m_fTimePerStep = WithinRange(msPerStep, 0.1f, 655.3f, m_fTimePerStep, kDefaultTimePerStep);
    m_nSweeps = WithinRange(sweeps, 1, 1000, m_nSweeps.load(), kDefaultSweeps);
    // Points are recounted from the accepted values before the graph is rebound.
    ComputePoints();
    UpdateGraph();
    return true;
}

void CAESSurvey::SaveParameters(SettingsSection section, const QString& prefix)
{
    // Unlike LoadParameters, this is not blocked while the parameters are locked.
    CSettingsTree& tree = GetSettingsTree();
    auto key = [&](const char* name) { return prefix + QLatin1String(name); };
    tree.SetSetting(section, key("aes_survey_lower_limit"), m_fStartEnergy);
    tree.SetSetting(section, key("aes_survey_upper_limit"), m_fEndEnergy);
    tree.SetSetting(section, key("aes_survey_ev_per_step"), m_fEvPerStep);
    tree.SetSetting(section, key("aes_survey_time_per_step"), m_fTimePerStep);
    tree.SetSetting(section, key("aes_survey_number_of_sweeps"), m_nSweeps.load());
    tree.SaveSettings();
}

// The empty prefix selects the plain keys. Other sections pass a prefix to reuse the same names.
bool CAESSurvey::LoadDefaults() { return LoadParameters(SECTION_ACQUISITION_AES_SURVEYS, QString()); }

void CAESSurvey::SaveDefaults() { SaveParameters(SECTION_ACQUISITION_AES_SURVEYS, QString()); }

int CAESSurvey::EditSettings()
{
    // While acquiring, no dialog is shown and the result is cancel.
    if (m_bAcquiring)
        return SETTINGS_RESULT_CANCEL;
    const int result = SettingsDialogs().EditSurveySettings(*this);
    // Only a changed result is saved, which makes the new values the defaults for later surveys.
    if (SettingsChanged(result)) {
        SaveDefaults();
        UpdateGraph();
    }
    return result;
}

int CAESSurvey::EnergyToIndex(float energy) const { return StepsOf(energy - m_fStartEnergy, m_fEvPerStep); }

float CAESSurvey::IndexToEnergy(int index) const
{
    // Computed in double. For example, start 30 and step 0.1 at index 9000 give 930.
    return static_cast<float>(m_fStartEnergy + static_cast<double>(index) * static_cast<double>(m_fEvPerStep));
}

float CAESSurvey::GetAcquisitionMinutes() const
{
    const CSystemControl* control = AcquisitionControl();
    const double sweepDelay = control ? control->m_dSweepDelay.load() : 0.0;
    const int sweeps = m_nSweeps;
    // In floating point: the points times the sweeps of a long run pass the int range.
    const float ms = (static_cast<float>(sweeps) - 1.0f) * 300.0f
                     + m_fTimePerStep * static_cast<float>(m_nPoints) * static_cast<float>(sweeps);
    // Sweep delay is added once. For example, 10 sweeps of 1001 points at 50 ms give 9 × 300 +
    // 500500 = 503200 ms, about 8.39 minutes before the delay.
    return static_cast<float>(static_cast<double>(ms) + sweepDelay) / 60000.0f;
}

int CAESSurvey::SweepsForMinutes(float minutes) const { return SweepsFilling(minutes, m_nPoints, m_fTimePerStep); }

int EstimateSurveySweeps(float start, float end, float evPerStep, float msPerStep, float minutes)
{
    return SweepsFilling(minutes, CAESSurvey::ComputePoints(start, end, evPerStep), msPerStep);
}

float EstimateSurveyMinutes(float start, float end, float evPerStep, float msPerStep, int sweeps)
{
    const int points = CAESSurvey::ComputePoints(start, end, evPerStep);
    // Unlike GetAcquisitionMinutes, this leaves out the per-sweep term and the sweep delay. For
    // example, 10 × 1001 × 50 ms is about 8.34 minutes.
    return static_cast<float>(sweeps) * static_cast<float>(points) * msPerStep / 60000.0f;
}

// ---- The run ------------------------------------------------------------------------------

int CAESSurvey::Start(CQuillonDoc* notifyTarget, float additional, bool, int)
{
    CSystemControl* control = AcquisitionControl();
    // Refused with no controller, during a run, or when HasPointsToRun returns false.
    if (!control || m_bAcquiring || !HasPointsToRun())
        return 0;
    // PrepareRun can still refuse, and then the worker is never started.
    if (!PrepareRun(notifyTarget, additional))
        return 0;
    // Only a new run rebinds the graph here; a continue keeps it as it is.
    if (additional == 0.0f)
        UpdateGraph();
    // Gun properties are copied into this run before the worker starts.
    SystemGunProperties().RefreshAndCopyTo(*control, m_gunProperties);
    // Returns 1 once the worker is started, not when its sweeps end. RunSweeps performs the
    // sweeps.
    StartWorker();
    return 1;
}

const QString& CAESSurvey::PointText(float energy, int sweep)
{
    // The returned reference points into the member m_pointText, so it outlives this call.
    QString& text = m_pointText.Next();
    platform::QAppendFormatC(text, "CMA: %0.0fV      Acquiring...  ", double(m_fMultiplierVoltage.load()));
    if (!m_strName.isEmpty()) {
        text += m_strName;
        text += QLatin1String(",  ");
    }
    platform::QAppendFormatC(text, "%.2f eV,  swp. %d/%d", double(energy), sweep, m_nSweeps.load());
    return text;
}

int SurveyThreadProc(CSurvey* survey)
{
    auto* aes = dynamic_cast<CAESSurvey*>(survey);
    // -1 for a survey that is not a CAESSurvey.
    return aes ? aes->RunSweeps() : -1;
}

int CAESSurvey::RunSweeps()
{
    CSystemControl* control = AcquisitionControl();
    int first = 1;
    const int additional = m_nAdditionalSweeps;
    // A continue numbers its sweeps on from the earlier run. For example, 10 done plus 5 added
    // gives first 11 and m_nSweeps 15.
    if (additional > 0) {
        first = m_nSweeps + 1;
        m_nSweeps += additional;
    }
    int last = 0;
    // Only a survey without a parent drives gun, multiplier and analyzer itself. With a parent
    // these steps and the matching shutdown are skipped.
    const bool interactive = m_pParent == nullptr;
    if (interactive && control) {
        platform::CWaitCursor waitCursor;
        ShowMessage(QStringLiteral("Initializing Electron Gun..."));
        control->UnblankForAcquisition();
        if (control->m_bUse7406 && !IsDetached()) {
            ShowMessage(QStringLiteral("Reading Target Current..."));
            ReadTargetCurrent();
        }
        ShowMessage(QStringLiteral("Ramping Multiplier..."));
        // A survey without a multiplier voltage (an imported one) searches for one, as
        // a new run does; a continue keeps the voltage of its earlier run.
        float volts = m_fMultiplierVoltage;
        if (first == 1 || volts == 0.0f) {
            // The search is given the end energy and the survey's setpoint percent.
            if (!IsDetached())
                control->FindMultiplierVoltage(volts, m_fEndEnergy, control->m_dMultiplierSetpointPercentSurvey);
            m_fMultiplierVoltage = volts;
        } else if (!IsDetached()) {
            control->StartMultiplier(volts, true);
        }
        control->AnalyzerOn();
        if (m_pNotifyTarget && !IsDetached())
            SendProgress(m_pNotifyTarget, platform::PROGRESS_STARTED);
        ShowMessage(QString());
    }

    const int points = m_nPoints;
    const float start = m_fStartEnergy;
    const float step = m_fEvPerStep;
    // Without a controller the body never runs, and only the end record with sweep 0 is stored.
    for (int sweep = first; control && sweep <= m_nSweeps; ++sweep) {
        bool over = false;
        // Emission is read once per sweep, before its points. For example, a trip before sweep 4
        // of a new run leaves last at 3.
        control->ReadEmissionCurrent(over, CSystemControl::EMISSION_READ_ACQUISITION);
        m_bEmissionTrip = over;
        if (over) {
            // A continue tripped before its first new sweep keeps the sweeps it had.
            if (sweep == first && first > 1)
                last = first - 1;
            break;
        }
        bool stopNow = false;
        for (int i = 0; i < points && !stopNow; ++i) {
            // Each energy is derived from its index rather than by adding steps, so rounding
            // errors do not accumulate along the sweep.
            const float energy = static_cast<float>(i) * step + start;
            ShowMessage(PointText(energy, sweep));
            control->SetAnalyzerEnergy(energy);
            int32_t rate = 0;
            // A failed count stores 0, and a negative rate is clamped to 0.
            if (!control->CountForDwell(rate, m_fTimePerStep))
                rate = 0;
            StorePoint(static_cast<uint32_t>(std::max(rate, 0)), i, sweep, false);
            // STOP_NOW ends the sweep at the current point.
            stopNow = m_nStopRequest == STOP_NOW;
        }
        if (stopNow) {
            // A sweep cut off partway leaves last at 0.
            last = 0;
            break;
        }
        last = sweep;
        // Any other stop request lets the current sweep finish and then ends the loop.
        if (m_nStopRequest != STOP_NONE)
            break;
    }
    // The shutdown mirrors the setup and runs under the same condition.
    if (interactive && control) {
        control->AnalyzerOff();
        control->MultiplierOff();
        control->ReblankAfterAcquisition();
    }
    // The final call carries the done flag and the number of the last complete sweep.
    StorePoint(0, 0, last, true);
    return 0;
}

void CAESSurvey::OnAcquisitionComplete()
{
    // The argument is true only for a survey without a parent, which is also the only case that
    // gets the automatic differentiate and smooth.
    CompleteRunState(!m_pParent);
    ReplayHistory(true);
    if (AcquisitionOptions().GetAutoDiffSmoothSurveys() && !IsDifferentiated() && !m_pParent)
        ApplyAutoDiffSmooth();
    // Acquiring is cleared last, after the replay and any automatic processing. CAESMultiplex
    // leaves this flag to its run.
    m_bAcquiring = false;
}

void CAESSurvey::SetTargetCurrent(double amperes)
{
    CSurvey::SetTargetCurrent(amperes);
    RecordTargetCurrent(amperes, m_gunProperties);
}

// ---- Graph --------------------------------------------------------------------------------

CGraph* CAESSurvey::GetGraph(const QString&) { return m_pGraph.get(); }

void CAESSurvey::UpdateGraph()
{
    // The graph is rebound on the UI thread.
    if (m_pGraph)
        platform::RunOnUiThread([this] { m_pGraph->SetSurvey(this); });
}

void CAESSurvey::ApplyViewSettings()
{
    UpdateGraph();
    platform::RunOnUiThread([this] { m_pGraph->ApplyViewSettings(); });
}

float CAESSurvey::TrackCursor(CDC* pDC, CPoint point, const CRect& zoom, int* index, const QString&, int curve)
{
    *index = -1;
    int at = 0;
    if (!m_pGraph->PositionToPointZoomed(&point, &at, &zoom))
        return 0.0f;
    const float energy = IndexToEnergy(at);
    // ALL_CURVES reads curve 0.
    const int shown = curve == CSurveyGraph::ALL_CURVES ? 0 : curve;
    float value = 0.0f;
    bool inside = false;
    {
        // The lock is held only while reading the value; the status text and the drawing happen
        // outside it.
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        if (const Curve* data = GetCurve(shown); data && at < data->GetCount()) {
            value = data->GetAt(at);
            inside = true;
        }
    }
    if (inside) {
        SetStatusText(platform::QFormatC("%0.2f eV   %g", double(energy), double(value)));
        CPoint position;
        if (m_pGraph->PointToPositionZoomed(at, &position, &zoom, shown)) {
            m_pGraph->BeginCursor(pDC, position.x, at);
            *index = at;
        }
    }
    // The energy is returned even when the curve has no value at that index.
    return energy;
}

int CAESSurvey::EndTrackCursor(CDC* pDC, const QString&, int)
{
    SetStatusText(QString());
    return m_pGraph->EndCursor(pDC);
}

int CAESSurvey::SetEndpoints(CDC*, CPoint first, CPoint second, const CRect& zoom, const QString& region)
{
    int i1 = 0, i2 = 0;
    // Returns 2 with no region name or when either position is off the graph, and 1 once the
    // marker is stored.
    if (region.isEmpty() || !m_pGraph->PositionToPointZoomed(&first, &i1, &zoom)
        || !m_pGraph->PositionToPointZoomed(&second, &i2, &zoom))
        return 2;
    // A name starting with "Ar" makes an inactive marker, which ComputeAtomicConcentration leaves
    // out.
    const bool active = !region.startsWith(QLatin1String("Ar"));
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    // Any marker with the same name is replaced.
    m_markerList.Remove(region);
    m_markerList.Add(std::make_unique<CMarker>(region, IndexToEnergy(i1), 0.0f, IndexToEnergy(i2), 0.0f, active));
    return 1;
}

bool CAESSurvey::CanEditSelection(bool regionLevel, const QString& region)
{
    // An empty region name needs regionLevel false, while a named region needs it true. In both
    // cases the survey must be complete or acquiring.
    const bool level = region.isEmpty() ? !regionLevel : regionLevel;
    return level && (m_bComplete || m_bAcquiring);
}

// ---- Range edits --------------------------------------------------------------------------

void CAESSurvey::CropRange(float start, float end)
{
    // The worker stores by index: the range stays while it runs.
    if (m_bAcquiring)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        if (!m_rawCurves.empty()) {
            const float s = m_fStartEnergy;
            const float e = m_fEndEnergy;
            const float d = m_fEvPerStep;
            // For example, 30..1030 eV at 1 eV with 1001 points cropped to 100..500 gives first 70
            // and last 1000 - 530 = 470.
            const float newStart = StepsToward(s, start, d);
            const float newEnd = StepsToward(e, end, d);
            const int first = static_cast<int>(std::lround((newStart - s) / d));
            const int last = (m_nPoints - 1) + static_cast<int>(std::lround((newEnd - e) / d));
            for (const auto& curve : m_rawCurves)
                ResampleCurve(*curve, first, last, false);
            for (const auto& curve : m_processedCurves)
                ResampleCurve(*curve, first, last, false);
            m_fStartEnergy = newStart;
            m_fEndEnergy = newEnd;
            ComputePoints();
            // Every point of the cropped range counts as stored.
            m_nLastStored = m_nPoints - 1;
        } else {
            // Without data the limits are taken as given, with no step rounding.
            m_fStartEnergy = start;
            m_fEndEnergy = end;
        }
    }
    UpdateGraph();
}

void CAESSurvey::ShiftEnergyRange(float shift)
{
    // Both ends move by the same amount; the points and data stay as they are.
    m_fStartEnergy += shift;
    m_fEndEnergy += shift;
    UpdateGraph();
}

// ---- Processing ---------------------------------------------------------------------------

bool CAESSurvey::ApplyProcessing(const QString& command, bool redraw)
{
    // Only AtomicConcentration is handled here, and the history records it only on success.
    if (!command.contains(QLatin1String("AtomicConcentration")))
        return CSurvey::ApplyProcessing(command, redraw);
    if (!ComputeAtomicConcentration())
        return false;
    UpdateGraph();
    AppendHistory(command);
    return true;
}

bool CAESSurvey::CanApplyProcessing(const QString& command)
{
    // Data stored as differentiated counts as differentiated.
    const bool differentiated = IsDifferentiated() || m_bStoredDifferentiated;
    if (command.contains(QLatin1String("Differentiate")))
        return !HasAtomicConcentration() && !differentiated;
    // AtomicConcentration needs differentiated data and at least one marker.
    if (command.contains(QLatin1String("AtomicConcentration")) && (!differentiated || m_markerList.IsEmpty()))
        return false;
    return CSurvey::CanApplyProcessing(command);
}

// ---- Markers and concentrations -----------------------------------------------------------

int CAESSurvey::AddElementMarkers(const QString& element, float energy)
{
    // The named marker is always added and active. Lines found through the table are added
    // inactive.
    AddMarker(element, energy, true);
    if (!AcquisitionOptions().GetMarkAllElements())
        return 1;
    const std::unique_ptr<IElementLines> table = OpenElementLines();
    if (table->IsEmpty())
        return 1;
    const bool differentiated = IsDifferentiated();
    for (const ElementLine& line : table->FindByBaseName(element)) {
        // The element's own entry is skipped, since its marker is already in place.
        if (line.name == element)
            continue;
        // Differentiated data use each line's differentiated peak energy.
        const float lineEnergy = differentiated ? line.diffPeak : line.peak;
        // Lines exactly at either limit are not marked.
        if (lineEnergy > m_fStartEnergy && lineEnergy < m_fEndEnergy)
            AddMarker(line.name, lineEnergy, false);
    }
    return 1;
}

bool CAESSurvey::PeakToPeak(const Curve& curve, float lower, float upper, float* value) const
{
    // Also false when either bound is NaN.
    if (!(lower <= upper))
        return false;
    // The values at lower, lower + 1, ... eV, each at its truncated index.
    auto at = [&](float energy, float* v) {
        const int k = EnergyToIndex(energy);
        if (k < 0 || k >= curve.GetCount())
            return false;
        *v = curve.GetAt(k);
        return true;
    };
    // For example, values 2, 5, 1, -3, 0 at 100..104 eV give a minimum of -3 at 103, a maximum of
    // 5 within 100..103, and a span of 8.
    float minimum = VALUE_UNSET;
    float minimumEnergy = lower;
    for (float energy = lower; energy <= upper; energy += 1.0f) {
        float v = 0.0f;
        if (!at(energy, &v))
            return false;
        if (v < minimum) {
            minimum = v;
            minimumEnergy = energy;
        }
    }
    // The maximum starts at 0, so it is never below 0.
    float maximum = 0.0f;
    for (float energy = lower; energy <= minimumEnergy; energy += 1.0f) {
        float v = 0.0f;
        if (!at(energy, &v))
            return false;
        if (v > maximum)
            maximum = v;
    }
    *value = std::fabs(maximum - minimum);
    return true;
}

// The table is opened on each call.
bool CAESSurvey::ComputeAtomicConcentration() { return ComputeAtomicConcentration(*OpenElementLines()); }

bool CAESSurvey::ComputeAtomicConcentration(const IElementLines& table)
{
    // Needs markers, a loaded table and differentiated data.
    if (m_markerList.IsEmpty() || table.IsEmpty() || !(IsDifferentiated() || m_bStoredDifferentiated))
        return false;
    // The work curve and the active markers, taken under the lock; the messages below go
    // out without it.
    Curve work(0);
    std::vector<QString> labels;
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        const Curve* shown = GetCurve(0);
        if (!shown)
            return false;
        // Copied so that the peak-to-peak values are computed without holding the lock.
        work = *shown;
        for (const auto& marker : m_markerList) {
            if (marker->m_bActive)
                labels.push_back(marker->m_label);
        }
    }
    std::vector<float> values;
    float sum = 0.0f;
    for (const QString& label : labels) {
        const ElementLine* line = table.FindByName(label);
        // The first missing label ends with its message, and no marker changes.
        if (!line) {
            platform::AppMessageBoxFormat(nullptr, IDS_ELEMENT_NOT_IN_TABLE, label, QString(),
                                          platform::MB_OK | platform::MB_ICONINFORMATION);
            return false;
        }
        if (line->sens3 == 0.0f) {
            platform::AppMessageBoxFormat(nullptr, IDS_SENSITIVITY_FACTOR_MISSING, label, QString(),
                                          platform::MB_OK | platform::MB_ICONINFORMATION);
            return false;
        }
        // The line's window is clipped to the survey range.
        const float upper = std::min(line->upperEnergy, m_fEndEnergy);
        const float lower = std::max(line->lowerEnergy, m_fStartEnergy);
        if (!(lower <= upper)) {
            platform::AppMessageBoxFormat(nullptr, IDS_ELEMENT_WINDOW_OUTSIDE, label, QString(),
                                          platform::MB_OK | platform::MB_ICONINFORMATION);
            return false;
        }
        float peakToPeak = 0.0f;
        if (!PeakToPeak(work, lower, upper, &peakToPeak))
            return false;
        // Same scaling as the multiplex: two spans of 40 and 10 over factors 0.4 and 0.2 end as
        // 66.7 % and 33.3 %.
        values.push_back(peakToPeak / line->sens3);
        sum += values.back();
    }
    // A zero sum leaves every marker value unchanged.
    if (sum == 0.0f)
        return false;
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        for (size_t i = 0; i < labels.size(); ++i) {
            // Markers are looked up again by label under the lock, and one removed in the meantime
            // is skipped.
            if (CMarker* marker = m_markerList.Find(labels[i]))
                marker->m_fValue = values[i] / sum * 100.0f;
        }
    }
    if (GetViewOptions().m_bCreateAcTables)
        AddConcentrationAnnotation();
    return true;
}

// ---- Info text ----------------------------------------------------------------------------

void CAESSurvey::GetInfoText(QString& text, const QString&)
{
    text = QStringLiteral("AES Survey\n");
    if (!m_strName.isEmpty())
        text += m_strName + QLatin1Char('\n');
    text += platform::QFormatC("\neV/S\t%g eV\nT/S\t%g msec.\nSwps\t%d", double(m_fEvPerStep), double(m_fTimePerStep),
                               m_nSweeps.load());
    if (m_bComplete || m_bAcquiring)
        text += RunConditionsText(m_fMultiplierVoltage, m_gunProperties);
}

// ---- Archive ------------------------------------------------------------------------------

void CAESSurvey::Serialize(CArchive& ar)
{
    CSurvey::Serialize(ar);
    if (ar.IsStoring()) {
        // A read expects this order exactly: version, limits, step, dwell, voltage, one byte and
        // the reserved int.
        ar << kAESSurveyVersion << m_fStartEnergy << m_fEndEnergy << m_fEvPerStep << m_fTimePerStep
           << m_fMultiplierVoltage.load() << uint8_t(0) << m_nReserved;
        m_gunProperties.Serialize(ar);
        m_pGraph->Serialize(ar);
    } else {
        // A later version is read as version 2.
        int32_t version = 0;
        float start = 0.0f, end = 0.0f, evPerStep = 0.0f, msPerStep = 0.0f, volts = 0.0f;
        ar >> version >> start >> end >> evPerStep >> msPerStep >> volts;
        // A version 0 block has neither the byte nor the reserved int.
        if (version >= 1) {
            uint8_t reserved = 0;
            ar >> reserved;
        }
        if (version >= 2)
            ar >> m_nReserved;
        // The fields are assigned only after every value of the block has been read.
        m_fStartEnergy = start;
        m_fEndEnergy = end;
        m_fEvPerStep = evPerStep;
        m_fTimePerStep = msPerStep;
        m_fMultiplierVoltage = volts;
        m_gunProperties.Serialize(ar);
        m_pGraph->Serialize(ar);
    }
    // The graph is rebound after both a store and a read.
    UpdateGraph();
}
