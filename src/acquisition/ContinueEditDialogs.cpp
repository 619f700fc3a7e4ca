// The installed continue and edit dialogs.
#include "acquisition/ContinueEditDialogs.h"

#include "acquisition/DepthProfile.h"
#include "acquisition/Multiplex.h"
#include "platform/Prompts.h"

namespace {

ContinueDialog g_continue;
SurveyEditDialog g_surveyEdit;

} // namespace

void SetContinueEditDialogs(ContinueDialog continueDialog, SurveyEditDialog surveyEdit)
{
    g_continue = std::move(continueDialog);
    g_surveyEdit = std::move(surveyEdit);
}

int RunContinueDialog(ContinueKind kind, float& value)
{
    return g_continue ? g_continue(kind, value) : platform::IDCANCEL;
}

int RunSurveyEditDialog(float& lower, float& upper, float& shift)
{
    return g_surveyEdit ? g_surveyEdit(lower, upper, shift) : platform::IDCANCEL;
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

} // namespace

int CMultiplex::EditContinue(float* additional)
{
    if (m_bAcquiring || m_nCycles <= 0)
        return platform::IDCANCEL;
    return AskToContinue(ContinueKind::MultiplexCycles, 10.0f, additional);
}

int CDepthProfile::EditContinue(float* additional)
{
    if (m_bAcquiring || m_nCycles <= 0)
        return platform::IDCANCEL;
    return m_nSputterMode == SPUTTER_CONTINUOUS ? AskToContinue(ContinueKind::ProfileMinutes, 10.0f, additional)
                                                : AskToContinue(ContinueKind::ProfileCycles, 10.0f, additional);
}
