// The settings dialogs run for the acquisitions' EditSettings.
#include "dialogs/ProgramSettingsDialogs.h"

#include "acquisition/SettingsDialogs.h"
#include "dialogs/DlgAESAlignmentSettings.h"
#include "dialogs/DlgAESSurveySettings.h"
#include "instrument/DialogRoutines.h"

namespace {

class CProgramSettingsDialogs final : public ISettingsDialogs {
public:
    int EditSurveySettings(CAESSurvey& survey) override
    {
        CDlgAESSurveySettings dialog(ApplicationMainWindow());
        dialog.SetSurvey(&survey);
        return dialog.exec();
    }
    int EditAlignmentSettings(CAESAlignment& alignment) override
    {
        CDlgAESAlignmentSettings dialog(ApplicationMainWindow());
        dialog.SetAlignment(&alignment);
        return dialog.exec();
    }
};

} // namespace

ISettingsDialogs& ProgramSettingsDialogs()
{
    static CProgramSettingsDialogs dialogs;
    return dialogs;
}
