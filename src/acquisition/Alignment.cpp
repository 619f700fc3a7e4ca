// The generic alignment: its curves and their processing, run preparation, the point
// store with its reports, the worker's thread and the alignment's archive block.
#include "acquisition/Alignment.h"

#include "acquisition/CurveCommand.h"
#include "acquisition/CurveProcessing.h"
#include "acquisition/StoredCounts.h"
#include "graph/Graph.h"

using platform::CArchive;

namespace {

// The version word Serialize writes ahead of the alignment's own fields.
constexpr int32_t kAlignmentVersion = 0;

} // namespace

CAlignment::CAlignment() { RegisterFamily(this); }

CAlignment::~CAlignment() { StopWorkers(); }

// ---- Worker thread ------------------------------------------------------------------------

void CAlignment::StartWorker()
{
    m_workers.Start([this] { AlignmentThreadProc(this); });
}

// ---- Neutral answers of the generic alignment -----------------------------------------------

int CAlignment::EnergyToIndex(float) const { return 0; }
// The generic alignment has no energy axis or timing, so each of these conversions and timings
// answers 0.
float CAlignment::IndexToEnergy(int) const { return 0.0f; }
float CAlignment::GetTimePerStep() const { return 0.0f; }
float CAlignment::GetDwellTime() const { return 0.0f; }
float CAlignment::GetEvPerStep() const { return 0.0f; }
float CAlignment::GetMinutesPerSweep() const { return 0.0f; }

// ---- Curves ---------------------------------------------------------------------------------

void CAlignment::CopyPreviousSweep()
{
    // Copies at scale 1, so the previous sweep becomes shown curve 0 as it stands; nothing happens
    // when there is no previous-sweep curve, as before PrepareRun or after a completed run cleared
    // it.
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    Curve* source = GetCurve(0);
    if (source && !m_previousSweepCurves.empty())
        ScaleCurve(*source, *m_previousSweepCurves.front(), 1.0f);
}

void CAlignment::ClearData()
{
    {
        // The curves, the processed flag and the history change together under the lock, so a
        // reader holding DataMutex never sees processed curves without their raw ones.
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        m_rawCurves.clear();
        m_processedCurves.clear();
        m_previousSweepCurves.clear();
        m_bProcessed = false;
        ClearHistory();
    }
    // The view goes back to raw curves after the lock is released, since no processed curves are
    // left to show.
    SetViewProcessed(false);
    m_bComplete = false;
}

// ---- Processing -------------------------------------------------------------------------------

bool CAlignment::ApplyProcessing(const QString& line, bool redraw)
{
    // An unparsed line returns false with nothing changed and nothing added to the history.
    std::optional<CurveCommand> command = ParseCurveCommand(line);
    if (!command)
        return false;
    // An alignment's Scale makes a processed copy, whatever factor the line gives, and
    // its Shift moves every curve.
    command->factor = 1.0f;
    // The point count of a Shift is worked out once, outside the lock, from the step in eV, and
    // then used for every curve.
    const int shiftPoints = command->rule == CurveCommand::Rule::Shift ? ShiftPointsFor(command->shift, GetEvPerStep()) : 0;
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        // The first command builds processed copies from the raw curves; later ones work on those
        // copies in place, so Smooth then Differentiate gives Differentiate(Smooth(raw)).
        const bool inPlace = m_bProcessed;
        for (int f = 0; f < GetRawCurveCount(); ++f) {
            Curve* raw = GetRawCurve(f);
            Curve* output = inPlace ? GetProcessedCurve(f) : nullptr;
            if (!inPlace) {
                // Each new processed curve is sized to its raw curve before the command fills it.
                m_processedCurves.push_back(std::make_unique<Curve>(raw->GetSize()));
                output = m_processedCurves.back().get();
            }
            // In place, a raw curve without a processed counterpart is skipped.
            if (output)
                RunCurveCommand(*command, inPlace ? *output : *raw, *output, shiftPoints);
        }
        m_bProcessed = true;
    }
    SetViewProcessed(true);
    // The line joins the history only after it has run, so a later replay repeats the commands in
    // the order they were applied.
    AppendHistory(line);
    if (redraw)
        UpdateGraph();
    return true;
}

bool CAlignment::CanApplyProcessing(const QString& command)
{
    // This is a substring test, so any command text holding the word counts as a differentiation.
    if (command.contains(QLatin1String("Differentiate")))
        return !IsDifferentiated() && !m_bStoredDifferentiated;
    return true;
}

// ---- Runs ---------------------------------------------------------------------------------------

int CAlignment::PrepareRun(CQuillonDoc* notifyTarget)
{
    m_pNotifyTarget = notifyTarget;
    m_bAcquiring = true;
    // No point has been stored yet in the new run.
    m_nLastStored = 0;
    m_nStopRequest = STOP_NONE;
    SetViewProcessed(false);
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        m_markerList.RemoveAll();
    }
    // ClearData also drops the history and the complete flag, so the new run starts with no
    // processing.
    ClearData();
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        m_rawCurves.push_back(std::make_unique<Curve>());
        m_previousSweepCurves.push_back(std::make_unique<Curve>());
        // With the single raw curve just added, the current curve is 0, the one StorePoint writes.
        m_nCurrentCurve = GetRawCurveCount() - 1;
    }
    UpdateGraph();
    return 1;
}

void CAlignment::StorePoint(uint32_t count, int index, bool completed, bool end)
{
    bool send = true;
    // The point count is read once, so the last-point tests below all use the same value.
    const int points = m_nPoints;
    if (!end) {
        bool replay = false;
        {
            std::lock_guard<std::recursive_mutex> lock(DataMutex());
            if (Curve* curve = GetRawCurve(m_nCurrentCurve))
                curve->Set(static_cast<float>(count), index);
            m_nLastStored = index;
            // With processed curves, points below index 10 are all reported; from 10 on, only
            // multiples are. Index 20 replays the history and then reports, while index 23 is
            // stored but not reported.
            if (m_bProcessed && index >= REPLAY_INTERVAL) {
                if (index % REPLAY_INTERVAL == 0)
                    replay = true;
                else
                    send = false;
            }
        }
        // A replay runs without the lock, as every replay does.
        if (replay) {
            ReplayHistory(false);
            m_nLastStored = -1;
        }
        // The sweep's last point copies the finished sweep into the previous-sweep curve before
        // the next sweep overwrites the raw curve.
        if (index == points - 1)
            CopyPreviousSweep();
    } else if (completed) {
        // The grey copy goes before the completion clears the acquiring flag, so that a
        // run started after it keeps its own.
        {
            std::lock_guard<std::recursive_mutex> lock(DataMutex());
            // The grey copy is dropped before completion so that it does not outlive the run.
            m_previousSweepCurves.clear();
        }
        OnAcquisitionComplete();
        ShowMessage(QStringLiteral("Alignment Completed"));
    } else {
        // A cancel clears every curve and the acquiring flag directly, without the completion
        // path.
        ClearData();
        m_bAcquiring = false;
        ShowMessage(QStringLiteral("Alignment Cancelled"));
    }
    // A report is a sweep-done only when no stop was requested and the point is the last one; with
    // 200 points, index 199 gives PROGRESS_SWEEP_DONE and every other index gives PROGRESS_STEP.
    if (m_pNotifyTarget && send && !IsDetached())
        SendProgress(m_pNotifyTarget, m_nStopRequest == STOP_NONE && index == points - 1 ? platform::PROGRESS_SWEEP_DONE
                                                                                           : platform::PROGRESS_STEP);
}

// ---- Archive ------------------------------------------------------------------------------------

void CAlignment::Serialize(CArchive& ar)
{
    // The base block comes first on both store and load, so the two directions stay in the same
    // order.
    CAcquisition::Serialize(ar);
    if (ar.IsStoring()) {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        ar << kAlignmentVersion;
        ar.WriteString(m_strName);
        ar << int32_t(m_nPoints) << int32_t(m_nLastStored) << int32_t(m_bProcessed ? 1 : 0);
        WriteCurveArray(ar, m_rawCurves);
        WriteCurveArray(ar, m_processedCurves);
        return;
    }
    int32_t version = 0, points = 0, lastStored = 0, processed = 0;
    ar >> version;
    QString name = ar.ReadString();
    ar >> points >> lastStored >> processed;
    // The point count must lie between 0 and MOST_STORED_POINTS; the last stored point may also be
    // -1.
    CheckStoredCount(points, 0, MOST_STORED_POINTS, "alignment point count");
    CheckStoredCount(lastStored, -1, MOST_STORED_POINTS, "alignment's last stored point");
    // Every field is read into locals first and only assigned under the lock once all the reads
    // are done.
    CurveArray raw = ReadCurveArray(ar);
    CurveArray processedCurves = ReadCurveArray(ar);
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    m_strName = std::move(name);
    m_nPoints = points;
    m_nLastStored = lastStored;
    m_bProcessed = processed != 0;
    m_rawCurves = std::move(raw);
    m_processedCurves = std::move(processedCurves);
    // The previous sweep is not archived, so a loaded alignment has none.
    m_previousSweepCurves.clear();
}
