// The schedule's events: save-file names, numbering and stage values, the texts, the
// partial copy of options and their settings keys.
#include "AutomationFixture.h"

#include "automation/AutomationSaveFileOptions.h"

#include <functional>

// Each case starts from default options and builds a name from a path, a comment, acquisition
// number 3 and the fixture's fixed calendar time; the 3 always shows as "003".
TEST_F(AutomationTest, SaveFileNamesFollowTheIncludedComponents)
{
    // Each case has a label that names a failing case, and a change that may be left empty so the
    // defaults are used.
    struct Case {
        const char* what;
        QString path;
        QString comment;
        std::function<void(CAutomationSaveFileOptions&)> change;
        QString expected;
    };
    // By default the name is the base file name and the number: "/data/x/Cu Survey.qln" keeps the
    // text between the last slash and the dot, then " - 003".
    const Case cases[] = {
        {"default options", QStringLiteral("/data/x/Cu Survey.qln"), QString(), {}, QStringLiteral("Cu Survey - 003")},
        {"date and time first", QStringLiteral("/data/Cu Survey.qln"), QString(),
         [](CAutomationSaveFileOptions& o) {
             // Date and time come first in the expected name. Each part is followed by " - ", and
             // the time's colon comes out as a comma.
             o.SetComponentInclude(QStringLiteral("Date"), true);
             o.SetComponentInclude(QStringLiteral("Time"), true);
         },
         QStringLiteral("03052024 - 14,07 - Cu Survey - 003")},
        {"slash and colon of a comment", QStringLiteral("/data/Cu Survey.qln"), QStringLiteral("a/b:c*d"),
         [](CAutomationSaveFileOptions& o) { o.SetComponentInclude(QStringLiteral("Comment"), true); },
         QStringLiteral("a_b_c_d - Cu Survey - 003")},
        {"a path without a dot", QStringLiteral("/data/CuSurvey"), QString(), {}, QStringLiteral(" - 003")},
        {"a dot in a folder only", QStringLiteral("/data.old/CuSurvey"), QString(), {}, QStringLiteral("data - 003")},
        {"empty texts keep their separators", QStringLiteral("/d/Cu.qln"), QString(),
         [](CAutomationSaveFileOptions& o) {
             // Each included text gets its own " - " even when it is empty. So the empty customer
             // ID leaves a leading " - ", followed by index 4, angle 45.5, base name "Cu" and
             // "003".
             o.SetComponentInclude(QStringLiteral("Customer ID"), true);
             o.SetComponentInclude(QStringLiteral("Sample Angle"), true);
             o.SetComponentInclude(QStringLiteral("Sample Index"), true);
             o.m_fSampleAngle = 45.5f;
             o.m_nSampleIndex = 4;
         },
         QStringLiteral(" - 4 - 45.5 - Cu - 003")},
    };
    for (const Case& c : cases) {
        CAutomationSaveFileOptions options;
        // An empty std::function would throw if called, so cases written with {} are skipped here.
        if (c.change)
            c.change(options);
        // c.what is streamed into the message of any failing case so it can be told apart from the
        // rest.
        EXPECT_EQ(BuildSaveFileName(options, c.path, c.comment, 3, kFixedCalendarTime), c.expected) << c.what;
    }
}

// The comment is 200 copies of a character that takes two bytes in UTF-8, plus one character given
// as raw UTF-8 bytes. That is over 400 bytes, well past the 255 a file name may take with its
// ".qln".
TEST_F(AutomationTest, ALongSaveFileNameIsCutToFitTheFileSystem)
{
    CAutomationSaveFileOptions options;
    options.SetComponentInclude(QStringLiteral("Comment"), true);
    const QString comment = QString(200, QChar(0x00E9)) + QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString name = BuildSaveFileName(options, QStringLiteral("/d/Cu.qln"), comment, 1, kFixedCalendarTime);
    // The name may end up 254 bytes rather than 255: the cut falls between whole characters, and a
    // two-byte character can leave one byte unused.
    EXPECT_LE((name + QStringLiteral(".qln")).toUtf8().size(), 255);
    EXPECT_GE((name + QStringLiteral(".qln")).toUtf8().size(), 254);
    // A round trip through UTF-8 gives back the same string only if no multi-byte character or
    // surrogate pair was split by the cut.
    EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name) << "cut inside a character";
}

// Only acquisition events are numbered. A stage event passes its index, angle and comment to the
// acquisitions added after it.
TEST_F(AutomationTest, AcquisitionsAreNumberedAndTakeTheStageBeforeThem)
{
    CAutomationEventList& list = control->Schedule();
    auto* first = control->AddAcquisitionEvent(QStringLiteral("/d/A.qln"));
    // Appended straight to the list, this stage event sits between first and second. So only
    // second and third take its values, and first keeps sample index 1.
    list.AddEvent(new CAutomationEventStageIndex(4, 45.0f, QStringLiteral("park")));
    auto* second = control->AddAcquisitionEvent(QStringLiteral("/d/B.qln"));
    auto* third = control->AddAcquisitionEvent(QStringLiteral("/d/C.qln"));
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->m_nAcquisitionIndex, 1);
    EXPECT_EQ(first->m_options.m_nSampleIndex, 1);
    for (auto* event : {second, third}) {
        EXPECT_EQ(event->m_options.m_nSampleIndex, 4);
        EXPECT_EQ(event->m_options.m_fSampleAngle, 45.0f);
        EXPECT_EQ(event->m_options.m_strSampleComment, QStringLiteral("park"));
    }
    // third is numbered 3 although it is the fourth event, because the stage event is not counted.
    EXPECT_EQ(third->m_nAcquisitionIndex, 3);

    // Moved in front of every stage event, it keeps the sample values it had.
    control->MoveEvent(third, 0);
    // Moving an event renumbers the acquisitions by their new order. The sample values it took
    // when it was added stay as they were.
    EXPECT_EQ(list.Find(third), 0);
    EXPECT_EQ(third->m_nAcquisitionIndex, 1);
    EXPECT_EQ(third->m_options.m_nSampleIndex, 4);
    EXPECT_EQ(first->m_nAcquisitionIndex, 2);

    // Removing the first acquisition renumbers the others.
    EXPECT_TRUE(control->RemoveEvent(third));
    // Removing an event that is no longer in the list returns false and changes nothing.
    EXPECT_FALSE(control->RemoveEvent(third));
    EXPECT_EQ(first->m_nAcquisitionIndex, 1);
    EXPECT_EQ(second->m_nAcquisitionIndex, 2);

    // A copy goes right after its original, numbered in turn; a stage LS is not copied.
    auto* copy = dynamic_cast<CAutomationEventAcquisition*>(control->CloneEvent(first));
    // The clone is inserted at index 1, right after first, so it takes number 2 and pushes second
    // to 3.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(list.Find(copy), 1);
    EXPECT_EQ(copy->m_nAcquisitionIndex, 2);
    EXPECT_EQ(copy->m_strTemplatePath, first->m_strTemplatePath);
    EXPECT_EQ(second->m_nAcquisitionIndex, 3);
    auto* stageLS = new CAutomationEventStageLS();
    list.AddEvent(stageLS);
    const int count = list.GetCount();
    // Cloning a stage LS event returns nullptr, and the unchanged count shows nothing was
    // inserted.
    EXPECT_EQ(control->CloneEvent(stageLS), nullptr);
    EXPECT_EQ(list.GetCount(), count);

    // Apply to all copies components and customer texts, not the sample values.
    first->m_options.SetComponentInclude(QStringLiteral("Date"), true);
    first->m_options.m_strCustomerID = QStringLiteral("C7");
    // Applying options to all copies the included components and customer texts to the other
    // acquisitions. Second keeps the sample index 4 it took from the stage event, just as
    // assignment does in the test below.
    control->ApplyOptionsToAll(first);
    EXPECT_TRUE(second->m_options.FindComponent(SAVE_FILE_COMPONENT_DATE)->m_bInclude);
    EXPECT_EQ(second->m_options.m_strCustomerID, QStringLiteral("C7"));
    EXPECT_EQ(second->m_options.m_nSampleIndex, 4);
    // Deleting all events also removes those appended straight to the list, such as the stage
    // events.
    control->DeleteAllEvents();
    EXPECT_TRUE(list.IsEmpty());
}

// A comment, when set, becomes its own line after the heading in the details and log texts. In the
// list text it comes after the colon, followed by ", ".
TEST_F(AutomationTest, EventTextsAsTheDialogTheRunAndTheLogShowThem)
{
    auto* acquisition = control->AddAcquisitionEvent(QStringLiteral("/data/Cu Survey.qln"));
    CAutomationEventSputter sputter(0.5f);
    CAutomationEventStageIndex stage(4, 45.0f, QString());
    CAutomationEventStageLS stageLS;
    stageLS.m_strComment = QStringLiteral("park");
    acquisition->m_strSavedFilePath = QStringLiteral("/out/Cu Survey - 001.qln");
    struct Case {
        CAutomationEvent* event;
        QString comment;
        QString details, log, list, completion;
    };
    const Case cases[] = {
        {acquisition, QString(), QStringLiteral("Acquisition Event:\nCu Survey - 001\nTemplate: Cu Survey.qln"),
         QStringLiteral("Acquisition Event:\nCu Survey - 001"), QStringLiteral("Acquisition: Cu Survey - 001"),
         QStringLiteral("Save File Name: /out/Cu Survey - 001.qln")},
        {acquisition, QStringLiteral("edge"), QStringLiteral("Acquisition Event:\nedge\nCu Survey - 001\nTemplate: Cu Survey.qln"),
         QStringLiteral("Acquisition Event:\nedge\nCu Survey - 001"), QStringLiteral("Acquisition: edge, Cu Survey - 001"),
         QStringLiteral("Save File Name: /out/Cu Survey - 001.qln")},
        {&sputter, QString(), QStringLiteral("Sputter Event:\nTime: 0.5 mins."), QStringLiteral("Sputter Event:\nTime: 0.5 mins."),
         QStringLiteral("Sputter: 0.5 mins."), QString()},
        {&sputter, QStringLiteral("clean"), QStringLiteral("Sputter Event:\nclean\nTime: 0.5 mins."),
         QStringLiteral("Sputter Event:\nclean\nTime: 0.5 mins."), QStringLiteral("Sputter: clean, 0.5 mins."), QString()},
        {&stage, QString(), QStringLiteral("Stage Event:\nPosistion: 4,  Angle: 45"), QStringLiteral("Stage Event:\nPosition: 4,  Angle: 45"),
         QStringLiteral("Stage: 4, 45"), QString()},
        {&stage, QStringLiteral("park"), QStringLiteral("Stage Event:\npark\nPosition: 4,  Angle: 45"),
         QStringLiteral("Stage Event:\npark\nPosition: 4,  Angle: 45"), QStringLiteral("Stage: park, 4, 45"), QString()},
        {&stageLS, QStringLiteral("park"), QString(), QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        c.event->m_strComment = c.comment;
        // Each text starts as "x", so an empty expected value shows that the getter clears its
        // output rather than leaving it alone.
        QString details = QStringLiteral("x"), log = details, list = details, completion = details;
        c.event->GetDetailsText(details);
        c.event->GetLogText(log);
        c.event->GetListText(list);
        c.event->GetCompletionText(completion);
        // The list text labels the case in failure messages, since the same event appears in more
        // than one case.
        EXPECT_EQ(details, c.details) << c.list.toStdString();
        EXPECT_EQ(log, c.log) << c.list.toStdString();
        EXPECT_EQ(list, c.list);
        EXPECT_EQ(completion, c.completion) << c.list.toStdString();
    }
    // Each event class reports its own type constant.
    EXPECT_EQ(sputter.GetType(), AUTOMATION_EVENT_SPUTTER);
    EXPECT_EQ(acquisition->GetType(), AUTOMATION_EVENT_ACQUISITION);
    EXPECT_EQ(stage.GetType(), AUTOMATION_EVENT_STAGE);
}

// Assignment copies the components, the customer ID and name, and the sample ID. The target keeps
// its own sample index, comment and angle: 4, "park" and 45 rather than 9, "source comment" and
// 30.
TEST_F(AutomationTest, CopyingOptionsLeavesTheSampleValuesOfTheTarget)
{
    CAutomationSaveFileOptions source;
    source.m_components = {CAutomationSaveFileComponent(SAVE_FILE_COMPONENT_TIME, true)};
    source.m_strCustomerID = QStringLiteral("id");
    source.m_strCustomerName = QStringLiteral("name");
    source.m_strSampleID = QStringLiteral("sample");
    source.m_nSampleIndex = 9;
    source.m_strSampleComment = QStringLiteral("source comment");
    source.m_fSampleAngle = 30.0f;
    CAutomationSaveFileOptions target;
    target.m_nSampleIndex = 4;
    target.m_strSampleComment = QStringLiteral("park");
    target.m_fSampleAngle = 45.0f;
    target = source;
    ASSERT_EQ(target.m_components.size(), 1u);
    EXPECT_EQ(target.m_components[0].m_nType, SAVE_FILE_COMPONENT_TIME);
    EXPECT_EQ(target.m_strCustomerID, QStringLiteral("id"));
    EXPECT_EQ(target.m_strCustomerName, QStringLiteral("name"));
    EXPECT_EQ(target.m_strSampleID, QStringLiteral("sample"));
    EXPECT_EQ(target.m_nSampleIndex, 4);
    EXPECT_EQ(target.m_strSampleComment, QStringLiteral("park"));
    EXPECT_EQ(target.m_fSampleAngle, 45.0f);
    CAutomationSaveFileOptions& self = target;
    // Assigning an object to itself must leave its one component in place.
    target = self;
    EXPECT_EQ(target.m_components.size(), 1u);
}

// Storing writes one include key per component, including those left at their defaults (index on,
// time off), together with the customer and sample texts, under the automation_control section of
// the settings file.
TEST_F(AutomationTest, SaveFileOptionsAndTheSaveFolderGoThroughTheSettingsFile)
{
    CAutomationSaveFileOptions stored;
    stored.SetComponentInclude(QStringLiteral("Base File Name"), false);
    stored.SetComponentInclude(QStringLiteral("Sample Angle"), true);
    stored.m_strCustomerID = QStringLiteral("C1");
    stored.m_strCustomerName = QStringLiteral("Acme");
    stored.m_strSampleID = QStringLiteral("S9");
    stored.StoreSaveFileOptions();
    control->SetSaveFolder(Path(QStringLiteral("out")));

    QFile file(GetSettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reading the file as Latin-1 is enough here, because every key and value checked is plain
    // ASCII.
    const QString text = QString::fromLatin1(file.readAll());
    for (const char* key : {"[automation_control]", "automation_save_file_include_base_file_name=false",
                            "automation_save_file_include_sample_angle=true", "automation_save_file_include_index=true",
                            "automation_save_file_include_time=false", "automation_save_file_customer_id=C1",
                            "automation_save_file_customer_name=Acme", "automation_save_file_sample_id=S9",
                            "automation_acquisition_save_file_folder="})
        EXPECT_TRUE(text.contains(QLatin1String(key))) << key;

    // The loop compares the include flag of every stored component with the loaded one, so flags
    // left unchanged are checked as well.
    CAutomationSaveFileOptions loaded;
    loaded.LoadSaveFileOptions();
    for (const CAutomationSaveFileComponent& component : stored.m_components)
        EXPECT_EQ(loaded.FindComponent(component.m_nType)->m_bInclude, component.m_bInclude) << component.m_nType;
    EXPECT_EQ(loaded.m_strCustomerID, QStringLiteral("C1"));
    EXPECT_EQ(loaded.m_strCustomerName, QStringLiteral("Acme"));
    EXPECT_EQ(loaded.m_strSampleID, QStringLiteral("S9"));

    // A new scheduler reads the folder back with its "/", and a new event the options.
    CAutomationControl again;
    // A scheduler built afterwards reads the folder from the settings and adds a trailing "/" to
    // it. The same holds for the absolute path written straight into the settings tree just below.
    EXPECT_EQ(again.GetSaveFolder(), Path(QStringLiteral("out/")));
    GetSettingsTree().SetSetting(SECTION_AUTOMATION_CONTROL, QStringLiteral("automation_acquisition_save_file_folder"),
                                 QStringLiteral("/tmp/plain"));
    GetSettingsTree().SaveSettings();
    CAutomationControl third;
    EXPECT_EQ(third.GetSaveFolder(), QStringLiteral("/tmp/plain/"));
    CAutomationEventAcquisition event(QStringLiteral("/d/Cu.qln"));
    // A new event loads the stored options, which leave out the base name and include the sample
    // angle. With its angle and acquisition number still zero, its name is "0 - 000".
    EXPECT_EQ(event.GetSaveFileName(), QStringLiteral("0 - 000"));
}
