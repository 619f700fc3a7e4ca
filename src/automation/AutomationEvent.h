// CAutomationEvent: one entry of an automation schedule (a stage move, a timed sputter or
// an acquisition from a template document), with its comment and its run flags, the
// texts the dialog, the run status and the log show, and its schedule-file lines.
#pragma once

#include <QString>

#include <atomic>

class CAcquisition;
class CAutomationControl;

namespace platform {
class CTextFile;
}

// The values of CAutomationEvent::GetType.
enum AutomationEventType {
    AUTOMATION_EVENT_STAGE = 0,
    AUTOMATION_EVENT_ACQUISITION = 1,
    AUTOMATION_EVENT_SPUTTER = 2
};

class CAutomationEvent {
public:
    // The longest schedule line read (64 KiB); a longer one is refused.
    static constexpr qsizetype MAX_SCHEDULE_LINE = 65536;

    CAutomationEvent() = default;
    virtual ~CAutomationEvent() = default;
    CAutomationEvent(const CAutomationEvent&) = delete;
    CAutomationEvent& operator=(const CAutomationEvent&) = delete;

    virtual int GetType() const { return AUTOMATION_EVENT_STAGE; }
    // The texts fill text (the base leaves it empty).
    virtual void GetDetailsText(QString& text) { text.clear(); }
    virtual void GetLogText(QString& text) { text.clear(); }
    virtual void GetCompletionText(QString& text) { text.clear(); }
    virtual void GetListText(QString& text) { text.clear(); }
    // The event's type line and data line (the base writes nothing).
    virtual void WriteToSchedule(platform::CTextFile& /*file*/) {}
    // Reads the event's data line from the file and sets the valid flag when it could be
    // read. The base reads nothing and stays invalid.
    virtual void ReadScheduleData(platform::CTextFile& /*file*/) {}
    // A new event like this one, or null when this kind is not copied.
    virtual CAutomationEvent* Clone() const { return nullptr; }
    // Runs the event on the run thread: 1 when it ran to its end, 0 when it was cancelled.
    virtual int Execute(CAutomationControl& /*control*/) { return 1; }
    // A document's acquisition has finished (UI thread); non-zero when this event took it.
    virtual int OnAcquisitionDone(CAcquisition* /*acquisition*/, bool /*save*/) { return 0; }
    // Stage kinds apply themselves to the acquisitions after them.
    virtual bool IsStage() const { return false; }

    bool m_bValid = false;
    QString m_strComment;
    std::atomic<bool> m_bDone{false};
    std::atomic<bool> m_bCancel{false};

protected:
    // Reads the data line: false at the end of the file or on a line over the limit.
    static bool ReadDataLine(platform::CTextFile& file, QString& line);
};

class CAutomationSaveFileOptions;

// The stage kinds: a move of the sample stage before the acquisitions that follow it.
class CAutomationEventStage : public CAutomationEvent {
public:
    bool IsStage() const override { return true; }
    // Puts the stage's sample values into an acquisition's options (the base: nothing).
    virtual void ApplyToSaveOptions(CAutomationSaveFileOptions& /*options*/) const {}
};
