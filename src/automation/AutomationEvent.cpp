// The event base.
#include "automation/AutomationEvent.h"

#include "platform/TextFile.h"

// Any result other than Ok counts as failure, so callers leave m_bValid false.
bool CAutomationEvent::ReadDataLine(platform::CTextFile& file, QString& line)
{
    return file.ReadLine(line, MAX_SCHEDULE_LINE) == platform::CTextFile::ReadResult::Ok;
}
