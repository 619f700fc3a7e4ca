// Acquisition > Settings... on each kind through the main window: Apply writes the
// dialog's values to the settings file as the kind's defaults, Acquire starts the run.
#include "platform/Prompts.h"
#include "DocumentFixture.h"

#include "acquisition/AESAlignment.h"
#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"
#include "dialogs/DlgAESAlignmentSettings.h"
#include "dialogs/DlgAESDepthProfileSettings.h"
#include "dialogs/DlgAESMultiplexSettings.h"
#include "dialogs/DlgAESSurveySettings.h"
#include "dialogs/ElementSelection.h"
#include "support/ModalAnswerer.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace doctest {
namespace {

// Fixture for the Settings... tests: helpers drive the settings dialog by control names of the
// form "IDC_<id>", and TearDown leaves no run or element selection answer behind for the next
// test.
class SettingsMenuTest : public DocumentTest {
protected:
    // Order matters: the element selection answer is cleared and any run still going is stopped
    // before the base fixture tears the application down, because the alignment test ends with its
    // run still sweeping.
    void TearDown() override
    {
        SetElementSelectionDialog({});
        // Every document's current acquisition gets STOP_NOW, since the test does not record which
        // document started the run; documents without an acquisition are skipped.
        if (app && app->m_bAcquiring) {
            for (platform::CDocument* document : app->GetDocTemplate()->GetDocuments())
                if (CAcquisition* current = static_cast<CQuillonDoc*>(document)->GetCurrentAcquisition())
                    current->m_nStopRequest = STOP_NOW;
            // Pumps events until the application reports no run, so the worker ends while the
            // application still exists.
            EXPECT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; })) << "the run did not stop";
        }
        DocumentTest::TearDown();
    }
    // Chooses Acquisition > Settings... as the user does.
    bool ChooseSettings()
    {
        QMenu* menu = OpenMenu(*app->GetMainFrame(), QStringLiteral("Acquisition"));
        // No Acquisition menu counts as a failed choice, like a greyed item, so callers see false
        // and their ASSERT stops the test.
        if (!menu)
            return false;
        for (QAction* action : menu->actions()) {
            // Only an enabled item is triggered; a greyed Settings... returns false instead of
            // being clicked.
            if (Plain(action->text()) == QStringLiteral("Settings...") && action->isEnabled()) {
                action->trigger();
                return true;
            }
        }
        return false;
    }
    // Finds the line edit named "IDC_<id>" and types text over its whole current value, since
    // selectAll makes the typed keys replace the old text rather than add to it.
    static void Type(QDialog& dialog, int id, const char* text)
    {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(id));
        // A missing edit ends only this helper, not the answering lambda; the dialog then goes on
        // with its old value and the later checks fail.
        ASSERT_NE(edit, nullptr) << id;
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(text));
    }
    static void Click(QDialog& dialog, const char* name)
    {
        auto* button = dialog.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    // Reads the whole settings file as Latin-1 text so the tests can look for "key=value" lines;
    // when the file cannot be opened the result is empty and every such check fails, printing the
    // empty file.
    static QString SettingsFile()
    {
        QFile file(GetSettingsFilePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
};

TEST_F(SettingsMenuTest, SurveySettingsApplyWritesTheDefaultsAndAcquireStartsTheRun)
{
    StartOnSimulator(4711, ACQUISITION_TYPE_SURVEY);
    auto* survey = dynamic_cast<CAESSurvey*>(Document(0)->GetCurrentAcquisition());
    ASSERT_NE(survey, nullptr);
    {
        testsupport::ModalAnswerer<CDlgAESSurveySettings> answer([](CDlgAESSurveySettings& dialog) {
            // Lower limit 100 and upper limit 140 at the default 1 eV per step give (140 - 100) /
            // 1 + 1 = 41 points, checked below.
            Type(dialog, 1001, "100");
            Type(dialog, 1008, "140");
            Type(dialog, 1103, "20");
            Type(dialog, 1108, "2");
            // IDC_1707 applies: the values reach the acquisition and the settings file, but no run
            // starts, as the check on m_bAcquiring shows.
            Click(dialog, "IDC_1707");
        });
        ASSERT_TRUE(ChooseSettings());
        EXPECT_EQ(answer.answered, 1);
    }
    EXPECT_EQ(survey->m_fStartEnergy, 100.0f);
    EXPECT_EQ(survey->m_nPoints, 41);
    const QString file = SettingsFile();
    for (const char* line : {"aes_survey_lower_limit=100", "aes_survey_upper_limit=140", "aes_survey_ev_per_step=1",
                             "aes_survey_time_per_step=20", "aes_survey_number_of_sweeps=2"})
        EXPECT_TRUE(file.contains(QLatin1String(line))) << line << "\n" << file.toStdString();
    EXPECT_FALSE(app->m_bAcquiring);

    {
        testsupport::ModalAnswerer<CDlgAESSurveySettings> answer([](CDlgAESSurveySettings& dialog) {
            // One sweep for the run that IDC_1708 starts, so it ends after a single sweep and
            // m_nSweeps reads 1 at its end.
            Type(dialog, 1108, "1");
            Click(dialog, "IDC_1708");
        });
        ASSERT_TRUE(ChooseSettings());
        EXPECT_EQ(answer.answered, 1);
    }
    EXPECT_TRUE(app->m_bAcquiring);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
    EXPECT_TRUE(survey->m_bComplete);
    EXPECT_EQ(survey->m_nSweeps.load(), 1);
}

TEST_F(SettingsMenuTest, AlignmentSettingsApplyWritesTheDefaultsAndAcquireStartsTheRun)
{
    StartOnSimulator(4711, ACQUISITION_TYPE_ALIGNMENT);
    auto* alignment = dynamic_cast<CAESAlignment*>(Document(0)->GetCurrentAcquisition());
    ASSERT_NE(alignment, nullptr);
    {
        testsupport::ModalAnswerer<CDlgAESAlignmentSettings> answer([](CDlgAESAlignmentSettings& dialog) {
            Type(dialog, 1001, "1990");
            Type(dialog, 1008, "2010");
            Type(dialog, 1103, "5");
            Click(dialog, "IDC_1707");
        });
        ASSERT_TRUE(ChooseSettings());
        EXPECT_EQ(answer.answered, 1);
    }
    EXPECT_EQ(alignment->m_fLowerLimit, 1990.0f);
    const QString file = SettingsFile();
    for (const char* line : {"aes_alignment_lower_limit=1990", "aes_alignment_upper_limit=2010",
                             "aes_alignment_ev_per_step=1", "aes_alignment_time_per_steps=5"})
        EXPECT_TRUE(file.contains(QLatin1String(line))) << line << "\n" << file.toStdString();
    EXPECT_FALSE(app->m_bAcquiring);

    {
        // The second dialog changes nothing and only acquires, so the run uses the limits applied
        // above.
        testsupport::ModalAnswerer<CDlgAESAlignmentSettings> answer(
            [](CDlgAESAlignmentSettings& dialog) { Click(dialog, "IDC_1708"); });
        ASSERT_TRUE(ChooseSettings());
        EXPECT_EQ(answer.answered, 1);
    }
    // The run is left going here; TearDown stops it.
    EXPECT_TRUE(app->m_bAcquiring); // an alignment sweeps until it is stopped
}

// The element selection hands out one narrow copper window of one sweep.
void ChooseCopper()
{
    // Answers the element selection with one copper region, 915 to 925 eV at 1 eV per step and one
    // sweep, which gives (925 - 915) / 1 + 1 = 11 points, and returns IDOK as the dialog would.
    SetElementSelectionDialog([](QWidget*, const QString&, std::vector<ElementRecord>& chosen) {
        ElementRecord copper;
        copper.name = QStringLiteral("Cu");
        copper.lowerEnergy = QStringLiteral("915");
        copper.upperEnergy = QStringLiteral("925");
        copper.evPerStep = QStringLiteral("1");
        copper.sweeps = QStringLiteral("1");
        chosen.push_back(copper);
        return platform::IDOK;
    });
}

TEST_F(SettingsMenuTest, MultiplexSettingsApplyWritesTheDefaultsAndAcquireStartsTheRun)
{
    StartOnSimulator(4711, ACQUISITION_TYPE_MULTIPLEX);
    auto* multiplex = dynamic_cast<CAESMultiplex*>(Document(0)->GetCurrentAcquisition());
    ASSERT_NE(multiplex, nullptr);
    ASSERT_EQ(multiplex->GetRegionCount(), 0);
    ChooseCopper();
    {
        // Without regions the element selection opens as the dialog shows.
        testsupport::ModalAnswerer<CDlgAESMultiplexSettings> answer([](CDlgAESMultiplexSettings& dialog) {
            // Lets the element selection that opens with an empty multiplex run first, so the
            // region list already holds the copper region before the checks and typing.
            QCoreApplication::processEvents();
            auto* list = dialog.findChild<QListWidget*>(QStringLiteral("IDC_1615"));
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->count(), 1);
            Type(dialog, 1103, "20");
            // One cycle, matched below by m_nCycles and aes_multiplex_number_of_cycles=1.
            Type(dialog, 1207, "1");
            Click(dialog, "IDC_1707");
        });
        ASSERT_TRUE(ChooseSettings());
        EXPECT_EQ(answer.answered, 1);
    }
    // The region chosen in the element selection is now in the acquisition, with the 11 points
    // worked out above.
    ASSERT_EQ(multiplex->GetRegionCount(), 1);
    EXPECT_EQ(multiplex->GetRegion(0)->m_nPoints, 11);
    EXPECT_EQ(multiplex->m_nCycles.load(), 1);
    const QString file = SettingsFile();
    for (const char* line : {"aes_multiplex_number_of_cycles=1", "aes_multiplex_default_region_time_per_step=20",
                             "aes_multiplex_number_of_regions=1", "region_0_name=Cu",
                             "region_0_aes_survey_lower_limit=915", "region_0_aes_survey_time_per_step=20"})
        EXPECT_TRUE(file.contains(QLatin1String(line))) << line << "\n" << file.toStdString();
    EXPECT_FALSE(app->m_bAcquiring);

    {
        testsupport::ModalAnswerer<CDlgAESMultiplexSettings> answer(
            [](CDlgAESMultiplexSettings& dialog) { Click(dialog, "IDC_1708"); });
        ASSERT_TRUE(ChooseSettings());
        EXPECT_EQ(answer.answered, 1);
    }
    EXPECT_TRUE(app->m_bAcquiring);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
    EXPECT_TRUE(multiplex->m_bComplete);
}

TEST_F(SettingsMenuTest, DepthProfileFromASavedDocumentApplyWritesTheDefaultsAndAcquireStartsTheRun)
{
    StartOnSimulator(4711, ACQUISITION_TYPE_DEPTH_PROFILE);
    ASSERT_NE(dynamic_cast<CAESDepthProfile*>(Document(0)->GetCurrentAcquisition()), nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profile.aes"));
    // The depth profile is saved and opened again, so the dialog works on the acquisition of the
    // reopened document rather than on Document(0).
    ASSERT_TRUE(Document(0)->OnSaveDocument(path));
    auto* document = static_cast<CQuillonDoc*>(app->OpenDocumentFile(path));
    ASSERT_NE(document, nullptr);
    auto* profile = dynamic_cast<CAESDepthProfile*>(document->GetCurrentAcquisition());
    ASSERT_NE(profile, nullptr);
    ChooseCopper();
    {
        testsupport::ModalAnswerer<CDlgAESDepthProfileSettings> answer([](CDlgAESDepthProfileSettings& dialog) {
            // As for the multiplex, lets the element selection opened with the dialog add the
            // copper region before values are typed.
            QCoreApplication::processEvents();
            Type(dialog, 1103, "20");
            Type(dialog, 1207, "2");
            // Two cycles and a sputter interval of 0.5, which the settings file records with
            // sputter type interval.
            Type(dialog, 1312, "0.5");
            Click(dialog, "IDC_1707");
        });
        ASSERT_TRUE(ChooseSettings());
        EXPECT_EQ(answer.answered, 1);
    }
    // One region and two cycles reach the reopened profile before any run starts.
    ASSERT_EQ(profile->m_nRegions.load(), 1);
    EXPECT_EQ(profile->m_nCycles.load(), 2);
    const QString file = SettingsFile();
    for (const char* line : {"aes_depth_profile_number_of_cycles=2", "aes_depth_profile_sputter_type=interval",
                             "aes_depth_profiile_sputter_interval_time=0.5", "aes_depth_profile_number_of_regions=1",
                             "region_0_name=Cu", "region_0_aes_survey_upper_limit=925"})
        EXPECT_TRUE(file.contains(QLatin1String(line))) << line << "\n" << file.toStdString();
    EXPECT_FALSE(app->m_bAcquiring);

    {
        testsupport::ModalAnswerer<CDlgAESDepthProfileSettings> answer(
            [](CDlgAESDepthProfileSettings& dialog) { Click(dialog, "IDC_1708"); });
        ASSERT_TRUE(ChooseSettings());
        EXPECT_EQ(answer.answered, 1);
    }
    // Acquire starts a run on the reopened document; it ends by itself, unlike the alignment's.
    EXPECT_TRUE(app->m_bAcquiring);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }));
    EXPECT_TRUE(profile->m_bComplete);
}

} // namespace
} // namespace doctest
