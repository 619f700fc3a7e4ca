// CAutomationEventSputter: a timed ion-sputter run of some minutes.
#pragma once

#include "automation/AutomationEvent.h"

class CAutomationEventSputter : public CAutomationEvent {
public:
    CAutomationEventSputter() = default;
    CAutomationEventSputter(float minutes, const QString& comment = QString());

    int GetType() const override { return AUTOMATION_EVENT_SPUTTER; }
    void GetDetailsText(QString& text) override;
    void GetLogText(QString& text) override { GetDetailsText(text); }
    void GetListText(QString& text) override;
    void WriteToSchedule(platform::CTextFile& file) override;
    // Minutes, then the rest of the line as comment (commas and all).
    void ReadScheduleData(platform::CTextFile& file) override;
    CAutomationEvent* Clone() const override;
    // Sputters for the minutes (0 when Stop Now ends it, or another sputter refuses it).
    int Execute(CAutomationControl& control) override;

    float m_fMinutes = 0.0f;
};
