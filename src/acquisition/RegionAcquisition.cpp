// The region list of the multiplex and the depth profile, the operations they hand on to
// a named region, the region parts of their copies, settings and archive blocks, and
// what their AES kinds share: the instrument for a run, the processing handed to the
// regions and the frame of the text import.
#include "acquisition/RegionAcquisition.h"

#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionDocuments.h"
#include "acquisition/AcquisitionInstrument.h"
#include "acquisition/AcquisitionOptions.h"
#include "acquisition/AcquisitionTextFile.h"
#include "acquisition/ConcentrationSignal.h"
#include "acquisition/ElementLines.h"
#include "acquisition/SettingsDialogs.h"
#include "graph/Graph.h"
#include "instrument/SystemControl.h"
#include "platform/Archive.h"
#include "platform/NumberFormat.h"
#include "platform/UiBridge.h"
#include "platform/WaitCursor.h"
#include "settings/SettingsTree.h"

#include <algorithm>
#include <mutex>

using platform::CArchive;

namespace {

// The fewest bytes of a region block: the acquisition base block opens with five ints.
constexpr size_t kRegionBlockBytes = 5 * sizeof(int32_t);

// Builds a per-region settings key from a printf-style format, so region 2 with "region_%d_name"
// gives "region_2_name" and with "region_%d_" gives the prefix "region_2_".
QString RegionKey(const char* format, int index) { return platform::QFormatC(format, index); }

} // namespace

CRegionAcquisition::CRegionAcquisition() = default;

CRegionAcquisition::~CRegionAcquisition() = default;

// ---- Regions ----------------------------------------------------------------------------------

CAESSurvey* CRegionAcquisition::GetRegion(int index) const
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    // An index outside the list, negative or past the end, gives nullptr rather than failing.
    // Callers that loop up to m_nRegions depend on this to skip indices the list does not hold.
    return index >= 0 && index < static_cast<int>(m_regions.size()) ? m_regions[static_cast<size_t>(index)].get()
                                                                     : nullptr;
}

int CRegionAcquisition::GetRegionListSize() const
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    return static_cast<int>(m_regions.size());
}

CAESSurvey* CRegionAcquisition::FindRegion(const QString& name) const
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    // Only regions in use are searched: the smaller of the count in use and the list size. Stored
    // regions beyond that count are never found by name. With duplicate names, the first match
    // wins.
    const int inUse = std::min(m_nRegions.load(), static_cast<int>(m_regions.size()));
    for (int i = 0; i < inUse; ++i) {
        CAESSurvey* region = m_regions[static_cast<size_t>(i)].get();
        if (region && region->m_strName == name)
            return region;
    }
    return nullptr;
}

QStringList CRegionAcquisition::GetRegionNames() const
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    QStringList names;
    // Same bound as FindRegion, so the names listed are exactly the ones FindRegion can resolve.
    const int inUse = std::min(m_nRegions.load(), static_cast<int>(m_regions.size()));
    for (int i = 0; i < inUse; ++i)
        names << m_regions[static_cast<size_t>(i)]->m_strName;
    return names;
}

void CRegionAcquisition::AddRegion(std::unique_ptr<CAESSurvey> region)
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    m_regions.push_back(std::move(region));
    // Adding a region always makes every listed region count as in use.
    m_nRegions = static_cast<int>(m_regions.size());
}

void CRegionAcquisition::DeleteRegions()
{
    // The list is swapped out under the lock, so other threads see it empty at once.
    // OnRegionsDeleted runs under that same lock, letting the derived class drop its per-region
    // bookkeeping together with the regions.
    RegionArray regions;
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        regions.swap(m_regions);
        OnRegionsDeleted();
    }
    // Each region joins its worker as it goes, without the lock.
    regions.clear();
}

void CRegionAcquisition::ClearRegionData()
{
    // The loop runs to the count in use without taking the lock itself; GetRegion locks for each
    // lookup and returns nullptr past the list.
    for (int i = 0; i < m_nRegions; ++i) {
        if (CAESSurvey* region = GetRegion(i))
            region->ClearData();
    }
}

std::vector<const CAESSurvey*> CRegionAcquisition::RegionsInUse() const
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    std::vector<const CAESSurvey*> regions;
    for (int i = 0; i < std::min(m_nRegions.load(), static_cast<int>(m_regions.size())); ++i)
        regions.push_back(m_regions[static_cast<size_t>(i)].get());
    return regions;
}

std::unique_ptr<CAESSurvey> CRegionAcquisition::TakeRegion(CAESSurvey* region, int* index)
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    // Only regions in use are searched. The region leaves the list and ownership passes to the
    // caller, but m_nRegions is not changed here. *index receives the position it held, and
    // nullptr means the pointer is not among the regions in use.
    const int inUse = std::min(m_nRegions.load(), static_cast<int>(m_regions.size()));
    for (int i = 0; i < inUse; ++i) {
        if (m_regions[static_cast<size_t>(i)].get() != region)
            continue;
        std::unique_ptr<CAESSurvey> removed = std::move(m_regions[static_cast<size_t>(i)]);
        m_regions.erase(m_regions.begin() + i);
        if (index)
            *index = i;
        return removed;
    }
    return nullptr;
}

QString CRegionAcquisition::GetCurrentRegionName() const
{
    // While no region is running, m_nCurrentRegion is -1, so GetRegion returns nullptr and the
    // name comes back empty.
    const CAESSurvey* region = GetRegion(m_nCurrentRegion);
    return region ? region->m_strName : QString();
}

bool CRegionAcquisition::GetRegionInfoText(QString& text, const QString& region)
{
    // An empty name means no region at all, and the lookup is skipped. The region writes its own
    // text, addressed with no region name.
    CAESSurvey* survey = region.isEmpty() ? nullptr : FindRegion(region);
    if (!survey)
        return false;
    survey->GetInfoText(text, QString());
    return true;
}

// ---- Operations handed to the named region --------------------------------------------------

int CRegionAcquisition::SetEndpoints(platform::CDC* pDC, platform::CPoint first, platform::CPoint second,
                                     const platform::CRect& zoom, const QString& region)
{
    CAESSurvey* survey = FindRegion(region);
    // A name that matches no region in use returns 2 without touching any data.
    if (!survey)
        return 2;
    const int result = survey->SetEndpoints(pDC, first, second, zoom, region);
    // Only a result of 1 replays the history, so the processed curves are built again from the new
    // endpoints.
    if (result == 1)
        ReplayHistory(true);
    return result;
}

void CRegionAcquisition::EditMarkers(const QString& region)
{
    if (region.isEmpty())
        return;
    // The history is replayed whenever the region exists, whatever the marker dialog did.
    if (CAESSurvey* survey = FindRegion(region)) {
        survey->EditMarkers(QString());
        ReplayHistory(true);
    }
}

int CRegionAcquisition::EditData(const QString& region, int curve)
{
    CAESSurvey* survey = FindRegion(region);
    if (!survey)
        return 2;
    const int result = survey->EditData(region, curve);
    // A result of 1 means the region's data changed, so OnRegionDataEdited recomputes the values
    // derived from it.
    if (result == 1)
        OnRegionDataEdited();
    return result;
}

CTextAnnotation* CRegionAcquisition::InsertAnnotation(const QString& region)
{
    // A named region gets the annotation on its own graph. An empty name puts it on the multiplex
    // graph, or returns nullptr while there is none.
    if (!region.isEmpty()) {
        CAESSurvey* survey = FindRegion(region);
        return survey ? survey->InsertAnnotation(QString()) : nullptr;
    }
    return m_pGraph ? m_pGraph->NewTextAnnotation() : nullptr;
}

CGraph* CRegionAcquisition::GetGraph(const QString& region)
{
    // An empty name gives the multiplex graph; a named region is asked for its own graph with an
    // empty name.
    if (region.isEmpty())
        return m_pGraph.get();
    CAESSurvey* survey = FindRegion(region);
    return survey ? survey->GetGraph(QString()) : nullptr;
}

void CRegionAcquisition::UpdateGraph()
{
    // Attaching is posted to the UI thread. It is skipped while there is no graph or the
    // acquisition is detached.
    if (m_pGraph && !IsDetached())
        platform::RunOnUiThread([this] { AttachGraph(m_pGraph.get()); });
}

void CRegionAcquisition::AttachGraph(CGraph* graph)
{
    if (graph)
        graph->SetAcquisition(this);
}

bool CRegionAcquisition::HasEndpointMarker(bool want, const QString& region) const
{
    if (region.isEmpty())
        return CAcquisition::HasEndpointMarker(want, region);
    // The region answers for its own markers, which it holds with no region name.
    const CAESSurvey* survey = FindRegion(region);
    return survey && survey->HasEndpointMarker(want, QString());
}

// ---- The run ----------------------------------------------------------------------------------

void CRegionAcquisition::InstrumentOff()
{
    // Nothing happens without an acquisition control. The order is analyzer off, multiplier off,
    // then reblank.
    if (CSystemControl* control = AcquisitionControl()) {
        control->AnalyzerOff();
        control->MultiplierOff();
        control->ReblankAfterAcquisition();
    }
}

void CRegionAcquisition::PrepareInstrument(CSystemControl& control, CQuillonDoc* notifyTarget, bool setUpHardware,
                                           bool continued, double setpointPercent,
                                           const std::function<void()>& loadGun, bool gunAfterUnblank)
{
    IAcquisitionDocuments* documents = AcquisitionDocuments();
    // Without hardware setup, the voltage a sequence recorded for this target replaces the current
    // one when the documents provide it. Either way the regions get the multiplex's voltage, and
    // no instrument call is made.
    if (!setUpHardware) {
        float volts = 0.0f;
        if (documents && documents->GetSequenceMultiplierVoltage(notifyTarget, volts))
            m_fMultiplierVoltage = volts;
        CopyVoltageToRegions(m_fMultiplierVoltage);
        return;
    }
    platform::CWaitCursor waitCursor;
    SetMessageText(QStringLiteral("Initializing Electron Gun..."));
    // gunAfterUnblank chooses whether the gun settings are loaded before or after the beam is
    // un-blanked. loadGun runs exactly once on this path.
    if (!gunAfterUnblank)
        loadGun();
    // The run un-blanks a blanked beam as a survey does; its end blanks it again.
    control.UnblankForAcquisition();
    if (gunAfterUnblank)
        loadGun();
    // The target current is read only on a system using m_bUse7406.
    if (control.m_bUse7406) {
        SetMessageText(QStringLiteral("Reading Target Current..."));
        ReadTargetCurrent();
    }
    SetMessageText(QStringLiteral("Ramping Multiplier..."));
    RampMultiplier(control, continued, setpointPercent);
    // The ramped voltage is stored for the sequence, which is where the branch without hardware
    // setup reads it back.
    if (documents)
        documents->SetSequenceMultiplierVoltage(notifyTarget, m_fMultiplierVoltage);
    // The analyzer is switched on last, after the multiplier has its voltage, and the status text
    // is then cleared.
    control.AnalyzerOn();
    SetMessageText(QString());
}

int CRegionAcquisition::RefuseStart(bool setUpHardware, int plannedCycles, bool continued)
{
    // The instrument is shut down only if this start would have set it up. The run state goes back
    // to no region and no cycle.
    if (setUpHardware)
        InstrumentOff();
    m_bAcquiring = false;
    m_nCurrentRegion = -1;
    m_nCurrentCycle = -1;
    // A refused continue puts back the cycle count planned before the continue. The result is
    // always 0.
    if (continued)
        m_nCycles = plannedCycles;
    UpdateGraph();
    return 0;
}

void CRegionAcquisition::RampMultiplier(CSystemControl& control, bool continued, double setpointPercent)
{
    // A continued run reuses the stored voltage and restarts the multiplier only when that voltage
    // is non-zero. It does no search and does not copy the voltage to the regions.
    if (continued) {
        if (m_fMultiplierVoltage != 0.0f)
            control.StartMultiplier(m_fMultiplierVoltage, true);
        return;
    }
    float volts = m_fMultiplierVoltage;
    // A new run searches for the voltage at the highest region middle. For example, regions
    // 100–200 eV and 500–700 eV have middles 150 and 600, so the search uses 600.
    control.FindMultiplierVoltage(volts, HighestRegionMiddle(), setpointPercent);
    m_fMultiplierVoltage = volts;
    CopyVoltageToRegions(volts);
}

void CRegionAcquisition::CopyGunPropertiesToRegions()
{
    // The copy runs on the UI thread and covers every listed region, including those beyond the
    // count in use.
    platform::RunOnUiThread([this] {
        for (int i = 0; i < GetRegionListSize(); ++i)
            GetRegion(i)->m_gunProperties = m_gunProperties;
    });
}

// ---- Processing handed to the regions ------------------------------------------------------

void CRegionAcquisition::HandToRegions(const QString& command, bool redraw,
                                       const std::function<bool(const CAESSurvey&)>& takes)
{
    for (int i = 0; i < m_nRegions; ++i) {
        CAESSurvey* region = GetRegion(i);
        if (!region)
            continue;
        // A region the predicate rejects gets "Scale 1", but only before the multiplex is first
        // processed. That gives every region a processed curve, so all of them can be shown
        // processed together.
        if (takes(*region))
            region->ApplyProcessing(command, redraw);
        else if (!m_bProcessed)
            region->ApplyProcessing(QStringLiteral("Scale 1"), redraw);
    }
}

QString CRegionAcquisition::ShiftTarget(const QString& command)
{
    // The search for the blank starts at index 6, just past "Shift ", so it finds the blank after
    // the amount. "Shift 1.5 Cu" has its blank at 9 and yields "Cu"; with no second blank the
    // target is empty.
    const qsizetype blank = command.indexOf(QLatin1Char(' '), 6);
    return blank >= 0 ? command.mid(blank + 1) : QString();
}

int CRegionAcquisition::ShiftRegion(const QString& region, const QString& asked, int curve, float* shift,
                                    bool* recordAsProcessing, const std::function<void(float)>& recorded,
                                    const std::function<void()>& unrecorded)
{
    CAESSurvey* survey = FindRegion(region);
    if (!survey)
        return 2;
    // Null pointers default to recording the shift and to an amount of 0. The region may change
    // both, and they are written back to the caller only through non-null pointers.
    bool record = recordAsProcessing ? *recordAsProcessing : true;
    float amount = shift ? *shift : 0.0f;
    const int result = survey->ShiftData(asked, curve, &amount, &record);
    if (result == 1) {
        if (record) {
            // The other regions are carried along unchanged as processed spectra.
            if (!m_bProcessed) {
                for (int i = 0; i < m_nRegions; ++i) {
                    CAESSurvey* other = GetRegion(i);
                    if (other && other != survey)
                        other->ApplyProcessing(QStringLiteral("Scale 1"), true);
                }
            }
            recorded(amount);
        } else {
            unrecorded();
        }
    }
    if (shift)
        *shift = amount;
    if (recordAsProcessing)
        *recordAsProcessing = record;
    return result;
}

bool CRegionAcquisition::ApplyAESProcessing(const QString& command, bool redraw, bool unprocessed,
                                            const std::function<bool(const QString&, bool)>& generic)
{
    if (command.contains(QLatin1String("AtomicConcentration"))) {
        // Data stored as differentiated get processed copies to compute from.
        if (m_bStoredDifferentiated && unprocessed) {
            for (int i = 0; i < m_nRegions; ++i) {
                if (CAESSurvey* region = GetRegion(i))
                    region->ApplyProcessing(QStringLiteral("Scale"), redraw);
            }
            m_bProcessed = true;
            SetViewProcessed(true);
        }
        if (!ComputeAtomicConcentration()) {
            // The history is replayed, so the processed values match the processed
            // curves again. A replay empties the history and records each command again
            // as it applies, so the failed command is not met a second time.
            ReplayHistory(redraw);
            return false;
        }
        // The command enters the history only after a successful computation.
        AppendHistory(command);
        OnConcentrationRecorded();
    } else if (command.contains(QLatin1String("Differentiate"))) {
        for (int i = 0; i < m_nRegions; ++i) {
            CAESSurvey* region = GetRegion(i);
            if (!region)
                continue;
            region->ApplyProcessing(QStringLiteral("Differentiate"), redraw);
            // Each region is differentiated and then divided by its step width, so a region at 0.5
            // eV per step gets "Scale 2".
            region->ApplyProcessing(platform::QFormatC("Scale %g", 1.0 / double(region->GetEvPerStep())), redraw);
        }
        RecordProcessing(command);
    } else {
        // Any command other than AtomicConcentration or Differentiate goes to the generic handler,
        // and its result is returned without the redraw below.
        return generic(command, redraw);
    }
    if (redraw)
        UpdateGraph();
    return true;
}

bool CRegionAcquisition::GetConcentrationRegions(const std::function<void()>& placeholder,
                                                 std::vector<CAESSurvey*>& regions, std::vector<float>& sensitivities)
{
    const std::unique_ptr<IElementLines> table = OpenElementLines();
    // It fails when the element line table is not loaded, or when the data is neither
    // differentiated nor stored differentiated.
    if (!table->IsLoaded() || !(IsDifferentiated() || m_bStoredDifferentiated))
        return false;
    // The old processed values are dropped before any region is checked, so a later failure leaves
    // none behind.
    DeleteProcessedValues();
    const int inUse = m_nRegions;
    for (int i = 0; i < inUse; ++i) {
        {
            std::lock_guard<std::recursive_mutex> lock(DataMutex());
            // The placeholder runs under the data mutex once per region, before that region is
            // looked up.
            placeholder();
        }
        CAESSurvey* region = GetRegion(i);
        if (!region)
            return false;
        const float sensitivity = RegionSensitivity(*table, region->m_strName);
        // A region whose name gives a sensitivity of 0 ends the collection with false. Regions
        // gathered before it stay in the output vectors and are already switched to processed
        // view.
        if (sensitivity == 0.0f)
            return false;
        region->SetViewProcessed(true);
        regions.push_back(region);
        sensitivities.push_back(sensitivity);
    }
    return true;
}

int CRegionAcquisition::AESProcessingRule(const QString& command) const
{
    // Nothing may be applied while acquiring. Differentiate gets 1 only when the data has no
    // concentration and is not differentiated in either form.
    if (m_bAcquiring)
        return 0;
    const bool concentration = HasAtomicConcentration();
    const bool differentiated = IsDifferentiated() || m_bStoredDifferentiated;
    if (command.contains(QLatin1String("Differentiate")) && !concentration && !differentiated)
        return 1;
    // AtomicConcentration gets 0 unless the data is differentiated and has no concentration yet.
    // Every other case returns -1.
    if (command == QLatin1String("AtomicConcentration") && !(differentiated && !concentration))
        return 0;
    return -1;
}

void CRegionAcquisition::RecordProcessing(const QString& command)
{
    // The processed values are rebuilt from the regions' new curves before the flag, the view and
    // the history change.
    RebuildProcessedValues();
    m_bProcessed = true;
    SetViewProcessed(true);
    AppendHistory(command);
}

int CRegionAcquisition::RevertRegionProcessing(bool redraw)
{
    DeleteProcessedValues();
    // Every listed region is reverted, including those beyond the count in use. The result is
    // always 1.
    for (int i = 0; i < GetRegionListSize(); ++i) {
        if (CAESSurvey* region = GetRegion(i))
            region->RevertProcessing(true);
    }
    m_bProcessed = false;
    ClearHistory();
    SetViewProcessed(false);
    if (redraw)
        UpdateGraph();
    return 1;
}

// ---- Settings ------------------------------------------------------------------------------------

int CRegionAcquisition::EditRegionSettings(RegionSettings& settings, const std::function<int()>& run,
                                           const std::function<void()>& take, const std::function<void()>& gunTaken)
{
    // While acquiring, the dialog is not opened and the result is cancel.
    if (m_bAcquiring)
        return SETTINGS_RESULT_CANCEL;
    GiveRegionSettings(*this, settings);
    const int result = run();
    if (result == SETTINGS_RESULT_APPLY || result == SETTINGS_RESULT_ACQUIRE) {
        // Apply and Acquire both take the regions from the dialog. They then reset the values and
        // revert processing, because results and history from the old regions no longer fit, and
        // only after that run the caller's take and save the defaults.
        TakeRegions(*this, settings);
        ResetValues();
        RevertProcessing(true);
        take();
        m_bAutoDiffSmooth = settings.bAutoDiffSmooth;
        m_fRegionTimePerStep = settings.fRegionTimePerStep;
        SaveDefaults();
        UpdateGraph();
    } else if (result == SETTINGS_RESULT_GUN) {
        TakeGunProperties(*this, settings);
        gunTaken();
    }
    return result;
}

bool CRegionAcquisition::LoadRegionDefaults(SettingsSection section, const QString& cyclesKey, int defaultCycles,
                                            const QString& timeKey, const QString& countKey,
                                            const std::function<void(CSettingsTree&)>& loadOwn)
{
    // A complete multiplex keeps its own settings, and false tells the caller nothing was loaded.
    if (m_bComplete)
        return false;
    CSettingsTree& tree = GetSettingsTree();
    tree.LoadSettings();
    m_nCycles = tree.GetSetting(section, cyclesKey, defaultCycles);
    m_fRegionTimePerStep = tree.GetSetting(section, timeKey, m_fRegionTimePerStep);
    loadOwn(tree);
    // The stored regions replace the current ones only when the option to load previous settings
    // is on; otherwise the regions are kept.
    if (AcquisitionOptions().GetLoadPreviousMuxProfileSettings()) {
        LoadRegionSettings(tree, section, tree.GetSetting(section, countKey, 0));
        ResetValues();
    }
    return true;
}

void CRegionAcquisition::SaveRegionDefaults(SettingsSection section, const QString& cyclesKey, const QString& timeKey,
                                            const QString& countKey,
                                            const std::function<void(CSettingsTree&)>& saveOwn)
{
    CSettingsTree& tree = GetSettingsTree();
    tree.SetSetting(section, cyclesKey, m_nCycles.load());
    tree.SetSetting(section, timeKey, m_fRegionTimePerStep);
    saveOwn(tree);
    // The count in use is written, and SaveRegionSettings writes that many regions, capped at the
    // list size.
    tree.SetSetting(section, countKey, m_nRegions.load());
    SaveRegionSettings(tree, section);
    tree.SaveSettings();
}

// ---- The archive block ---------------------------------------------------------------------------

void CRegionAcquisition::SerializeAESBlock(CArchive& ar, int32_t version, int reservedBytes,
                                           const std::function<void(CArchive&)>& graphBlock)
{
    if (ar.IsStoring()) {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        ar << version;
        WriteRegionBlocks(ar);
        ar << m_fMultiplierVoltage.load();
        // The reserved field is one byte when reservedBytes is 1, otherwise a 4-byte int, and its
        // value is always 0. The loading branch must read the same width.
        if (reservedBytes == 1)
            ar << uint8_t(0);
        else
            ar << int32_t(0);
        m_gunProperties.Serialize(ar);
        graphBlock(ar);
        return;
    }
    int32_t stored = 0;
    ar >> stored;
    // The regions are read into a local list and replace the current ones only after the gun and
    // graph blocks. If the archive throws partway, the multiplex keeps its old regions.
    RegionArray regions = ReadRegionBlocks(ar);
    float volts = 0.0f;
    ar >> volts;
    // Blocks of version 0 have no reserved field. From version 1 on it is read with the same width
    // as written and ignored.
    if (stored >= 1) {
        if (reservedBytes == 1) {
            uint8_t reserved = 0;
            ar >> reserved;
        } else {
            int32_t reserved = 0;
            ar >> reserved;
        }
    }
    m_gunProperties.Serialize(ar);
    graphBlock(ar);
    ReplaceRegions(std::move(regions));
    m_fMultiplierVoltage = volts;
    UpdateGraph();
}

// ---- The text import ----------------------------------------------------------------------------

bool CRegionAcquisition::ImportRegionText(
    platform::CTextFile& file, const std::function<bool(CRegionTextLines&, const CAESGunProperties&, QString&)>& read,
    const std::function<void(const CAESGunProperties&)>& take)
{
    // Everything is cleared before the file is read. A read that fails leaves an empty, incomplete
    // multiplex, and the graph is still updated to show it.
    DeleteRegions();
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        DeleteAllValues();
        m_nRegions = 0;
        m_bProcessed = false;
        m_bViewProcessed = false;
        m_bComplete = false;
        ClearHistory();
    }
    // The system gun properties are fetched once and passed to both the reader and the take step,
    // so the imported regions and the multiplex agree on them.
    const CAESGunProperties gun = RefreshedSystemGunProperties();
    if (!ReadRegionTextFile(file, [&](CRegionTextLines& lines, QString& error) { return read(lines, gun, error); })) {
        UpdateGraph();
        return false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        // The caller's take installs the parsed regions and values under the lock. Imported data
        // then has no multiplier voltage, is not stored differentiated, and counts as complete.
        take(gun);
        m_gunProperties.Copy(gun);
        m_fMultiplierVoltage = 0.0f;
        m_bStoredDifferentiated = false;
        m_bComplete = true;
    }
    UpdateGraph();
    return true;
}

// ---- Curves of one value per region ----------------------------------------------------------

bool CRegionAcquisition::GetShownRange(const CurveList& raw, const CurveList& processed, float* minimum,
                                       float* maximum) const
{
    // Concentrations shown as processed always span 0 to 100 percent, whatever the values are.
    if (HasAtomicConcentration() && m_bViewProcessed) {
        *minimum = 0.0f;
        *maximum = 100.0f;
        return true;
    }
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    const CurveList& curves = m_bViewProcessed ? processed : raw;
    *minimum = VALUE_UNSET;
    *maximum = 0.0f;
    for (int i = 0; i < m_nRegions; ++i) {
        const CData<float>* curve = i < static_cast<int>(curves.size()) ? curves[static_cast<size_t>(i)].get() : nullptr;
        // Any region in use without a curve, or with an empty one, makes the whole range
        // unavailable.
        if (!curve || curve->GetCount() == 0)
            return false;
        *minimum = std::min(*minimum, curve->GetMinimum());
        *maximum = std::max(*maximum, curve->GetMaximum());
    }
    return true;
}

void CRegionAcquisition::ResetCurves(CurveList& curves)
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    curves.clear();
    // The list is rebuilt with one empty curve per region in use.
    for (int i = 0; i < m_nRegions; ++i)
        curves.push_back(std::make_unique<CData<float>>(0));
}

// ---- The multiplier and setup copies -----------------------------------------------------------

void CRegionAcquisition::CopyVoltageToRegions(float volts)
{
    for (int i = 0; i < GetRegionListSize(); ++i)
        GetRegion(i)->m_fMultiplierVoltage = volts;
}

float CRegionAcquisition::HighestRegionMiddle() const
{
    float energy = 0.0f;
    // The energy starts at 0, so the result is never negative, and it is 0 when no region is in
    // use.
    for (int i = 0; i < m_nRegions; ++i) {
        const CAESSurvey* region = GetRegion(i);
        energy = std::max(energy, region->m_fStartEnergy + (region->m_fEndEnergy - region->m_fStartEnergy) * 0.5f);
    }
    return energy;
}

void CRegionAcquisition::CloneRegionsInto(CRegionAcquisition& clone, int count,
                                          const std::function<void(int, CAESSurvey&)>& adjust) const
{
    for (int i = 0; i < count; ++i) {
        const CAESSurvey* region = GetRegion(i);
        if (!region)
            continue;
        // Each copy is a setup copy of the region; copies that are not AES surveys are skipped.
        // The name is set explicitly after the copy, and adjust may then change the copy per
        // index.
        std::unique_ptr<CAcquisition> copy = region->CloneSetup();
        auto* survey = dynamic_cast<CAESSurvey*>(copy.get());
        if (!survey)
            continue;
        survey->m_strName = region->m_strName;
        if (adjust)
            adjust(i, *survey);
        // Ownership moves from the unique_ptr to the clone's list. Only the clone's data mutex is
        // taken, and only while the region is added.
        copy.release();
        std::lock_guard<std::recursive_mutex> lock(clone.DataMutex());
        clone.m_regions.emplace_back(survey);
    }
}

// ---- Archive and settings ------------------------------------------------------------------------

void CRegionAcquisition::WriteRegionBlocks(CArchive& ar)
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    // The whole list is written, including regions beyond the count in use, so they survive a
    // round trip.
    ar << int32_t(m_regions.size());
    for (const auto& region : m_regions)
        region->Serialize(ar);
}

CRegionAcquisition::RegionArray CRegionAcquisition::ReadRegionBlocks(CArchive& ar)
{
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw platform::CArchiveException(platform::CArchiveException::badCount, "negative region list");
    // The count is checked against at least 20 bytes per region before any region is made. For
    // example, a count of 3 needs at least 60 bytes.
    ar.CheckCount(static_cast<uint64_t>(count), kRegionBlockBytes);
    // Regions beyond the count in use stay in the list (and are written back); a count in
    // use above the list is damage.
    if (m_nRegions > count)
        throw platform::CArchiveException(platform::CArchiveException::badCount, "more regions in use than stored");
    RegionArray regions;
    regions.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto region = std::make_unique<CAESSurvey>();
        region->Serialize(ar);
        regions.push_back(std::move(region));
    }
    return regions;
}

void CRegionAcquisition::ReplaceRegions(RegionArray regions)
{
    // The old regions are deleted through DeleteRegions, so the derived class forgets its
    // per-region state before the new list is installed.
    DeleteRegions();
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    m_regions = std::move(regions);
}

void CRegionAcquisition::LoadRegionSettings(CSettingsTree& tree, SettingsSection section, int count)
{
    // The current regions are dropped and the count is set to 0 first; AddRegion then raises the
    // count with each stored region.
    DeleteRegions();
    m_nRegions = 0;
    for (int i = 0; i < count; ++i) {
        auto region = std::make_unique<CAESSurvey>();
        region->m_strName = tree.GetSetting(section, RegionKey("region_%d_name", i), QString());
        region->LoadParameters(section, RegionKey("region_%d_", i));
        AddRegion(std::move(region));
    }
}

void CRegionAcquisition::SaveRegionSettings(CSettingsTree& tree, SettingsSection section)
{
    // Regions are saved at indices 0 upward under the same keys LoadRegionSettings reads, so the
    // order of the list is kept.
    const int inUse = std::min(m_nRegions.load(), GetRegionListSize());
    for (int i = 0; i < inUse; ++i) {
        CAESSurvey* region = GetRegion(i);
        tree.SetSetting(section, RegionKey("region_%d_name", i), region->m_strName);
        region->SaveParameters(section, RegionKey("region_%d_", i));
    }
}
