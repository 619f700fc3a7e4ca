// The generic multiplex: its regions and results, the run's bookkeeping, the sequencing
// of regions and cycles from the regions' workers, peak-to-peak values, the region
// operations handed on by name, and the generic archive block.
#include "acquisition/Multiplex.h"

#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionInstrument.h"
#include "acquisition/CurveArray.h"
#include "acquisition/StoredCounts.h"
#include "graph/Graph.h"
#include "graph/TextAnnotation.h"
#include "graph/ViewOptions.h"
#include "instrument/SystemControl.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/TextFile.h"
#include "settings/SettingsTree.h"
#include "platform/UiBridge.h"

#include <QStringList>

#include <algorithm>
#include <mutex>
#include <numeric>

using platform::CArchive;

namespace {

constexpr int32_t kMultiplexVersion = 0;
} // namespace

IMPLEMENT_SERIAL_CLASS(CMultiplex, 0)

std::atomic<int> CMultiplex::s_bMultiplexStopAtEnd{0};
std::atomic<int> CMultiplex::s_nMultiplexSavedCycles{0};

CMultiplex::CMultiplex() { RegisterFamily(this); }

CMultiplex::~CMultiplex() { StopRegions(); }

void CMultiplex::StopRegions()
{
    // No report of a region that is stopping may start another or reach the windows.
    DetachRegions();
    m_nStopRequest = STOP_NOW;
    // Each region stops and joins its worker as it goes.
    for (auto& region : m_regions)
        region.reset();
}

// ---- Regions and results ------------------------------------------------------------------

const CMultiplex::Result* CMultiplex::GetResult(int index) const
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    const ResultArray& results = m_bViewProcessed ? m_processedResults : m_rawResults;
    return index >= 0 && index < static_cast<int>(results.size()) ? results[static_cast<size_t>(index)].get() : nullptr;
}

bool CMultiplex::GetResultRange(float* minimum, float* maximum) const
{
    return GetShownRange(m_rawResults, m_processedResults, minimum, maximum);
}

bool CMultiplex::SortRegions(int order, std::vector<int>& indices) const
{
    const bool concentrations = HasAtomicConcentration();
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    const int count = std::min(m_nRegions.load(), static_cast<int>(m_regions.size()));
    indices.resize(static_cast<size_t>(count));
    std::iota(indices.begin(), indices.end(), 0);
    auto region = [this](int i) { return m_regions[static_cast<size_t>(i)].get(); };
    switch (order) {
    case REGION_ORDER_ENERGY:
        std::stable_sort(indices.begin(), indices.end(),
                         [&](int a, int b) { return region(a)->m_fStartEnergy < region(b)->m_fStartEnergy; });
        break;
    case REGION_ORDER_ALPHABETICAL:
        std::stable_sort(indices.begin(), indices.end(),
                         [&](int a, int b) { return region(a)->m_strName < region(b)->m_strName; });
        break;
    case REGION_ORDER_AC_DESCENDING:
        if (concentrations) {
            std::stable_sort(indices.begin(), indices.end(),
                             [&](int a, int b) { return GetProcessedValue(a) > GetProcessedValue(b); });
        }
        break;
    default:
        break;
    }
    return true;
}

float CMultiplex::GetProcessedValue(int index) const
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    if (index < 0 || index >= static_cast<int>(m_processedResults.size()))
        return 0.0f;
    const Result* result = m_processedResults[static_cast<size_t>(index)].get();
    return result && result->GetCount() > 0 ? result->GetAt(0) : 0.0f;
}

void CMultiplex::ResetResults() { ResetCurves(m_rawResults); }

void CMultiplex::DeleteRawResults()
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    m_rawResults.clear();
}

void CMultiplex::DeleteProcessedResults()
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    m_processedResults.clear();
}

void CMultiplex::OnRegionsDeleted()
{
    m_sweepsPerCycle.clear();
    m_cycleStart.clear();
}

void CMultiplex::RestoreRegionSweeps()
{
    if (!m_bComplete || m_nCycles <= 0)
        return;
    for (int i = 0; i < GetRegionListSize(); ++i)
        GetRegion(i)->SetSweeps(GetRegion(i)->m_nSweeps / m_nCycles);
}

int CMultiplex::SweepsPerCycle(int index) const
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    if (m_sweepsPerCycle.size() == m_regions.size() && index >= 0 && index < static_cast<int>(m_sweepsPerCycle.size()))
        return m_sweepsPerCycle[static_cast<size_t>(index)];
    const CAESSurvey* region = GetRegion(index);
    if (!region)
        return 0;
    const int sweeps = region->m_nSweeps;
    return m_bComplete && m_nCycles > 0 ? sweeps / m_nCycles : sweeps;
}

void CMultiplex::KeepSweepsPerCycle()
{
    std::vector<int> kept;
    const int count = GetRegionListSize();
    for (int i = 0; i < count; ++i)
        kept.push_back(SweepsPerCycle(i));
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    m_sweepsPerCycle = std::move(kept);
}

void CMultiplex::ForgetSweepsPerCycle(int index)
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    if (index >= 0 && index < static_cast<int>(m_sweepsPerCycle.size()))
        m_sweepsPerCycle.erase(m_sweepsPerCycle.begin() + index);
    else
        m_sweepsPerCycle.clear();
    m_cycleStart.clear();
}

void CMultiplex::ReturnToSweepsPerCycle()
{
    for (int i = 0; i < GetRegionListSize(); ++i)
        GetRegion(i)->SetSweeps(SweepsPerCycle(i));
}

// ---- Peak-to-peak values --------------------------------------------------------------------

bool CMultiplex::ComputeResults(ResultArray& results, bool processed)
{
    if (m_nRegions < 1)
        return false;
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    results.clear();
    for (int i = 0; i < m_nRegions; ++i) {
        auto result = std::make_unique<Result>(0);
        if (const CAESSurvey* region = GetRegion(i)) {
            std::lock_guard<std::recursive_mutex> curves(region->DataMutex());
            // Curve 0 as the region shows it raw or processed.
            const CSurvey::Curve* curve = processed ? region->GetProcessedCurve(0) : region->GetRawCurve(0);
            if (curve && curve->GetCount() > 0)
                result->Set(curve->GetMaximum() - curve->GetMinimum(), 0);
        }
        results.push_back(std::move(result));
    }
    return true;
}

bool CMultiplex::ComputePeakToPeak() { return ComputeResults(m_rawResults, false); }

bool CMultiplex::ComputeProcessedPeakToPeak() { return ComputeResults(m_processedResults, true); }

void CMultiplex::AddConcentrationAnnotation()
{
    platform::RunOnUiThread([this] {
        const ViewOptions& options = GetViewOptions();
        QString text;
        if (!options.m_strAcTableHeading.isEmpty())
            text = options.m_strAcTableHeading + QLatin1String("\r\n");
        std::vector<int> order;
        if (SortRegions(options.m_nMultiplexRegionOrder, order)) {
            QStringList rows;
            for (int i : order) {
                const CAESSurvey* region = GetRegion(i);
                rows << (region ? region->m_strName : QString()) + QLatin1Char('\t')
                            + options.ConcentrationText(GetProcessedValue(i));
            }
            text += rows.join(QLatin1String("\r\n"));
        }
        if (!m_pGraph)
            return;
        if (auto* table = dynamic_cast<CTextAnnotation*>(m_pGraph->FindAnnotationByTag(ANNOTATION_TAG_AC_TABLE)))
            table->SetText(text);
        else
            m_pGraph->AddTextAnnotation(text, ANNOTATION_TAG_AC_TABLE);
    });
}

// ---- Processing -------------------------------------------------------------------------------

bool CMultiplex::ApplyProcessing(const QString& command, bool redraw)
{
    auto has = [&](const char* word) { return command.contains(QLatin1String(word)); };
    if (!has("Smooth") && !has("Scale") && !has("ConvertToCounts") && !has("Shift"))
        return false;
    // "Shift %g %s": the region named after the blank that follows the shift.
    const bool shift = has("Shift");
    const QString target = shift ? ShiftTarget(command) : QString();
    HandToRegions(command, redraw,
                  [&](const CAESSurvey& region) { return !shift || region.m_strName == target; });
    RecordProcessing(command);
    if (redraw)
        UpdateGraph();
    return true;
}

void CMultiplex::RebuildProcessedValues() { ComputeProcessedPeakToPeak(); }

void CMultiplex::DeleteProcessedValues() { DeleteProcessedResults(); }

void CMultiplex::DeleteAllValues()
{
    DeleteRawResults();
    DeleteProcessedResults();
}

bool CMultiplex::CanApplyProcessing(const QString& command)
{
    auto has = [&](const char* word) { return command.contains(QLatin1String(word)); };
    if (has("AtomicConcentration") && !(m_bComplete && !m_bAcquiring && !HasConvertToCounts()))
        return false;
    if (HasConvertToCounts() && has("ConvertToCounts"))
        return false;
    if (HasAtomicConcentration())
        return false;
    return !has("Differentiate");
}

int CMultiplex::RevertProcessing(bool redraw) { return RevertRegionProcessing(redraw); }

// ---- The copper test check ---------------------------------------------------------------------

bool CMultiplex::AutoCalibrate()
{
    // Only a calibration multiplex is checked, and the test data go into a multiplex of
    // their own, so no user's data are ever replaced.
    if (!m_bCalibration)
        return false;
    platform::CTextFile file;
    if (!file.OpenRead(GetSettingsFolder() + QStringLiteral("/Sample Data/AutoCalibrate/Copper Test Data.txt")))
        return false;
    CAESMultiplex test(true);
    if (!test.ImportText(file))
        return false;
    test.ApplyProcessing(QStringLiteral("Differentiate 5"), true);
    const CAESSurvey* cu1 = test.FindRegion(QStringLiteral("Cu1"));
    const CAESSurvey* cu4 = test.FindRegion(QStringLiteral("Cu4"));
    if (!cu1 || !cu4)
        return false;
    auto largest = [](const CAESSurvey& region, float* value, float* energy) {
        std::lock_guard<std::recursive_mutex> lock(region.DataMutex());
        const CSurvey::Curve* curve = region.GetCurve(0);
        const int count = curve ? curve->GetCount() : 0;
        const int at = curve ? curve->ArgMax(0, count - 1, value) : 0;
        if (!curve)
            *value = -VALUE_UNSET;
        *energy = region.IndexToEnergy(at);
    };
    float value1 = 0.0f, energy1 = 0.0f, value4 = 0.0f, energy4 = 0.0f;
    largest(*cu1, &value1, &energy1);
    largest(*cu4, &value4, &energy4);
    platform::AppMessageBox(nullptr,
                            platform::QFormatC("Auto Calibrate Results:\n Cu1 %g counts at %geV, Cu4 %g counts at %geV",
                                               double(value1), double(energy1), double(value4), double(energy4)),
                            platform::MB_OK | platform::MB_ICONINFORMATION);
    return true;
}

// ---- The run ----------------------------------------------------------------------------------

int CMultiplex::PrepareRun(CQuillonDoc* notifyTarget, float x, bool setUpHardware, int pointsRemaining)
{
    m_bHardwareRun = setUpHardware;
    m_nPointsRemaining = pointsRemaining;
    const bool newRun = x < 1.0f;
    // The sweeps per cycle are kept before the data go, so that every later run (also
    // after an interrupted one) starts from them.
    KeepSweepsPerCycle();
    if (newRun) {
        ResetResults();
        ClearRegionData();
        ReturnToSweepsPerCycle();
    }
    m_pNotifyTarget = notifyTarget;
    m_nCurrentRegion = 0;
    m_bAcquiring = true;
    m_nStopRequest = STOP_NONE;
    m_bEmissionTrip = false;
    if (newRun) {
        m_bComplete = false;
        m_nCurrentCycle = 0;
    } else {
        m_nCurrentCycle = m_nCycles.load();
        m_nCycles += static_cast<int>(x);
    }
    UpdateGraph();
    return 1;
}

bool CMultiplex::StartCurrentRegion()
{
    const int cycle = m_nCurrentCycle;
    CAESSurvey* region = GetRegion(m_nCurrentRegion);
    if (!region || IsDetached())
        return false;
    // Accumulated sweeps over completed cycles: each later cycle adds exactly the sweeps
    // per cycle to the same curve.
    const float x = cycle >= 1 ? static_cast<float>(region->m_nSweeps.load()) / static_cast<float>(cycle) : 0.0f;
    return region->AcquireRegion(this, x) == 1;
}

void CMultiplex::KeepCycleStart()
{
    std::vector<RegionStart> kept;
    for (int i = 0; i < m_nRegions; ++i) {
        RegionStart start;
        if (const CAESSurvey* region = GetRegion(i)) {
            start.curves = region->CopyRawCurves();
            start.sweeps = region->m_nSweeps;
        }
        kept.push_back(std::move(start));
    }
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    m_cycleStart = std::move(kept);
}

void CMultiplex::RestoreCycleStart()
{
    std::vector<RegionStart> kept;
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        kept.swap(m_cycleStart);
    }
    for (size_t i = 0; i < kept.size(); ++i) {
        if (CAESSurvey* region = GetRegion(static_cast<int>(i)))
            region->RestoreRawCurves(std::move(kept[i].curves), kept[i].sweeps);
    }
}

void CMultiplex::DropRunData()
{
    m_nCurrentRegion = -1;
    m_nCurrentCycle = -1;
    m_bAcquiring = false;
    m_bComplete = false;
    ResetResults();
    ClearRegionData();
    // A cancelled run leaves every region at its sweeps per cycle, ready for the next.
    ReturnToSweepsPerCycle();
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        m_cycleStart.clear();
    }
    UpdateGraph();
}

void CMultiplex::CancelRun()
{
    if (m_bHardwareRun)
        InstrumentOff();
    s_bMultiplexStopAtEnd = 0;
    DropRunData();
    SendProgress(m_pNotifyTarget, platform::PROGRESS_STEP);
    SetMessageText(QStringLiteral("Multiplex Cancelled"));
}

void CMultiplex::CompleteRun(bool instrumentOff)
{
    if (instrumentOff)
        InstrumentOff();
    m_nCurrentRegion = -1;
    m_nCurrentCycle = -1;
    s_bMultiplexStopAtEnd = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        m_cycleStart.clear();
    }
    OnAcquisitionComplete();
    ComputePeakToPeak();
    ReplayHistory(true);
    UpdateGraph();
    // Idle only now that the completion's work is done, and before the document hears of
    // the end (it may start the next point).
    m_bAcquiring = false;
    SendProgress(m_pNotifyTarget, platform::PROGRESS_STEP);
    SetMessageText(QStringLiteral("Multiplex Complete"));
}

int CMultiplex::EndAfterEmissionTrip()
{
    // The gun is off: scanning on would only fill the curves with background.
    m_bEmissionTrip = true;
    if (m_nCurrentCycle <= 0) {
        // Nothing of the run is complete: it is cancelled as a Stop Now would.
        // The message comes first, as the completion's does, before the run's last report.
        m_nStopRequest = STOP_NOW;
        ShowEmissionTrip();
        CancelRun();
        return 0;
    }
    // The regions go back to the start of the interrupted cycle, and the run completes
    // with the cycles finished (the completion reports the trip).
    RestoreCycleStart();
    m_nCycles = m_nCurrentCycle.load();
    CompleteRun(m_bHardwareRun && m_nPointsRemaining == 0);
    return 1;
}

int CMultiplex::SequenceRegions(CAcquisition* sender, bool finished)
{
    if (IsDetached())
        return 0;
    const bool fromRegion = sender && sender != this;

    // An emission trip ends the run.
    if (finished && fromRegion && sender->m_bEmissionTrip && m_nCurrentRegion >= 0)
        return EndAfterEmissionTrip();

    // 1. Cancel test.
    if (finished && m_nStopRequest == STOP_NOW) {
        if (m_nCurrentRegion == -1)
            return 0;
        const CAESSurvey* current = GetRegion(m_nCurrentRegion);
        if (!current || !current->m_bAcquiring) {
            CancelRun();
            return 0;
        }
    }

    // 2. Flags (the last cycle is decided after the stop-at-end bookkeeping below).
    const bool advance = finished && fromRegion;
    const bool lastRegion = advance && m_nCurrentRegion == m_nRegions - 1;

    // 3. Stop-at-end bookkeeping: Stop at End lets the current cycle finish; withdrawn
    // before then, the planned cycles return.
    if (m_nStopRequest == STOP_AT_END && s_bMultiplexStopAtEnd == 0) {
        s_nMultiplexSavedCycles = m_nCycles.load();
        s_bMultiplexStopAtEnd = 1;
        m_nCycles = m_nCurrentCycle + 1;
        UpdateGraph();
    } else if (m_nStopRequest == STOP_NONE && s_bMultiplexStopAtEnd == 1) {
        m_nCycles = s_nMultiplexSavedCycles.load();
        s_bMultiplexStopAtEnd = 0;
        UpdateGraph();
    }
    // Decided after the bookkeeping, so that a Stop at End first seen at the last
    // region's end still ends the run after this cycle.
    const bool lastCycle = lastRegion && m_nCurrentCycle >= m_nCycles - 1;

    // 4. The last region of the last cycle.
    if (lastCycle) {
        CompleteRun(m_bHardwareRun && m_nPointsRemaining == 0);
        return 1;
    }

    // 5. The last region of a cycle that is not the last.
    if (lastRegion) {
        ++m_nCurrentCycle;
        m_nCurrentRegion = 0;
        ComputePeakToPeak();
        ReplayHistory(true);
        UpdateGraph();
        if (m_bHardwareRun && m_nPointsRemaining <= 0) {
            SendProgress(m_pNotifyTarget, platform::PROGRESS_SWEEP_DONE);
            KeepCycleStart();
            if (!StartCurrentRegion()) {
                CancelRun();
                return 0;
            }
            return 1;
        }
        // The document sees the multiplex idle and starts the next point, or comes back
        // here through StartNextPoint.
        m_bAcquiring = false;
        SendProgress(m_pNotifyTarget, platform::PROGRESS_STEP);
        return 1;
    }

    // 6. The next region of the same cycle.
    if (advance) {
        ++m_nCurrentRegion;
        if (m_nCurrentCycle >= 1) {
            ComputePeakToPeak();
            ReplayHistory(true);
            UpdateGraph();
        }
        if (!StartCurrentRegion()) {
            CancelRun();
            return 0;
        }
    }

    // 7.
    SendProgress(m_pNotifyTarget, platform::PROGRESS_STEP);
    return 1;
}

int CMultiplex::OnRegionComplete(CAcquisition*, bool) { return 0; }

int CMultiplex::StartNextPoint(CQuillonDoc*) { return 0; }

int CMultiplex::ContinueNextPoint()
{
    // A multiplex whose run was cancelled has no cycle to come back to.
    if (m_nCurrentRegion < 0 || m_nCurrentCycle < 0 || m_nRegions < 1)
        return 0;
    m_bAcquiring = true;
    KeepCycleStart();
    if (!StartCurrentRegion()) {
        CancelRun();
        return 0;
    }
    SendProgress(m_pNotifyTarget, platform::PROGRESS_STEP);
    return 1;
}

int CMultiplex::FinishAcquisition() { return 1; }

int CMultiplex::FinishRun()
{
    if (m_bHardwareRun)
        InstrumentOff();
    if (m_nStopRequest == STOP_NOW) {
        DropRunData();
        SetMessageText(QStringLiteral("Multiplex Cancelled"));
        return 0;
    }
    OnAcquisitionComplete();
    m_nCurrentRegion = -1;
    m_nCurrentCycle = -1;
    ComputePeakToPeak();
    ReplayHistory(true);
    UpdateGraph();
    m_bAcquiring = false;
    SetMessageText(QStringLiteral("Multiplex Complete"));
    return 1;
}

// ---- Operations handed to the named region --------------------------------------------------

float CMultiplex::TrackCursor(platform::CDC* pDC, platform::CPoint point, const platform::CRect& zoom, int* index,
                              const QString& region, int curve)
{
    CAESSurvey* survey = region.isEmpty() ? nullptr : FindRegion(region);
    if (!survey) {
        *index = -1;
        return 0.0f;
    }
    return survey->TrackCursor(pDC, point, zoom, index, region, curve);
}

int CMultiplex::EndTrackCursor(platform::CDC* pDC, const QString& region, int curve)
{
    CAESSurvey* survey = region.isEmpty() ? nullptr : FindRegion(region);
    return survey ? survey->EndTrackCursor(pDC, region, curve) : 0;
}

bool CMultiplex::CanEditSelection(bool regionLevel, const QString& region)
{
    CAESSurvey* survey = region.isEmpty() ? nullptr : FindRegion(region);
    return survey && survey->CanEditSelection(regionLevel, region);
}

int CMultiplex::MarkElementAt(platform::CDC*, platform::CPoint, const platform::CRect&, const QString&) { return 0; }

void CMultiplex::OnRegionDataEdited()
{
    ComputePeakToPeak();
    ReplayHistory(true);
}

int CMultiplex::ShiftData(const QString& region, int curve, float* shift, bool* recordAsProcessing)
{
    // The region's survey is asked with its name, so a shift its own history records
    // names the region it shifted.
    return ShiftRegion(
        region, region, curve, shift, recordAsProcessing,
        [&](float amount) {
            RecordProcessing(platform::QFormatC("Shift %g ", double(amount)) + region);
            UpdateGraph();
        },
        [this] {
            ComputePeakToPeak();
            ReplayHistory(true);
        });
}

void CMultiplex::SetViewProcessed(bool viewProcessed)
{
    CAcquisition::SetViewProcessed(viewProcessed);
    for (int i = 0; i < GetRegionListSize(); ++i)
        GetRegion(i)->SetViewProcessed(viewProcessed);
}

void CMultiplex::ApplyViewSettings()
{
    UpdateGraph();
    if (m_pGraph)
        platform::RunOnUiThread([this] { m_pGraph->ApplyViewSettings(); });
    for (int i = 0; i < GetRegionListSize(); ++i)
        GetRegion(i)->ApplyViewSettings();
}

// ---- Archive ----------------------------------------------------------------------------------

void CMultiplex::Serialize(CArchive& ar)
{
    CAcquisition::Serialize(ar);
    if (ar.IsStoring()) {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        ar << kMultiplexVersion << int32_t(m_nRegions) << int32_t(m_nCycles) << int32_t(m_bProcessed ? 1 : 0);
        WriteCurveArray(ar, m_rawResults);
        WriteCurveArray(ar, m_processedResults);
        return;
    }
    int32_t version = 0, regions = 0, cycles = 0, processed = 0;
    ar >> version >> regions >> cycles >> processed;
    // The regions in use are checked against the region list when that is read.
    CheckStoredCount(regions, 0, INT32_MAX, "multiplex region count");
    CheckStoredCount(cycles, 0, MOST_STORED_CYCLES, "multiplex cycle count");
    ResultArray raw = ReadCurveArray(ar);
    ResultArray processedResults = ReadCurveArray(ar);
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    m_nRegions = regions;
    m_nCycles = cycles;
    m_bProcessed = processed != 0;
    m_rawResults = std::move(raw);
    m_processedResults = std::move(processedResults);
    m_sweepsPerCycle.clear();
    m_cycleStart.clear();
    m_nCurrentRegion = -1;
    m_nCurrentCycle = -1;
}
