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

constexpr int32_t kAESMultiplexVersion = 1;
constexpr int kDefaultCycles = 10;
// The main window's Display All Regions command.
constexpr unsigned kDisplayAllRegions = 32950;
constexpr float kDefaultRegionTimePerStep = 50.0f;

std::atomic<int> g_readGraphKind{-1};

bool RegionGraphNamed() { return GetViewOptions().m_bMultiplexSurveyGraph; }

std::unique_ptr<CGraph> NewGraph(bool regionGraph)
{
    if (regionGraph)
        return std::make_unique<CAESMultiplexRegionGraph>();
    return std::make_unique<CAESMultiplexGraph>();
}

bool IsRegionGraph(const CGraph* graph) { return dynamic_cast<const CAESMultiplexRegionGraph*>(graph) != nullptr; }

} // namespace

IMPLEMENT_SERIAL_CLASS(CAESMultiplex, 0)

// ---- Construction ---------------------------------------------------------------------------

CAESMultiplex::CAESMultiplex()
{
    m_nCycles = kDefaultCycles;
    m_fRegionTimePerStep = kDefaultRegionTimePerStep;
    LoadDefaults();
    m_pGraph = std::make_unique<CAESMultiplexRegionGraph>();
    UpdateGraph();
}

CAESMultiplex::CAESMultiplex(bool calibration)
{
    m_bCalibration = true;
    m_fRegionTimePerStep = kDefaultRegionTimePerStep;
    if (calibration) {
        m_nCycles = 1;
        auto copper = [](const char* name, float start, float end) {
            auto region = std::make_unique<CAESSurvey>(start, end, 0.1f, 50.0f, 1);
            region->m_strName = QString::fromLatin1(name);
            return region;
        };
        AddRegion(copper("Cu1", 875.0f, 935.0f));
        AddRegion(copper("Cu4", 40.0f, 80.0f));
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
    auto clone = std::make_unique<CAESMultiplex>();
    clone->DeleteRegions();
    clone->m_nCycles = m_nCycles.load();
    // A copy of an acquired region starts from its sweeps per cycle, not from the sweeps
    // it accumulated.
    CloneRegionsInto(*clone, GetRegionListSize(),
                     [this](int i, CAESSurvey& survey) { survey.SetSweeps(SweepsPerCycle(i)); });
    clone->m_nRegions = m_nRegions.load();
    clone->ResetResults();
    clone->CreateGraph();
    clone->UpdateGraph();
    return clone;
}

// ---- Graph ------------------------------------------------------------------------------------

void CAESMultiplex::CreateGraph() { m_pGraph = NewGraph(RegionGraphNamed()); }

void CAESMultiplex::UseBarGraph()
{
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
    std::unique_ptr<CAESSurvey> removed;
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        int i = -1;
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

void CAESMultiplex::RampMultiplier(CSystemControl& control, bool continued)
{
    if (continued) {
        if (m_fMultiplierVoltage != 0.0f)
            control.StartMultiplier(m_fMultiplierVoltage, true);
        return;
    }
    float volts = m_fMultiplierVoltage;
    control.FindMultiplierVoltage(volts, HighestRegionMiddle(), control.m_dMultiplierSetpointPercentMultiplex);
    m_fMultiplierVoltage = volts;
    CopyVoltageToRegions(volts);
}

int CAESMultiplex::Start(CQuillonDoc* notifyTarget, float additional, bool setUpHardware, int pointsRemaining)
{
    CSystemControl* control = AcquisitionControl();
    if (!control || m_bAcquiring || m_nRegions < 1 || GetRegionListSize() < m_nRegions)
        return 0;
    const bool continued = additional >= 1.0f;
    if (continued && !m_bComplete)
        return 0;
    const int plannedCycles = m_nCycles;
    // A window for every region, when the options want the regions in windows of their own.
    if (GetViewOptions().m_bRegionsOwnWindow)
        platform::PostToMainWindow(platform::WM_COMMAND, kDisplayAllRegions, 0);
    PrepareRun(notifyTarget, additional, setUpHardware, pointsRemaining);

    IAcquisitionDocuments* documents = AcquisitionDocuments();
    if (setUpHardware) {
        platform::CWaitCursor waitCursor;
        SetMessageText(QStringLiteral("Initializing Electron Gun..."));
        SystemGunProperties().RefreshAndCopyTo(*control, m_gunProperties);
        // The run un-blanks a blanked beam as a survey does; its end blanks it again.
        control->UnblankForAcquisition();
        if (control->m_bUse7406) {
            SetMessageText(QStringLiteral("Reading Target Current..."));
            ReadTargetCurrent();
        }
        SetMessageText(QStringLiteral("Ramping Multiplier..."));
        RampMultiplier(*control, continued);
        if (documents)
            documents->SetSequenceMultiplierVoltage(notifyTarget, m_fMultiplierVoltage);
        control->AnalyzerOn();
        SetMessageText(QString());
    } else {
        float volts = 0.0f;
        if (documents && documents->GetSequenceMultiplierVoltage(notifyTarget, volts))
            m_fMultiplierVoltage = volts;
        CopyVoltageToRegions(m_fMultiplierVoltage);
    }

    if (continued)
        KeepCycleStart();
    if (StartCurrentRegion())
        return 1;
    // A region that cannot start (too few points) ends the run before it began.
    if (setUpHardware)
        InstrumentOff();
    m_bAcquiring = false;
    m_nCurrentRegion = -1;
    m_nCurrentCycle = -1;
    if (continued)
        m_nCycles = plannedCycles;
    UpdateGraph();
    return 0;
}

int CAESMultiplex::OnRegionComplete(CAcquisition* sender, bool finished) { return SequenceRegions(sender, finished); }

int CAESMultiplex::StartNextPoint(CQuillonDoc*) { return ContinueNextPoint(); }

int CAESMultiplex::FinishAcquisition() { return FinishRun(); }

void CAESMultiplex::OnAcquisitionComplete()
{
    CompleteRunState(true);
    // The regions' gun properties are read by their windows' info texts, so they change
    // on the UI thread.
    platform::RunOnUiThread([this] {
        for (int i = 0; i < GetRegionListSize(); ++i)
            GetRegion(i)->m_gunProperties = m_gunProperties;
    });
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
    if (command.contains(QLatin1String("AtomicConcentration"))) {
        bool noProcessedResults;
        {
            std::lock_guard<std::recursive_mutex> lock(DataMutex());
            noProcessedResults = m_processedResults.empty();
        }
        // Data stored as differentiated get processed copies to compute from.
        if (m_bStoredDifferentiated && noProcessedResults) {
            for (int i = 0; i < m_nRegions; ++i) {
                if (CAESSurvey* region = GetRegion(i))
                    region->ApplyProcessing(QStringLiteral("Scale"), redraw);
            }
            m_bProcessed = true;
            SetViewProcessed(true);
        }
        if (!ComputeAtomicConcentration()) {
            // The history is replayed, so the processed results match the processed
            // curves again. A replay empties the history and records each command again
            // as it applies, so the failed command is not met a second time.
            ReplayHistory(redraw);
            return false;
        }
        AppendHistory(command);
        bool table = false;
        platform::RunOnUiThread([&table] {
            const ViewOptions& options = GetViewOptions();
            table = options.m_bCreateAcTables && options.m_bCreateAcTableMultiplex;
        });
        if (table)
            AddConcentrationAnnotation();
    } else if (command.contains(QLatin1String("Differentiate"))) {
        // Each region with its own point count, then per eV; the command's own count is
        // only recorded.
        for (int i = 0; i < m_nRegions; ++i) {
            CAESSurvey* region = GetRegion(i);
            if (!region)
                continue;
            region->ApplyProcessing(QStringLiteral("Differentiate"), redraw);
            region->ApplyProcessing(platform::QFormatC("Scale %g", 1.0 / double(region->GetEvPerStep())), redraw);
        }
        RecordProcessing(command);
    } else {
        return CMultiplex::ApplyProcessing(command, redraw);
    }
    if (redraw)
        UpdateGraph();
    return true;
}

bool CAESMultiplex::CanApplyProcessing(const QString& command)
{
    if (m_bAcquiring)
        return false;
    const bool concentration = HasAtomicConcentration();
    const bool differentiated = IsDifferentiated() || m_bStoredDifferentiated;
    if (command.contains(QLatin1String("Differentiate")) && !concentration && !differentiated)
        return true;
    if (command == QLatin1String("AtomicConcentration") && !(differentiated && !concentration))
        return false;
    return CMultiplex::CanApplyProcessing(command);
}

bool CAESMultiplex::ComputeAtomicConcentration()
{
    const std::unique_ptr<IElementLines> table = OpenElementLines();
    if (!table->IsLoaded() || !(IsDifferentiated() || m_bStoredDifferentiated))
        return false;
    DeleteProcessedResults();
    std::vector<float> ratios;
    float sum = 0.0f;
    for (int i = 0; i < m_nRegions; ++i) {
        CAESSurvey* region = GetRegion(i);
        {
            std::lock_guard<std::recursive_mutex> lock(DataMutex());
            m_processedResults.push_back(std::make_unique<Result>(0));
        }
        if (!region)
            return false;
        const float sensitivity = RegionSensitivity(*table, region->m_strName);
        if (sensitivity == 0.0f)
            return false;
        region->SetViewProcessed(true);
        ratios.push_back(RegionPeakToPeak(*region, 0) / sensitivity);
        sum += ratios.back();
    }
    if (sum == 0.0f)
        return false;
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    for (size_t i = 0; i < ratios.size() && i < m_processedResults.size(); ++i)
        m_processedResults[i]->Set(ratios[i] / sum * 100.0f, 0);
    return true;
}

// ---- Settings ---------------------------------------------------------------------------------

int CAESMultiplex::EditSettings()
{
    // The regions are replaced on Apply: never under a running scan.
    if (m_bAcquiring)
        return SETTINGS_RESULT_CANCEL;
    MultiplexSettings settings;
    GiveRegionSettings(*this, settings);
    settings.nCycles = m_nCycles;
    const int result = SettingsDialogs().EditMultiplexSettings(settings);
    if (result == SETTINGS_RESULT_APPLY || result == SETTINGS_RESULT_ACQUIRE) {
        TakeRegions(*this, settings);
        ResetResults();
        RevertProcessing(true);
        m_nCycles = settings.nCycles;
        m_bAutoDiffSmooth = settings.bAutoDiffSmooth;
        m_fRegionTimePerStep = settings.fRegionTimePerStep;
        SaveDefaults();
        UpdateGraph();
    } else if (result == SETTINGS_RESULT_GUN) {
        TakeGunProperties(*this, settings);
    }
    return result;
}

bool CAESMultiplex::LoadDefaults()
{
    if (m_bComplete)
        return false;
    CSettingsTree& tree = GetSettingsTree();
    tree.LoadSettings();
    const SettingsSection section = SECTION_ACQUISITION_AES_MULTIPLEXES;
    m_nCycles = tree.GetSetting(section, QStringLiteral("aes_multiplex_number_of_cycles"), kDefaultCycles);
    m_fRegionTimePerStep =
        tree.GetSetting(section, QStringLiteral("aes_multiplex_default_region_time_per_step"), m_fRegionTimePerStep);
    if (AcquisitionOptions().GetLoadPreviousMuxProfileSettings()) {
        LoadRegionSettings(tree, section,
                           tree.GetSetting(section, QStringLiteral("aes_multiplex_number_of_regions"), 0));
        ResetResults();
    }
    return true;
}

void CAESMultiplex::SaveDefaults()
{
    CSettingsTree& tree = GetSettingsTree();
    const SettingsSection section = SECTION_ACQUISITION_AES_MULTIPLEXES;
    tree.SetSetting(section, QStringLiteral("aes_multiplex_number_of_cycles"), m_nCycles.load());
    tree.SetSetting(section, QStringLiteral("aes_multiplex_default_region_time_per_step"), m_fRegionTimePerStep);
    tree.SetSetting(section, QStringLiteral("aes_multiplex_number_of_regions"), m_nRegions.load());
    SaveRegionSettings(tree, section);
    tree.SaveSettings();
}

// ---- Info text --------------------------------------------------------------------------------

void CAESMultiplex::GetInfoText(QString& text, const QString& region)
{
    if (GetRegionInfoText(text, region))
        return;
    text = platform::QFormatC("AES Multiplex\n\nCycles\t%d", m_nCycles.load());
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
    std::unique_ptr<CGraph> graph = NewGraph(regionGraph);
    graph->SetAcquisition(this);
    graph->Serialize(ar);
}

void CAESMultiplex::ReadGraphBlock(CArchive& ar)
{
    const int kind = g_readGraphKind.load();
    std::unique_ptr<CGraph> graph = NewGraph(kind < 0 ? RegionGraphNamed() : kind == 1);
    graph->Serialize(ar);
    m_pGraph = std::move(graph);
}

void CAESMultiplex::Serialize(CArchive& ar)
{
    CMultiplex::Serialize(ar);
    if (ar.IsStoring()) {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        ar << kAESMultiplexVersion;
        WriteRegionBlocks(ar);
        ar << m_fMultiplierVoltage.load() << int32_t(0);
        m_gunProperties.Serialize(ar);
        WriteGraphBlock(ar);
        return;
    }
    int32_t version = 0;
    ar >> version;
    RegionArray regions = ReadRegionBlocks(ar);
    float volts = 0.0f;
    ar >> volts;
    if (version >= 1) {
        int32_t reserved = 0;
        ar >> reserved;
    }
    m_gunProperties.Serialize(ar);
    ReadGraphBlock(ar);
    ReplaceRegions(std::move(regions));
    m_fMultiplierVoltage = volts;
    UpdateGraph();
}
