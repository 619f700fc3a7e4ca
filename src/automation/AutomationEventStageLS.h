// CAutomationEventStageLS: a stage event read from a schedule file, holding only its
// comment; it applies nothing to the acquisitions after it and is not copied.
#pragma once

#include "automation/AutomationEvent.h"

class CAutomationEventStageLS : public CAutomationEventStage {
public:
    CAutomationEventStageLS() = default;
    // The whole data line is the comment.
    void ReadScheduleData(platform::CTextFile& file) override;
    // Waits up to a minute in half-second steps; 0 when Stop Now ends it.
    int Execute(CAutomationControl& control) override;
};
