// View Options, "General": survey regions in their own windows, previous survey data.
#pragma once

#include "dialogs/OptionsPage.h"

class QCheckBox;

class CPageOptionsViewGeneral : public COptionsPage {
    Q_OBJECT
public:
    explicit CPageOptionsViewGeneral(QWidget* parent = nullptr);
    ~CPageOptionsViewGeneral() override;

    void UpdateControls() override;
    bool UpdateValues() override;

    bool m_bRegionsOwnWindow = false;         // "view_regions_own_window"
    bool m_bDisplayPreviousSurveyData = true; // "view_display_previous_survey_data"

private:
    QCheckBox* m_ownWindow = nullptr;
    QCheckBox* m_previousData = nullptr;
};
