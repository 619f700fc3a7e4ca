// CAutomationEventStageIndex: a move of the stage to an indexed position and angle; the
// acquisitions after it take the position, angle and comment as their sample index,
// angle and comment.
#pragma once

#include "automation/AutomationEvent.h"

class CAutomationEventStageIndex : public CAutomationEventStage {
public:
    CAutomationEventStageIndex() = default;
    CAutomationEventStageIndex(int position, float angle, const QString& comment);

    void GetDetailsText(QString& text) override;
    void GetLogText(QString& text) override;
    void GetListText(QString& text) override;
    void WriteToSchedule(platform::CTextFile& file) override;
    // Position, angle, then the rest of the line as comment.
    void ReadScheduleData(platform::CTextFile& file) override;
    CAutomationEvent* Clone() const override;
    // Done at once.
    int Execute(CAutomationControl& control) override;
    void ApplyToSaveOptions(CAutomationSaveFileOptions& options) const override;

    int m_nPosition = 0;
    float m_fAngle = 0.0f;

private:
    // The details and log text; the label of the position without a comment differs.
    QString StageText(const QString& positionWithoutComment) const;
};
