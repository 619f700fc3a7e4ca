// The region list of the multiplex and the depth profile, the operations they hand on to
// a named region, and the region parts of their copies, settings and archive blocks.
#include "acquisition/RegionAcquisition.h"

#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionInstrument.h"
#include "graph/Graph.h"
#include "instrument/SystemControl.h"
#include "platform/Archive.h"
#include "platform/NumberFormat.h"
#include "platform/UiBridge.h"
#include "settings/SettingsTree.h"

#include <algorithm>
#include <mutex>

using platform::CArchive;

namespace {

// The fewest bytes of a region block: the acquisition base block opens with five ints.
constexpr size_t kRegionBlockBytes = 5 * sizeof(int32_t);

QString RegionKey(const char* format, int index) { return platform::QFormatC(format, index); }

} // namespace

CRegionAcquisition::CRegionAcquisition() = default;

CRegionAcquisition::~CRegionAcquisition() = default;

// ---- Regions ----------------------------------------------------------------------------------

CAESSurvey* CRegionAcquisition::GetRegion(int index) const
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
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
    const int inUse = std::min(m_nRegions.load(), static_cast<int>(m_regions.size()));
    for (int i = 0; i < inUse; ++i)
        names << m_regions[static_cast<size_t>(i)]->m_strName;
    return names;
}

void CRegionAcquisition::AddRegion(std::unique_ptr<CAESSurvey> region)
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    m_regions.push_back(std::move(region));
    m_nRegions = static_cast<int>(m_regions.size());
}

void CRegionAcquisition::DeleteRegions()
{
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
    for (int i = 0; i < m_nRegions; ++i) {
        if (CAESSurvey* region = GetRegion(i))
            region->ClearData();
    }
}

std::unique_ptr<CAESSurvey> CRegionAcquisition::TakeRegion(CAESSurvey* region, int* index)
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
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
    const CAESSurvey* region = GetRegion(m_nCurrentRegion);
    return region ? region->m_strName : QString();
}

bool CRegionAcquisition::GetRegionInfoText(QString& text, const QString& region)
{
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
    if (!survey)
        return 2;
    const int result = survey->SetEndpoints(pDC, first, second, zoom, region);
    if (result == 1)
        ReplayHistory(true);
    return result;
}

void CRegionAcquisition::EditMarkers(const QString& region)
{
    if (region.isEmpty())
        return;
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
    if (result == 1)
        OnRegionDataEdited();
    return result;
}

CTextAnnotation* CRegionAcquisition::InsertAnnotation(const QString& region)
{
    if (!region.isEmpty()) {
        CAESSurvey* survey = FindRegion(region);
        return survey ? survey->InsertAnnotation(QString()) : nullptr;
    }
    return m_pGraph ? m_pGraph->NewTextAnnotation() : nullptr;
}

CGraph* CRegionAcquisition::GetGraph(const QString& region)
{
    if (region.isEmpty())
        return m_pGraph.get();
    CAESSurvey* survey = FindRegion(region);
    return survey ? survey->GetGraph(QString()) : nullptr;
}

void CRegionAcquisition::UpdateGraph()
{
    if (m_pGraph && !IsDetached())
        platform::RunOnUiThread([this] { m_pGraph->SetAcquisition(this); });
}

// ---- The run ----------------------------------------------------------------------------------

void CRegionAcquisition::InstrumentOff()
{
    if (CSystemControl* control = AcquisitionControl()) {
        control->AnalyzerOff();
        control->MultiplierOff();
        control->ReblankAfterAcquisition();
    }
}

// ---- Curves of one value per region ----------------------------------------------------------

bool CRegionAcquisition::GetShownRange(const CurveList& raw, const CurveList& processed, float* minimum,
                                       float* maximum) const
{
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
        std::unique_ptr<CAcquisition> copy = region->CloneSetup();
        auto* survey = dynamic_cast<CAESSurvey*>(copy.get());
        if (!survey)
            continue;
        survey->m_strName = region->m_strName;
        if (adjust)
            adjust(i, *survey);
        copy.release();
        std::lock_guard<std::recursive_mutex> lock(clone.DataMutex());
        clone.m_regions.emplace_back(survey);
    }
}

// ---- Archive and settings ------------------------------------------------------------------------

void CRegionAcquisition::WriteRegionBlocks(CArchive& ar)
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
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
    DeleteRegions();
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    m_regions = std::move(regions);
}

void CRegionAcquisition::LoadRegionSettings(CSettingsTree& tree, SettingsSection section, int count)
{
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
    const int inUse = std::min(m_nRegions.load(), GetRegionListSize());
    for (int i = 0; i < inUse; ++i) {
        CAESSurvey* region = GetRegion(i);
        tree.SetSetting(section, RegionKey("region_%d_name", i), region->m_strName);
        region->SaveParameters(section, RegionKey("region_%d_", i));
    }
}
