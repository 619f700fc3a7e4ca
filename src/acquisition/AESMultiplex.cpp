// The AES multiplex: construction (also the calibration multiplex), the start with the
// gun preparation and the multiplier search, completion, the settings section, the info
// text, setup copies, its graph and its archive block.
#include "acquisition/AESMultiplex.h"

#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionDocuments.h"
#include "acquisition/AcquisitionInstrument.h"
#include "acquisition/AcquisitionOptions.h"
#include "acquisition/ConcentrationSignal.h"
#include "acquisition/CurveProcessing.h"
#include "acquisition/SettingsDialogs.h"
#include "acquisition/ElementLines.h"
#include "graph/AESMultiplexGraph.h"
#include "graph/AESMultiplexRegionGraph.h"
#include "graph/ViewOptions.h"
#include "instrument/SystemControl.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/UiBridge.h"
#include "platform/WaitCursor.h"
#include "settings/SettingsTree.h"

#include <algorithm>
#include <cmath>
#include <mutex>

using platform::CArchive;

namespace {

// Version written into the multiplex's own archive block through SerializeAESBlock.
constexpr int32_t kAESMultiplexVersion = 1;
constexpr int kDefaultCycles = 10;
// The main window's Display All Regions command.
constexpr unsigned kDisplayAllRegions = 32950;
// Time per step, in ms, for new regions. The default constructor and the calibration constructor
// both set it.
constexpr float kDefaultRegionTimePerStep = 50.0f;

// Shared by every multiplex that is read. -1 follows the view options, 1 reads a region graph
// block, and any other value reads a bar graph block. SetReadGraphKind changes it, so it has to be
// set before a document is read.
std::atomic<int> g_readGraphKind{-1};

bool RegionGraphNamed() { return GetViewOptions().m_bMultiplexSurveyGraph; }

// Builds the graph object only. The caller decides whether to attach it, serialize it or keep it.
std::unique_ptr<CGraph> NewGraph(bool regionGraph)
{
    if (regionGraph)
        return std::make_unique<CAESMultiplexRegionGraph>();
    return std::make_unique<CAESMultiplexGraph>();
}

// A bar graph, or any other graph that is not a region graph, gives false.
bool IsRegionGraph(const CGraph* graph) { return dynamic_cast<const CAESMultiplexRegionGraph*>(graph) != nullptr; }

} // namespace

IMPLEMENT_SERIAL_CLASS(CAESMultiplex, 0)

// ---- Construction ---------------------------------------------------------------------------

CAESMultiplex::CAESMultiplex()
{
    // Cycles and dwell are set before LoadDefaults, so that call starts from these values.
    m_nCycles = kDefaultCycles;
    m_fRegionTimePerStep = kDefaultRegionTimePerStep;
    LoadDefaults();
    // This constructor always takes a region graph, whatever the view options name. The other
    // constructor and CloneSetup call CreateGraph instead.
    m_pGraph = std::make_unique<CAESMultiplexRegionGraph>();
    UpdateGraph();
}

CAESMultiplex::CAESMultiplex(bool calibration)
{
    m_bCalibration = true;
    m_fRegionTimePerStep = kDefaultRegionTimePerStep;
    if (calibration) {
        m_nCycles = 1;
        // Each copper region uses 0.1 eV per step, 50 ms per step and 1 sweep. Only the name and
        // the energy range differ.
        auto copper = [](const char* name, float start, float end) {
            auto region = std::make_unique<CAESSurvey>(start, end, 0.1f, 50.0f, 1);
            region->m_strName = QString::fromLatin1(name);
            return region;
        };
        AddRegion(copper("Cu1", 875.0f, 935.0f));
        AddRegion(copper("Cu4", 40.0f, 80.0f));
        // Results are reset once both regions are in place.
        ResetResults();
    } else {
        m_nCycles = kDefaultCycles;
        LoadDefaults();
    }
    CreateGraph();
    UpdateGraph();
}

CAESMultiplex::~CAESMultiplex() { StopRegions(); }

std::unique_ptr<CAcquisition> CAESMultiplex::CloneSetup() const
{
    // The default constructor loads the settings' regions. DeleteRegions drops them, so the clone
    // holds only copies of this multiplex's regions.
    auto clone = std::make_unique<CAESMultiplex>();
    clone->DeleteRegions();
    clone->m_nCycles = m_nCycles.load();
    // A copy of an acquired region starts from its sweeps per cycle, not from the sweeps
    // it accumulated.
    CloneRegionsInto(*clone, GetRegionListSize(),
                     [this](int i, CAESSurvey& survey) { survey.SetSweeps(SweepsPerCycle(i)); });
    // The count in use is copied separately from the list. Start refuses whenever the list holds
    // fewer regions than m_nRegions.
    clone->m_nRegions = m_nRegions.load();
    // The clone starts with no results. Its graph is of the kind the view options name, which
    // replaces the region graph the default constructor made.
    clone->ResetResults();
    clone->CreateGraph();
    clone->UpdateGraph();
    return clone;
}

// ---- Graph ------------------------------------------------------------------------------------

void CAESMultiplex::CreateGraph() { m_pGraph = NewGraph(RegionGraphNamed()); }

void CAESMultiplex::UseBarGraph()
{
    // Assigning the new graph destroys the old one here.
    m_pGraph = NewGraph(false);
    UpdateGraph();
}

void CAESMultiplex::UseRegionGraph()
{
    m_pGraph = NewGraph(true);
    UpdateGraph();
}

void CAESMultiplex::SetReadGraphKind(int kind) { g_readGraphKind = kind; }

// ---- Regions ----------------------------------------------------------------------------------

bool CAESMultiplex::RemoveRegion(CAESSurvey* region)
{
    // Declared outside the locked block so that the region is destroyed only after the lock is
    // released.
    std::unique_ptr<CAESSurvey> removed;
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        int i = -1;
        // TakeRegion reports the removed region's index through i. That index then keeps the
        // per-cycle sweeps and both result lists aligned with the remaining regions.
        removed = TakeRegion(region, &i);
        if (removed) {
            ForgetSweepsPerCycle(i);
            // The results stay one per region in use.
            if (i < static_cast<int>(m_rawResults.size()))
                m_rawResults.erase(m_rawResults.begin() + i);
            if (i < static_cast<int>(m_processedResults.size()))
                m_processedResults.erase(m_processedResults.begin() + i);
            m_nRegions = m_nRegions - 1;
        }
    }
    // Deleted without the lock: it joins its worker.
    return removed != nullptr;
}

// ---- The run ----------------------------------------------------------------------------------

int CAESMultiplex::Start(CQuillonDoc* notifyTarget, float additional, bool setUpHardware, int pointsRemaining)
{
    CSystemControl* control = AcquisitionControl();
    // Also refused while a run is already active.
    if (!control || m_bAcquiring || m_nRegions < 1 || GetRegionListSize() < m_nRegions)
        return 0;
    // An additional value of 1 or more is a continue by that many cycles, and only a completed run
    // can be continued. For example, additional 0.5 counts as a new run.
    const bool continued = additional >= 1.0f;
    if (continued && !m_bComplete)
        return 0;
    // Captured before PrepareRun; RefuseStart receives this value if the first region cannot
    // start.
    const int plannedCycles = m_nCycles;
    // A window for every region, when the options want the regions in windows of their own.
    if (GetViewOptions().m_bRegionsOwnWindow)
        platform::PostToMainWindow(platform::WM_COMMAND, kDisplayAllRegions, 0);
    PrepareRun(notifyTarget, additional, setUpHardware, pointsRemaining);
    // Uses the multiplex multiplier setpoint, whereas the survey uses its own setpoint. The lambda
    // hands the controller and this run's m_gunProperties to RefreshAndCopyTo.
    PrepareInstrument(*control, notifyTarget, setUpHardware, continued, control->m_dMultiplierSetpointPercentMultiplex,
                      [&] { SystemGunProperties().RefreshAndCopyTo(*control, m_gunProperties); }, false);

    // Only a continue calls KeepCycleStart.
    if (continued)
        KeepCycleStart();
    // 1 means the first region's scan has started. The other regions follow through
    // OnRegionComplete and StartNextPoint.
    if (StartCurrentRegion())
        return 1;
    // A region that cannot start (too few points) ends the run before it began.
    return RefuseStart(setUpHardware, plannedCycles, continued);
}

int CAESMultiplex::OnRegionComplete(CAcquisition* sender, bool finished) { return SequenceRegions(sender, finished); }

int CAESMultiplex::StartNextPoint(CQuillonDoc*) { return ContinueNextPoint(); }

int CAESMultiplex::FinishAcquisition() { return FinishRun(); }

void CAESMultiplex::OnAcquisitionComplete()
{
    // The acquiring flag stays set: the multiplex's run clears it after the results and
    // the history that follow this step.
    CompleteRunState(true);
    // Runs after CompleteRunState, so each region carries the run's gun properties into its own
    // info text and archive.
    CopyGunPropertiesToRegions();
    ReplayHistory(true);
    if (AcquisitionOptions().GetAutoDiffSmoothMultiplexes() && !IsDifferentiated())
        ApplyAutoDiffSmooth();
}

void CAESMultiplex::SetTargetCurrent(double amperes)
{
    CMultiplex::SetTargetCurrent(amperes);
    RecordTargetCurrent(amperes, m_gunProperties);
}

// ---- Processing and concentrations ----------------------------------------------------------

bool CAESMultiplex::ApplyProcessing(const QString& command, bool redraw)
{
    // The lock is held only while reading the emptiness of the processed results.
    // ApplyAESProcessing itself runs without it.
    bool noProcessedResults;
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        noProcessedResults = m_processedResults.empty();
    }
    // The lambda is the fallback to generic CMultiplex processing for commands the AES part does
    // not handle.
    return ApplyAESProcessing(command, redraw, noProcessedResults, [this](const QString& generic, bool again) {
        return CMultiplex::ApplyProcessing(generic, again);
    });
}

void CAESMultiplex::OnConcentrationRecorded()
{
    bool table = false;
    // The view options are read on the UI thread, and the answer comes back through table.
    platform::RunOnUiThread([&table] {
        const ViewOptions& options = GetViewOptions();
        table = options.m_bCreateAcTables && options.m_bCreateAcTableMultiplex;
    });
    if (table)
        AddConcentrationAnnotation();
}

bool CAESMultiplex::CanApplyProcessing(const QString& command)
{
    // A rule of 1 allows the command and 0 refuses it outright. A negative rule leaves the
    // decision to CMultiplex; for example, 0 returns false without asking the base class.
    const int rule = AESProcessingRule(command);
    return rule >= 0 ? rule == 1 : CMultiplex::CanApplyProcessing(command);
}

bool CAESMultiplex::ComputeAtomicConcentration()
{
    std::vector<CAESSurvey*> regions;
    std::vector<float> sensitivities;
    // The lambda appends one processed result of 0 each time GetConcentrationRegions calls it.
    if (!GetConcentrationRegions([this] { m_processedResults.push_back(std::make_unique<Result>(0)); }, regions,
                                 sensitivities))
        return false;
    std::vector<float> ratios;
    float sum = 0.0f;
    // Each ratio is the region's curve-0 peak-to-peak value divided by its sensitivity. For
    // example, spans 40 and 10 with factors 0.4 and 0.2 give 100 and 50; the sum is 150, so the
    // results are 66.7 % and 33.3 %.
    for (size_t i = 0; i < regions.size(); ++i) {
        ratios.push_back(RegionPeakToPeak(*regions[i], 0) / sensitivities[i]);
        sum += ratios.back();
    }
    // A zero sum would divide by zero, so the processed results keep their earlier values.
    if (sum == 0.0f)
        return false;
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    // Bounded by both sizes, so any ratios beyond the result list are dropped.
    for (size_t i = 0; i < ratios.size() && i < m_processedResults.size(); ++i)
        m_processedResults[i]->Set(ratios[i] / sum * 100.0f, 0);
    return true;
}

// ---- Settings ---------------------------------------------------------------------------------

int CAESMultiplex::EditSettings()
{
    MultiplexSettings settings;
    // The three callbacks fill and show the dialog, take back the cycle count, and do nothing
    // extra.
    return EditRegionSettings(
        settings,
        [&] {
            settings.nCycles = m_nCycles;
            return SettingsDialogs().EditMultiplexSettings(settings);
        },
        [&] { m_nCycles = settings.nCycles; }, [] {});
}

bool CAESMultiplex::LoadDefaults()
{
    // The empty lambda means the multiplex adds no settings of its own beyond cycles, dwell and
    // region count.
    return LoadRegionDefaults(SECTION_ACQUISITION_AES_MULTIPLEXES, QStringLiteral("aes_multiplex_number_of_cycles"),
                              kDefaultCycles, QStringLiteral("aes_multiplex_default_region_time_per_step"),
                              QStringLiteral("aes_multiplex_number_of_regions"), [](CSettingsTree&) {});
}

void CAESMultiplex::SaveDefaults()
{
    SaveRegionDefaults(SECTION_ACQUISITION_AES_MULTIPLEXES, QStringLiteral("aes_multiplex_number_of_cycles"),
                       QStringLiteral("aes_multiplex_default_region_time_per_step"),
                       QStringLiteral("aes_multiplex_number_of_regions"), [](CSettingsTree&) {});
}

// ---- Info text --------------------------------------------------------------------------------

void CAESMultiplex::GetInfoText(QString& text, const QString& region)
{
    // A region's own text takes precedence. The multiplex header is built only when
    // GetRegionInfoText returns false.
    if (GetRegionInfoText(text, region))
        return;
    text = platform::QFormatC("AES Multiplex\n\nCycles\t%d", m_nCycles.load());
    // Run conditions appear only once a run has started or finished.
    if (m_bComplete || m_bAcquiring)
        text += RunConditionsText(m_fMultiplierVoltage, m_gunProperties);
}

// ---- Archive ----------------------------------------------------------------------------------

void CAESMultiplex::WriteGraphBlock(CArchive& ar)
{
    const bool regionGraph = RegionGraphNamed();
    if (m_pGraph && IsRegionGraph(m_pGraph.get()) == regionGraph) {
        m_pGraph->Serialize(ar);
        return;
    }
    // This graph exists only to be written. It is destroyed on return, and m_pGraph is left
    // untouched.
    std::unique_ptr<CGraph> graph = NewGraph(regionGraph);
    AttachGraph(graph.get());
    graph->Serialize(ar);
}

void CAESMultiplex::ReadGraphBlock(CArchive& ar)
{
    const int kind = g_readGraphKind.load();
    // For example, kind 0 reads a bar graph, kind 1 a region graph, and -1 whatever the view
    // options name.
    std::unique_ptr<CGraph> graph = NewGraph(kind < 0 ? RegionGraphNamed() : kind == 1);
    graph->Serialize(ar);
    // The held graph is replaced only after the new one has been read.
    m_pGraph = std::move(graph);
}

void CAESMultiplex::Serialize(CArchive& ar)
{
    // The base block comes first, and a read has to consume the blocks in the same order.
    CMultiplex::Serialize(ar);
    // A reserved int after the multiplier voltage.
    SerializeAESBlock(ar, kAESMultiplexVersion, 4, [this](CArchive& block) {
        if (block.IsStoring())
            WriteGraphBlock(block);
        else
            ReadGraphBlock(block);
    });
}
