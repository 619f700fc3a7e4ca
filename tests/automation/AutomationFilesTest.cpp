// Schedule files and the run log: bytes against fixtures, reading back, refused lines
// and fields, and the log's entries with a fixed clock.
#include "AutomationFixture.h"

#include "platform/StringTable.h"
#include "support/FileBytes.h"

namespace {

// Reads a fixture's bytes from the automation subfolder of the fixtures directory named by
// KIVRA_FIXTURES.
QByteArray Fixture(const char* name)
{
    return testsupport::ReadFileBytes(QStringLiteral(KIVRA_FIXTURES "/automation/") + QLatin1String(name));
}

// Replaces each LF with CR LF, so every input file built by the cases below has CR LF line ends.
QByteArray Lines(const char* text) { return QByteArray(text).replace("\n", "\r\n"); }

} // namespace

TEST_F(AutomationTest, AScheduleFileHoldsEveryEventAndReadsBackTheSame)
{
    // The stage event goes straight into the schedule, while the other two are added through the
    // control.
    control->Schedule().AddEvent(new CAutomationEventStageIndex(4, 45.0f, QStringLiteral("park")));
    auto* acquisition = control->AddAcquisitionEvent(QStringLiteral("/data/Cu.qln"));
    ASSERT_TRUE(control->SetEventComment(acquisition, QStringLiteral("edge")));
    auto* sputter = control->AddSputterEvent(0.1f);
    ASSERT_TRUE(control->SetEventComment(sputter, QStringLiteral("clean, twice")));
    const QByteArray bytes = ScheduleBytes();
    // The written schedule must match the stored fixture byte for byte, including how the comma in
    // the sputter comment is written.
    EXPECT_EQ(bytes, Fixture("schedule.aut"));

    // Through the file dialogs: saved, replaced by other events, loaded again.
    const QString path = Path(QStringLiteral("run.aut"));
    // Queues the path as the answer to the next file dialog, which is how the save and load calls
    // below get their file.
    prompts.QueueFile(path);
    EXPECT_TRUE(control->SaveScheduleFile());
    EXPECT_EQ(testsupport::ReadFileBytes(path), bytes);
    ASSERT_FALSE(prompts.FileRequests().empty());
    EXPECT_EQ(prompts.FileRequests().back().title, QStringLiteral("Save Automation Schedule File"));
    EXPECT_EQ(prompts.FileRequests().back().defaultSuffix, QStringLiteral("aut"));
    // Replacing the saved events with a single different one shows that loading replaces the
    // schedule. The count of 3 below would be 4 if the file's events were appended.
    control->DeleteAllEvents();
    control->AddSputterEvent(3.0f);
    prompts.QueueFile(path);
    EXPECT_TRUE(control->LoadScheduleFile());
    EXPECT_EQ(prompts.MessageCount(), 0u);
    ASSERT_EQ(control->Schedule().GetCount(), 3);
    auto* stage = EventAt<CAutomationEventStageIndex>(0);
    auto* readAcquisition = EventAt<CAutomationEventAcquisition>(1);
    auto* readSputter = EventAt<CAutomationEventSputter>(2);
    ASSERT_TRUE(stage && readAcquisition && readSputter);
    EXPECT_EQ(stage->m_nPosition, 4);
    EXPECT_EQ(stage->m_fAngle, 45.0f);
    EXPECT_EQ(stage->m_strComment, QStringLiteral("park"));
    EXPECT_EQ(readAcquisition->m_strTemplatePath, QStringLiteral("/data/Cu.qln"));
    EXPECT_EQ(readAcquisition->m_strComment, QStringLiteral("edge"));
    // Acquisition index 1, sample index 4 and the sample comment "park" are expected after
    // reading. These match the stage event that comes before the acquisition in the file.
    EXPECT_EQ(readAcquisition->m_nAcquisitionIndex, 1);
    EXPECT_EQ(readAcquisition->m_options.m_nSampleIndex, 4);
    EXPECT_EQ(readAcquisition->m_options.m_strSampleComment, QStringLiteral("park"));
    EXPECT_EQ(readSputter->m_fMinutes, 0.1f);
    EXPECT_EQ(readSputter->m_strComment, QStringLiteral("clean, twice"));
    // Writing the read-back schedule again must give the same bytes, so the round trip loses
    // nothing.
    EXPECT_EQ(ScheduleBytes(), bytes);
}

TEST_F(AutomationTest, CustomerFieldsAndComponentsSurviveEvenWhenEmpty)
{
    struct Fields {
        QString id, name, sample;
    };
    // Each case leaves a different mix of the three fields empty, so an empty field cannot shift
    // the fields after it on its line.
    const Fields cases[] = {{QString(), QStringLiteral("Acme"), QString()},
                            {QStringLiteral("C1"), QString(), QStringLiteral("S2")},
                            {QString(), QString(), QStringLiteral("S3")},
                            {QStringLiteral("C4"), QStringLiteral("Dorn"), QStringLiteral("S4")}};
    for (const Fields& f : cases) {
        auto* event = control->AddAcquisitionEvent(QStringLiteral("/d/Cu.qln"));
        event->m_options.m_strCustomerID = f.id;
        event->m_options.m_strCustomerName = f.name;
        event->m_options.m_strSampleID = f.sample;
        event->m_options.SetComponentInclude(QStringLiteral("Customer Name"), !f.name.isEmpty());
        // Acquisition Index is included only when the customer ID is empty, so the include flags
        // vary independently of the field contents.
        event->m_options.SetComponentInclude(QStringLiteral("Acquisition Index"), f.id.isEmpty());
        // Moves a component to the front. The check below expects the sample index component there
        // after reading, so the component order is stored in the file rather than rebuilt.
        std::swap(event->m_options.m_components[0], event->m_options.m_components[5]);
    }
    const QByteArray bytes = ScheduleBytes();
    ASSERT_TRUE(ReadScheduleBytes(bytes));
    ASSERT_EQ(control->Schedule().GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const auto* event = EventAt<CAutomationEventAcquisition>(i);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->m_options.m_strCustomerID, cases[i].id) << i;
        EXPECT_EQ(event->m_options.m_strCustomerName, cases[i].name) << i;
        EXPECT_EQ(event->m_options.m_strSampleID, cases[i].sample) << i;
        EXPECT_EQ(event->m_options.m_components[0].m_nType, SAVE_FILE_COMPONENT_SAMPLE_INDEX) << i;
        EXPECT_EQ(event->m_options.FindComponent(SAVE_FILE_COMPONENT_CUSTOMER_NAME)->m_bInclude, !cases[i].name.isEmpty());
    }
    EXPECT_EQ(ScheduleBytes(), bytes);
}

TEST_F(AutomationTest, ScheduleFilesThatLoadAndFilesThatAreRefused)
{
    struct Case {
        const char* what;
        QByteArray text;
        bool loads;
        int events;
    };
    // A 70000-byte field puts this line past 64 KiB (65536 bytes).
    const QByteArray longLine = ",1," + QByteArray(70000, 'x') + "\n";
    // In the refused cases, the events read before the bad line stay in the schedule. For example,
    // the lower-case case keeps its Sputter event, giving 1. The stage index line without an angle
    // leaves 0.
    const Case cases[] = {
        {"stage LS", Lines("X\nStage LS\npark\n"), true, 1},
        {"template path alone", Lines("X\nAcquisition\n,/d/Cu.qln\n"), true, 1},
        {"lower-case type line", Lines("X\nSputter\n,1,a\nstage index\n4,45,x\n"), false, 1},
        {"sputter without minutes", Lines("X\nStage LS\nA\nSputter\n,,\n"), false, 1},
        {"stage index without angle", Lines("X\nStage Index\n4\n"), false, 0},
        {"a line over 64 KiB", Lines("X\nSputter\n,1,a\nSputter\n") + longLine, false, 1},
        {"an empty file", QByteArray(), true, 0},
    };
    for (const Case& c : cases) {
        const QString path = Path(QStringLiteral("in.aut"));
        ASSERT_TRUE(testsupport::WriteFileBytes(path, c.text));
        control->DeleteAllEvents();
        prompts.Clear();
        prompts.QueueFile(path);
        // Loading returns true whenever the dialog gave a path, even when the file is refused.
        // Only a cancelled dialog returns false, as shown at the end of this test.
        EXPECT_TRUE(control->LoadScheduleFile()) << c.what;
        EXPECT_EQ(control->Schedule().GetCount(), c.events) << c.what;
        if (c.loads) {
            EXPECT_EQ(prompts.MessageCount(), 0u) << c.what;
        } else {
            ASSERT_EQ(prompts.MessageCount(), 1u) << c.what;
            // The refusal message is string resource 103 with %1 replaced by the file's path,
            // shown as an information box.
            EXPECT_EQ(prompts.LastMessage().text, platform::LoadStringResource(103).replace(QStringLiteral("%1"), path));
            EXPECT_EQ(prompts.LastMessage().type, platform::MB_ICONINFORMATION);
        }
    }
    // The read-back of the two that load.
    ASSERT_TRUE(ReadScheduleBytes(Lines("X\nStage LS\npark\n")));
    ASSERT_NE(EventAt<CAutomationEventStageLS>(0), nullptr);
    EXPECT_EQ(EventAt<CAutomationEventStageLS>(0)->m_strComment, QStringLiteral("park"));
    ASSERT_TRUE(ReadScheduleBytes(Lines("X\nAcquisition\n,/d/Cu.qln\n")));
    const auto* acquisition = EventAt<CAutomationEventAcquisition>(0);
    ASSERT_NE(acquisition, nullptr);
    EXPECT_EQ(acquisition->m_strTemplatePath, QStringLiteral("/d/Cu.qln"));
    EXPECT_TRUE(acquisition->m_strComment.isEmpty());
    // The save name is the template's base name plus the acquisition index as three digits: index
    // 1 gives "Cu - 001".
    EXPECT_EQ(acquisition->GetSaveFileName(), QStringLiteral("Cu - 001"));
    // A cancelled open dialog changes nothing.
    prompts.QueueFile(QString());
    // The cancelled dialog leaves the one event from the last read in place.
    EXPECT_FALSE(control->LoadScheduleFile());
    EXPECT_EQ(control->Schedule().GetCount(), 1);
}

TEST_F(AutomationTest, FieldsAScheduleLineCannotHoldAreRefusedWhereTheyAreEntered)
{
    // A comma in the path is refused because commas separate a line's fields, and Ж is refused
    // because it is outside Latin-1. Each refusal shows one message and adds no event.
    EXPECT_EQ(control->AddAcquisitionEvent(QStringLiteral("/d/a,b.qln")), nullptr);
    EXPECT_EQ(control->AddAcquisitionEvent(QStringLiteral("/d/\u0416.qln")), nullptr);
    EXPECT_EQ(prompts.MessageCount(), 2u);
    EXPECT_TRUE(prompts.LastMessage().text.contains(QStringLiteral("/d/\u0416.qln")));
    EXPECT_TRUE(control->Schedule().IsEmpty());
    auto* acquisition = control->AddAcquisitionEvent(QStringLiteral("/d/Caf\u00e9.qln"));
    ASSERT_NE(acquisition, nullptr);
    // A comment containing a comma is refused the same way, and the event keeps its empty comment.
    EXPECT_FALSE(control->SetEventComment(acquisition, QStringLiteral("a, b")));
    EXPECT_TRUE(acquisition->m_strComment.isEmpty());
    EXPECT_EQ(prompts.MessageCount(), 3u);
    EXPECT_TRUE(prompts.LastMessage().text.contains(QStringLiteral("comment")));
    // The Latin-1 path is saved and read back whole.
    ASSERT_TRUE(ReadScheduleBytes(ScheduleBytes()));
    EXPECT_EQ(EventAt<CAutomationEventAcquisition>(0)->m_strTemplatePath, QStringLiteral("/d/Caf\u00e9.qln"));
}

TEST_F(AutomationTest, AScheduleThatCannotBeSavedSaysSoAndKeepsTheOldFile)
{
    control->AddSputterEvent(2.0f);
    const QString missing = Path(QStringLiteral("no/such/folder/run.aut"));
    prompts.QueueFile(missing);
    // The dialog was answered, so this still returns true. The write into a missing folder shows
    // one message naming the path and creates no file.
    EXPECT_TRUE(control->SaveScheduleFile());
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_TRUE(prompts.LastMessage().text.contains(missing));
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(AutomationTest, TheRunLogWithAFixedClock)
{
    auto* stage = new CAutomationEventStageIndex(4, 45.0f, QStringLiteral("park"));
    control->Schedule().AddEvent(stage);
    auto* acquisition = control->AddAcquisitionEvent(QStringLiteral("/data/Cu.qln"));
    control->SetEventComment(acquisition, QStringLiteral("edge"));
    // No run takes place here, so the saved path is set by hand to give the acquisition's end
    // entry a file name.
    acquisition->m_strSavedFilePath = QStringLiteral("/out/Cu - 001.qln");
    // Something from an earlier run goes.
    ASSERT_TRUE(testsupport::WriteFileBytes(control->GetLogFilePath(), "old run"));
    control->StartLog();
    control->LogEventStart(stage);
    control->LogEventEnd(stage, true);
    // The clock moves 10 s before the acquisition starts and 110 s (1 min 50 s) before it ends, so
    // each entry's time can be told apart in the fixture.
    clock.AdvanceMilliseconds(10000);
    control->LogEventStart(acquisition);
    clock.AdvanceMilliseconds(110000);
    control->LogEventEnd(acquisition, true);
    control->LogScheduleCompleted();
    EXPECT_EQ(testsupport::ReadFileBytes(control->GetLogFilePath()), Fixture("log-completed.txt"));

    // A second run leaves only itself, here in the cancelled form.
    platform::ManualClock secondRun{kFixedCalendarTime};
    platform::SetClock(&secondRun);
    CAutomationEventSputter sputter(0.1f);
    control->StartLog();
    control->LogEventStart(&sputter);
    secondRun.AdvanceMilliseconds(10000);
    // Passing false ends the event in the cancelled form, and no schedule end is logged.
    control->LogEventEnd(&sputter, false);
    EXPECT_EQ(testsupport::ReadFileBytes(control->GetLogFilePath()), Fixture("log-cancelled.txt"));
    // The fixture's clock is restored before secondRun goes out of scope, so TearDown never runs
    // with a clock that no longer exists.
    platform::SetClock(&clock);
}
