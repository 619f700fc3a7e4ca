// The installed continue and edit dialogs, the multiplex's and depth profile's continue,
// and the edits of both, which take back what their dialogs hand over.
#include "acquisition/ContinueEditDialogs.h"

#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"
#include "platform/Prompts.h"

#include <algorithm>

namespace {

ContinueDialog g_continue;
SurveyEditDialog g_surveyEdit;
RegionEditDialog g_multiplexEdit;
RegionEditDialog g_depthProfileEdit;

} // namespace

void SetContinueEditDialogs(ContinueDialog continueDialog, SurveyEditDialog surveyEdit)
{
    g_continue = std::move(continueDialog);
    g_surveyEdit = std::move(surveyEdit);
}

void SetRegionEditDialogs(RegionEditDialog multiplexEdit, RegionEditDialog depthProfileEdit)
{
    g_multiplexEdit = std::move(multiplexEdit);
    g_depthProfileEdit = std::move(depthProfileEdit);
}

int RunContinueDialog(ContinueKind kind, float& value)
{
    return g_continue ? g_continue(kind, value) : platform::IDCANCEL;
}

int RunSurveyEditDialog(float& lower, float& upper, float& shift)
{
    return g_surveyEdit ? g_surveyEdit(lower, upper, shift) : platform::IDCANCEL;
}

int RunMultiplexEditDialog(RegionEdit& edit)
{
    return g_multiplexEdit ? g_multiplexEdit(edit) : platform::IDCANCEL;
}

int RunDepthProfileEditDialog(RegionEdit& edit)
{
    return g_depthProfileEdit ? g_depthProfileEdit(edit) : platform::IDCANCEL;
}

namespace {

// The continue dialog of kind from initial; the amount in *additional on IDOK.
int AskToContinue(ContinueKind kind, float initial, float* additional)
{
    float value = initial;
    const int result = RunContinueDialog(kind, value);
    if (result == platform::IDOK && additional)
        *additional = value;
    return result;
}

// The regions in use of a multiplex or depth profile, for its edit dialog.
template <typename Acquisition>
RegionEdit RegionsToEdit(const Acquisition& acquisition)
{
    RegionEdit edit;
    const int inUse = std::min(acquisition.m_nRegions.load(), acquisition.GetRegionListSize());
    for (int i = 0; i < inUse; ++i)
        edit.regions.push_back(acquisition.GetRegion(i));
    return edit;
}

// What the dialog handed back, region by region: a region without a copy is removed, a
// copy with a shift moves its region, a copy with other energies crops it. Whether a
// region was removed or cropped.
template <typename Acquisition>
bool TakeRegionEdits(Acquisition& acquisition, const RegionEdit& edit)
{
    if (edit.outcomes.size() != edit.regions.size())
        return false;
    bool changed = false;
    for (size_t i = 0; i < edit.regions.size(); ++i) {
        CAESSurvey* region = edit.regions[i];
        const RegionEdit::Outcome& outcome = edit.outcomes[i];
        if (!outcome.bKept) {
            // The multiplex's removal takes the region out of the count in use itself, the
            // depth profile's leaves that to its caller.
            const int inUse = acquisition.m_nRegions;
            if (acquisition.RemoveRegion(region)) {
                if (acquisition.m_nRegions == inUse)
                    acquisition.m_nRegions -= 1;
                changed = true;
            }
        } else if (outcome.fShift != 0.0f) {
            region->ShiftEnergyRange(outcome.fShift);
        } else if (outcome.fStartEnergy != region->GetStartEnergy() || outcome.fEndEnergy != region->GetEndEnergy()) {
            region->CropRange(outcome.fStartEnergy, outcome.fEndEnergy);
            changed = true;
        }
    }
    return changed;
}

} // namespace

// A region acquisition holds data once it completed (a cancelled run leaves none); its
// cycle count is a parameter and says nothing about data.
int CMultiplex::EditContinue(float* additional)
{
    if (m_bAcquiring || !m_bComplete)
        return platform::IDCANCEL;
    return AskToContinue(ContinueKind::MultiplexCycles, 10.0f, additional);
}

int CDepthProfile::EditContinue(float* additional)
{
    if (m_bAcquiring || !m_bComplete)
        return platform::IDCANCEL;
    return m_nSputterMode == SPUTTER_CONTINUOUS ? AskToContinue(ContinueKind::ProfileMinutes, 10.0f, additional)
                                                : AskToContinue(ContinueKind::ProfileCycles, 10.0f, additional);
}

bool CAESMultiplex::EditAcquisition()
{
    // The region scans store by index while they run.
    if (m_bAcquiring || m_nRegions <= 0)
        return false;
    RegionEdit edit = RegionsToEdit(*this);
    if (RunMultiplexEditDialog(edit) != platform::IDOK)
        return false;
    if (TakeRegionEdits(*this, edit)) {
        ComputePeakToPeak();
        ReplayHistory(true);
    }
    return true;
}

bool CAESDepthProfile::EditAcquisition()
{
    if (m_bAcquiring || m_nRegions <= 0)
        return false;
    RegionEdit edit = RegionsToEdit(*this);
    edit.nCycles = m_nCycles;
    if (RunDepthProfileEditDialog(edit) != platform::IDOK)
        return false;
    bool changed = TakeRegionEdits(*this, edit);
    // Every region keeps at least two spectra: a removal that would leave fewer is not
    // made, so the cycle count always matches the spectra the regions hold.
    const int oldPreSputterCycles = m_nPreSputterCycles;
    int removedFirst = std::max(edit.nRemoveFirst, 0);
    if (removedFirst > m_nCycles - 2)
        removedFirst = 0;
    int removedLast = std::max(edit.nRemoveLast, 0);
    if (removedLast > m_nCycles - removedFirst - 2)
        removedLast = 0;
    const int inUse = std::min(m_nRegions.load(), GetRegionListSize());
    if (removedFirst > 0) {
        m_nPreSputterCycles = std::max(0, m_nPreSputterCycles - removedFirst);
        m_nCycles -= removedFirst;
        for (int i = 0; i < inUse; ++i)
            GetRegion(i)->RemoveFirstCurves(removedFirst);
        changed = true;
    }
    if (removedLast > 0) {
        m_nCycles -= removedLast;
        for (int i = 0; i < inUse; ++i)
            GetRegion(i)->RemoveLastCurves(removedLast);
    }
    if (changed || removedLast > 0) {
        RescaleSputterTime(removedFirst, removedLast, oldPreSputterCycles);
        RebuildCurves(true);
    }
    return true;
}
