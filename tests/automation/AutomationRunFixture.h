// What the run tests share: the program's own application with its scheduler and main
// window on the simulated instrument (gun ready, manual clock), a survey template, a
// save folder, a fixed clock for the log, and ways to wait for a run without hanging.
#pragma once

#include "app/AppFixture.h"
#include "acquisition/AESSurvey.h"
#include "app/QuillonApp.h"
#include "app/QuillonDoc.h"
#include "automation/AutomationControl.h"
#include "automation/AutomationEventAcquisition.h"
#include "automation/DlgAutomation.h"
#include "platform/DocTemplate.h"
#include "platform/TextFile.h"
#include "support/PumpEvents.h"
#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <thread>


// The log's times: 14 November 2023, 22:13:20 in UTC.
constexpr std::time_t kLogTime = 1700000000;

class AutomationRunTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        tzset();
        InstallAutomationControl();
        simulator = UseSimulator(2024);
        app = std::make_unique<CQuillonApp>();
        ASSERT_TRUE(app->InitApplication());
        app->m_bShowStartupDialog = false;
        ASSERT_TRUE(app->InitInstance({}));
        ReadyGun(*app->m_pSystemControl);
        control = dynamic_cast<CAutomationControl*>(app->m_pAutomationControl.get());
        ASSERT_NE(control, nullptr);
        control->SetLogTimeSource([] { return kLogTime; });
        ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("out"))));
        control->SetSaveFolder(Path(QStringLiteral("out")));
        templatePath = MakeSurveyTemplate(QStringLiteral("tmpl.qln"));
        prompts.Clear();
    }
    void TearDown() override
    {
        LetReadsGo();
        if (app && control) {
            control->StopNow();
            for (platform::CDocument* document : Documents())
                if (auto* quillon = dynamic_cast<CQuillonDoc*>(document))
                    for (const auto& acquisition : quillon->m_acquisitions)
                        acquisition->m_nStopRequest = STOP_NOW;
            EXPECT_TRUE(testsupport::PumpUntil([&] { return !control->IsRunThreadActive() && !app->m_bAcquiring; }))
                << "the run did not stop";
        }
        app.reset();
        SetAutomationControlFactory({});
        AppTest::TearDown();
    }

    QString Path(const QString& name) const { return folder.path() + QLatin1Char('/') + name; }
    std::vector<platform::CDocument*> Documents() const { return app->GetDocTemplate()->GetDocuments(); }
    // A one-sweep survey of 270 to 280 eV (with a pasted picture, when one is given)
    // saved as a template and closed again.
    QString MakeSurveyTemplate(const QString& name, const QByteArray& picture = QByteArray())
    {
        app->m_nAcquisitionType = ACQUISITION_TYPE_SURVEY;
        auto* document = dynamic_cast<CQuillonDoc*>(app->OnFileNew());
        EXPECT_NE(document, nullptr);
        auto* survey = dynamic_cast<CAESSurvey*>(document->GetCurrentAcquisition());
        EXPECT_EQ(survey->SetParameters(270.0f, 280.0f, 1.0f, 20.0f, 1), 1);
        if (!picture.isEmpty()) {
            EXPECT_NE(document->AddPictureItem(picture), nullptr);
        }
        const QString path = Path(name);
        EXPECT_TRUE(document->OnSaveDocument(path));
        app->GetDocTemplate()->CloseDocument(document);
        return path;
    }
    // The schedule of these lines (without the heading) read into the scheduler.
    void LoadSchedule(const QString& lines)
    {
        platform::CTextFile file;
        file.SetContents(platform::CTextFile::ToLatin1(QStringLiteral("Automation Schedule, (Version: 1)\n") + lines));
        ASSERT_TRUE(control->ReadSchedule(file));
    }
    bool RunEnds()
    {
        return testsupport::PumpUntil([&] { return !control->IsRunThreadActive(); });
    }
    // Holds every read of the instrument on a thread other than the test's (the run's
    // acquisition) until LetReadsGo, so that the run stays in its acquisition while the
    // test acts on it, however fast the acquisition would otherwise end.
    void HoldAcquisitionReads()
    {
        simulator->HoldReadsWhile([test = std::this_thread::get_id()] { return std::this_thread::get_id() != test; });
    }
    void LetReadsGo()
    {
        if (simulator)
            simulator->HoldReadsWhile({});
    }
    QString LogText() const
    {
        platform::CTextFile log;
        return log.OpenRead(control->GetLogFilePath()) ? log.Text() : QString();
    }
    // Whether every document saved into the save folder has been closed.
    bool SavedDocumentsClosed() const
    {
        const QString out = QFileInfo(Path(QStringLiteral("out"))).absoluteFilePath() + QLatin1Char('/');
        for (platform::CDocument* document : app->GetDocTemplate()->GetDocuments())
            if (QFileInfo(document->GetPathName()).absoluteFilePath().startsWith(out))
                return false;
        return true;
    }
    CQuillonDoc* OpenDocument(const QString& path) const
    {
        for (platform::CDocument* document : app->GetDocTemplate()->GetDocuments())
            if (QFileInfo(document->GetPathName()) == QFileInfo(path))
                return dynamic_cast<CQuillonDoc*>(document);
        return nullptr;
    }

    testsupport::ScopedEnvironment utc{"TZ", QStringLiteral("UTC")};
    std::shared_ptr<platform::board::SimulatedBoard> simulator;
    QTemporaryDir folder;
    std::unique_ptr<CQuillonApp> app;
    CAutomationControl* control = nullptr;
    QString templatePath;
};
