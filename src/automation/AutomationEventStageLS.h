// CAutomationEventStageLS: a stage event read from a schedule file, holding only its
// comment; it applies nothing to the acquisitions after it and is not copied.
#pragma once

#include "automation/AutomationEvent.h"

class CAutomationEventStageLS : public CAutomationEventStage {
public:
    CAutomationEventStageLS() = default;
    // The whole data line is the comment.
    void ReadScheduleData(platform::CTextFile& file) override;
};
