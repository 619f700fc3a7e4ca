// The generic survey: its curves and their processing, markers, run preparation, the
// point store with its reports, the sweep worker's threads and the survey's archive block.
#include "acquisition/Survey.h"

#include "acquisition/CurveCommand.h"
#include "acquisition/CurveProcessing.h"
#include "acquisition/StoredCounts.h"
#include "graph/Graph.h"
#include "graph/TextAnnotation.h"
#include "graph/ViewOptions.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/UiBridge.h"

#include <algorithm>
#include <utility>

using platform::CArchive;

namespace {

// Written at the head of the survey block; reading takes any version and reads the one form.
constexpr int32_t kSurveyVersion = 0;
constexpr unsigned IDS_MARKER_EXISTS = 117;
constexpr unsigned IDS_SURVEY_TOO_FEW_POINTS = 62500;

// Case-sensitive substring test, so a command matches wherever the word appears in it.
bool Has(const QString& text, const char* what) { return text.contains(QLatin1String(what), Qt::CaseSensitive); }

} // namespace

CSurvey::CSurvey() { RegisterFamily(this); }

// Stopping the workers here keeps the worker's captured this pointer valid for as long as the
// worker runs.
CSurvey::~CSurvey() { StopWorkers(); }

// ---- Worker threads ---------------------------------------------------------------------

void CSurvey::StartWorker()
{
    m_workers.Start([this] { SurveyThreadProc(this); });
}

// ---- Neutral answers ----------------------------------------------------------------------

int CSurvey::StartNextPoint(CQuillonDoc*) { return 0; }
// A generic survey has no energy scale or stored settings, so these answer zero, false or nothing;
// FinishAcquisition answers 1.
int CSurvey::FinishAcquisition() { return 1; }
int CSurvey::EnergyToIndex(float) const { return 0; }
float CSurvey::IndexToEnergy(int) const { return 0.0f; }
int CSurvey::AddElementMarkers(const QString&, float) { return 0; }
bool CSurvey::LoadParameters(SettingsSection, const QString&) { return false; }
void CSurvey::SaveParameters(SettingsSection, const QString&) {}
void CSurvey::CropRange(float, float) {}
void CSurvey::ShiftEnergyRange(float) {}
float CSurvey::GetTimePerStep() const { return 0.0f; }
float CSurvey::GetDwellTime() const { return 0.0f; }
float CSurvey::GetEvPerStep() const { return 0.0f; }
float CSurvey::GetAcquisitionMinutes() const { return 0.0f; }
float CSurvey::GetStartEnergy() const { return 0.0f; }
float CSurvey::GetEndEnergy() const { return 0.0f; }
int CSurvey::SweepsForMinutes(float) const { return 0; }

// ---- Curves -------------------------------------------------------------------------------

int CSurvey::GetCurveCount() const { return m_bViewProcessed ? GetProcessedCurveCount() : GetRawCurveCount(); }

// The returned pointer stays valid while the curve is held, since the vector owns heap objects
// that reallocation does not move.
CSurvey::Curve* CSurvey::AddCurve()
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    m_rawCurves.push_back(std::make_unique<Curve>());
    return m_rawCurves.back().get();
}

int CSurvey::RemoveFirstCurves(int n)
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    // At least two raw curves must remain: with 5 raw curves, n may be 0 to 3, and n = 4 is
    // refused because 4 >= 5 - 1.
    if (n < 0 || n >= GetRawCurveCount() - 1)
        return 0;
    m_rawCurves.erase(m_rawCurves.begin(), m_rawCurves.begin() + n);
    // There may be fewer processed than raw curves, so at most as many processed curves as exist
    // are erased.
    m_processedCurves.erase(m_processedCurves.begin(),
                            m_processedCurves.begin() + std::min<ptrdiff_t>(n, GetProcessedCurveCount()));
    return 1;
}

int CSurvey::RemoveLastCurves(int n)
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    if (n < 0 || n >= GetRawCurveCount() - 1)
        return 0;
    m_rawCurves.resize(m_rawCurves.size() - static_cast<size_t>(n));
    // When n exceeds the processed count, the processed set is emptied rather than resized below
    // zero.
    m_processedCurves.resize(m_processedCurves.size() - std::min<size_t>(n, m_processedCurves.size()));
    return 1;
}

// ScaleCurve with factor 1 serves as a plain copy. Nothing happens when curve i is missing or no
// previous-sweep curve exists.
void CSurvey::CopyPreviousSweep(int i)
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    Curve* source = GetCurve(i);
    if (source && !m_previousSweepCurves.empty())
        ScaleCurve(*source, *m_previousSweepCurves.front(), 1.0f);
}

// Deep copies are taken under the lock, giving the caller a snapshot that a running worker cannot
// change.
CSurvey::CurveArray CSurvey::CopyRawCurves() const
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    CurveArray copies;
    copies.reserve(m_rawCurves.size());
    for (const auto& curve : m_rawCurves)
        copies.push_back(std::make_unique<Curve>(*curve));
    return copies;
}

void CSurvey::RestoreRawCurves(CurveArray curves, int sweeps)
{
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        m_rawCurves = std::move(curves);
        m_processedCurves.clear();
        m_bProcessed = false;
        // The restored curves count as fully swept. With 3 curves of 200 points, current curve = 2
        // and last stored = 199; with none, both are 0.
        m_nCurrentCurve = std::max(GetRawCurveCount() - 1, 0);
        m_nLastStored = std::max(m_nPoints - 1, 0);
    }
    m_nSweeps = sweeps;
    m_nRequestedSweeps = sweeps;
    SetViewProcessed(false);
}

// The curves go under the lock; the processing revert runs after it is released.
void CSurvey::ClearData()
{
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        m_rawCurves.clear();
        m_processedCurves.clear();
        m_previousSweepCurves.clear();
    }
    RevertProcessing(true);
    m_bComplete = false;
}

// ---- Processing ---------------------------------------------------------------------------

int CSurvey::ShiftPoints(float shift) const { return ShiftPointsFor(shift, GetEvPerStep()); }

bool CSurvey::ApplyCurveCommand(const QString& line)
{
    const std::optional<CurveCommand> command = ParseCurveCommand(line);
    // An unparsable line returns false and changes nothing.
    if (!command)
        return false;
    // The point shift is computed before the lock is taken.
    const int shiftPoints = command->rule == CurveCommand::Rule::Shift ? ShiftPoints(command->shift) : 0;

    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    // The first command reads the raw curves and appends one processed curve per raw curve. Later
    // commands rewrite the processed curves in place. For example, with 3 raw curves, "Smooth"
    // builds 3 processed curves, then "Scale" changes those 3.
    const bool inPlace = m_bProcessed;
    const int count = GetCurveCount();
    for (int i = 0; i < count; ++i) {
        Curve* input = inPlace ? GetProcessedCurve(i) : GetRawCurve(i);
        // The loop ends at the first index with no curve in the chosen set.
        if (!input)
            break;
        Curve* output = input;
        if (!inPlace) {
            m_processedCurves.push_back(std::make_unique<Curve>(input->GetCount()));
            output = m_processedCurves.back().get();
        }
        // A shift of one region's curve copies the others unchanged.
        if (command->rule == CurveCommand::Rule::Shift && command->onlyCurve >= 0 && command->onlyCurve != i)
            ScaleCurve(*input, *output, 1.0f);
        else
            RunCurveCommand(*command, *input, *output, shiftPoints);
    }
    // Set after the loop, so the next command works in place.
    m_bProcessed = true;
    return true;
}

bool CSurvey::ApplyProcessing(const QString& command, bool redraw)
{
    if (!ApplyCurveCommand(command))
        return false;
    // The command goes into the history so that replays can run it again on new data.
    SetViewProcessed(true);
    AppendHistory(command);
    if (redraw)
        UpdateGraph();
    return true;
}

bool CSurvey::CanApplyProcessing(const QString& command)
{
    // A concentration needs a complete run. A second conversion to counts is refused, and nothing
    // follows a concentration. Differentiation is always refused for this survey.
    if (Has(command, "AtomicConcentration") && !m_bComplete)
        return false;
    if (HasConvertToCounts() && Has(command, "ConvertToCounts"))
        return false;
    if (HasAtomicConcentration())
        return false;
    return !Has(command, "Differentiate");
}

// ---- Markers ------------------------------------------------------------------------------

int CSurvey::AddMarker(const QString& label, float energy, bool active)
{
    // A label beginning with "Ar" is inactive whatever active says.
    const bool isActive = active && !label.startsWith(QLatin1String("Ar"));
    // Each Add gets a freshly built marker, because each call takes ownership of the one passed.
    auto newMarker = [&] { return std::make_unique<CMarker>(label, energy, 0.0f, isActive); };
    bool added;
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        added = m_markerList.Add(newMarker());
    }
    // The lock is released before the question, so the worker is not held while the user answers;
    // the old marker is then replaced under a new lock.
    if (!added) {
        const int answer = platform::AppMessageBox(nullptr, IDS_MARKER_EXISTS, platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
        if (answer != platform::IDYES)
            return 0;
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        m_markerList.Remove(label);
        m_markerList.Add(newMarker());
    }
    // The replay recomputes the concentration with the new marker included.
    if (HasAtomicConcentration())
        ReplayHistory(true);
    return 1;
}

void CSurvey::AddConcentrationAnnotation()
{
    // Runs on the UI thread because it changes the graph's annotations.
    platform::RunOnUiThread([this] {
        const ViewOptions& options = GetViewOptions();
        std::vector<std::pair<QString, float>> rows;
        {
            std::lock_guard<std::recursive_mutex> lock(DataMutex());
            // Only active markers are copied, under the lock. Sorting and formatting happen after
            // it is released.
            for (const auto& marker : m_markerList) {
                if (marker->m_bActive)
                    rows.emplace_back(marker->m_label, marker->m_fValue);
            }
        }
        // Highest value first; equal values keep list order. For example, Cu 40, O 40, C 20 with
        // Cu listed first gives Cu, O, C.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        QStringList lines;
        for (const auto& [label, value] : rows) {
            lines << label + QLatin1Char('\t') + options.ConcentrationText(value);
        }
        QString text;
        // The heading line appears only when one is set; all lines are joined with CR LF.
        if (!options.m_strAcTableHeading.isEmpty())
            text = options.m_strAcTableHeading + QLatin1String("\r\n");
        text += lines.join(QLatin1String("\r\n"));
        CGraph* graph = GetGraph(QString());
        if (!graph)
            return;
        // An existing table found by its tag is rewritten, so repeated calls leave a single table.
        if (auto* table = dynamic_cast<CTextAnnotation*>(graph->FindAnnotationByTag(ANNOTATION_TAG_AC_TABLE)))
            table->SetText(text);
        else
            graph->AddTextAnnotation(text, ANNOTATION_TAG_AC_TABLE);
    });
}

// ---- Runs ---------------------------------------------------------------------------------

void CSurvey::PrepareCurves(float additional, bool keepCurves)
{
    // The sweep count before the run, which a cancel restores.
    m_nRequestedSweeps = m_nSweeps.load();
    m_nLastStored = 0;
    m_nStopRequest = STOP_NONE;
    // Truncated toward zero: 2.7 additional sweeps continue by 2.
    m_nAdditionalSweeps = static_cast<int>(additional);
    m_bAcquiring = true;
    RevertProcessing(true);
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        // A new run replaces the last raw curve unless keepCurves is set. For example, a survey
        // with 1 curve still has 1 (now empty) curve, while a region run with 3 curves gets a
        // fourth.
        if (additional == 0.0f) {
            if (!keepCurves && !m_rawCurves.empty())
                m_rawCurves.pop_back();
            m_rawCurves.push_back(std::make_unique<Curve>());
        }
        // Each preparation adds a previous-sweep curve, and the current curve is always the last
        // raw one.
        m_previousSweepCurves.push_back(std::make_unique<Curve>());
        m_nCurrentCurve = GetRawCurveCount() - 1;
    }
    // A continue seeds the previous-sweep curve from the current curve instead of redrawing an
    // empty one.
    if (additional == 0.0f)
        UpdateGraph();
    else
        CopyPreviousSweep(m_nCurrentCurve);
}

// A continue needs a curve to continue: a refused one changes nothing, so the survey is
// not left acquiring.
bool CSurvey::PrepareRun(CQuillonDoc* notifyTarget, float additional)
{
    if (additional != 0.0f && m_rawCurves.empty())
        return false;
    m_pNotifyTarget = notifyTarget;
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        // A standalone run drops its markers; a region run keeps them.
        m_markerList.RemoveAll();
    }
    PrepareCurves(additional, false);
    return true;
}

bool CSurvey::PrepareRegionRun(CAcquisition* parent, float additional)
{
    if (additional != 0.0f && m_rawCurves.empty())
        return false;
    m_pParent = parent;
    PrepareCurves(additional, true);
    return true;
}

bool CSurvey::HasPointsToRun() const
{
    // Fewer than two points cannot form a sweep, so the run is refused with a message.
    if (m_nPoints >= 2)
        return true;
    platform::AppMessageBox(nullptr, IDS_SURVEY_TOO_FEW_POINTS, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return false;
}

int CSurvey::AcquireRegion(CAcquisition* parent, float additional)
{
    // An acquiring survey is refused before the point check, so no message is shown for it.
    if (m_bAcquiring || !HasPointsToRun() || !PrepareRegionRun(parent, additional))
        return 0;
    if (additional == 0.0f)
        UpdateGraph();
    // The worker starts last, once all bookkeeping is set.
    StartWorker();
    return 1;
}

void CSurvey::StorePoint(uint32_t count, int index, int sweep, bool end)
{
    bool notify = true;
    const int points = m_nPoints;
    if (!end) {
        bool replay = false;
        {
            std::lock_guard<std::recursive_mutex> lock(DataMutex());
            // Average keeps the running mean by using the sweep number. A missing current curve is
            // skipped, but the bookkeeping still advances.
            if (Curve* curve = GetRawCurve(m_nCurrentCurve))
                curve->Average(static_cast<float>(count), sweep, index);
            m_nLastStored = index;
            if (m_bProcessed) {
                // While processed curves are shown, only every 20th point from 20 onward replays
                // and reports. With 100 points, index 40 replays; index 41 sends no report and
                // sets last stored to -1; index 99 keeps 99 so the sweep end is still seen.
                if (index >= REPLAY_INTERVAL && index % REPLAY_INTERVAL == 0) {
                    replay = true;
                } else {
                    notify = false;
                    if (index != points - 1)
                        m_nLastStored = -1;
                }
            }
        }
        // The replay may ask the user something (a concentration's missing element), so
        // it runs without the lock.
        if (replay) {
            ReplayHistory(false);
            m_nLastStored = -1;
        }
        // At the sweep's last point, the current curve becomes the grey previous sweep.
        if (m_nLastStored == points - 1)
            CopyPreviousSweep(m_nCurrentCurve);
    } else {
        // A positive sweep number completes the run with that many sweeps; 0 cancels it and
        // restores the requested count.
        m_nAdditionalSweeps = 0;
        if (sweep > 0) {
            m_nSweeps = sweep;
            // The grey copy goes before the completion clears the acquiring flag, so that
            // a run started after it keeps its own.
            {
                std::lock_guard<std::recursive_mutex> lock(DataMutex());
                m_previousSweepCurves.clear();
            }
            OnAcquisitionComplete();
            ShowMessage(QStringLiteral("Survey Completed"));
        } else {
            m_nSweeps = m_nRequestedSweeps.load();
            m_bComplete = false;
            // A region stopped by an emission trip keeps its spectra: its parent decides
            // which of them the run keeps.
            if (!(m_pParent && m_bEmissionTrip))
                ClearData();
            m_bAcquiring = false;
            ShowMessage(QStringLiteral("Survey Cancelled"));
        }
    }
    // Reports a finished sweep when the last point was stored, otherwise a step; a detached survey
    // reports nothing.
    if (m_pNotifyTarget && notify && !IsDetached())
        SendProgress(m_pNotifyTarget, m_nLastStored == points - 1 ? platform::PROGRESS_SWEEP_DONE : platform::PROGRESS_STEP);
    if (m_pParent && !IsDetached()) {
        // A stop-now request on the parent is passed to the region before the parent hears of the
        // point.
        if (m_pParent->m_nStopRequest == STOP_NOW)
            m_nStopRequest = STOP_NOW;
        m_pParent->OnRegionComplete(this, end);
    }
}

// ---- Archive ------------------------------------------------------------------------------

void CSurvey::Serialize(CArchive& ar)
{
    // The base block always precedes the survey's block, in both directions.
    CAcquisition::Serialize(ar);
    if (ar.IsStoring()) {
        // The lock is held while writing, so the worker cannot change the curves mid-write.
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        ar << kSurveyVersion;
        ar.WriteString(m_strName);
        ar << int32_t(m_nPoints) << int32_t(m_nSweeps) << int32_t(m_nLastStored) << int32_t(m_bProcessed ? 1 : 0);
        WriteCurveArray(ar, m_rawCurves);
        WriteCurveArray(ar, m_processedCurves);
        return;
    }
    // Everything is read into locals and checked first, so a damaged count throws before any
    // member changes. For example, 20,000,000 points throws.
    int32_t version = 0, points = 0, sweeps = 0, lastStored = 0, processed = 0;
    ar >> version;
    QString name = ar.ReadString();
    ar >> points >> sweeps >> lastStored >> processed;
    CheckStoredCount(points, 0, MOST_STORED_POINTS, "survey point count");
    CheckStoredCount(sweeps, 0, MOST_STORED_SWEEPS, "survey sweep count");
    // -1 is allowed, since last stored is -1 after a suppressed report.
    CheckStoredCount(lastStored, -1, MOST_STORED_POINTS, "survey's last stored point");
    CurveArray raw = ReadCurveArray(ar);
    CurveArray processedCurves = ReadCurveArray(ar);
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    m_strName = std::move(name);
    m_nPoints = points;
    m_nSweeps = sweeps;
    // Requested sweeps equal the loaded count, so a later cancel restores it.
    m_nRequestedSweeps = sweeps;
    m_nLastStored = lastStored;
    m_bProcessed = processed != 0;
    m_rawCurves = std::move(raw);
    m_processedCurves = std::move(processedCurves);
    // Previous-sweep curves are not stored, so loading empties them.
    m_previousSweepCurves.clear();
}
