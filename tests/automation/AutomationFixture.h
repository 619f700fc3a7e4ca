// What the automation tests share: a manual clock at 5 March 2024, 14:07:09 in UTC, a
// settings file of the test's own, scripted prompts, a scheduler and a folder for files.
#pragma once

#include "automation/AutomationControl.h"
#include "automation/AutomationEventAcquisition.h"
#include "automation/AutomationEventSputter.h"
#include "automation/AutomationEventStageIndex.h"
#include "automation/AutomationEventStageLS.h"
#include "platform/Clock.h"
#include "platform/TextFile.h"
#include "settings/SettingsTree.h"
#include "support/ScopedEnvironment.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <ctime>
#include <memory>

// 2024-03-05 14:07:09 UTC.
constexpr std::time_t kFixedCalendarTime = 1709647629;

class AutomationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tzset();
        QFile::remove(GetSettingsFilePath());
        platform::SetClock(&clock);
        control = std::make_unique<CAutomationControl>();
        QFile::remove(control->GetLogFilePath());
    }
    void TearDown() override
    {
        control.reset();
        platform::SetClock(nullptr);
        QFile::remove(GetSettingsFilePath());
    }
    QString Path(const QString& name) const { return folder.path() + QLatin1Char('/') + name; }
    // The schedule written to a file's bytes, and those bytes read back into the schedule.
    QByteArray ScheduleBytes()
    {
        platform::CTextFile file;
        control->WriteSchedule(file);
        return file.Bytes();
    }
    bool ReadScheduleBytes(const QByteArray& bytes)
    {
        platform::CTextFile file;
        file.SetContents(bytes);
        return control->ReadSchedule(file);
    }
    template <typename T>
    T* EventAt(int index) const
    {
        return dynamic_cast<T*>(control->Schedule().GetAt(index));
    }

    testsupport::ScopedEnvironment utc{"TZ", QStringLiteral("UTC")};
    testsupport::ScopedPrompts prompts;
    platform::ManualClock clock{kFixedCalendarTime};
    QTemporaryDir folder;
    std::unique_ptr<CAutomationControl> control;
};
