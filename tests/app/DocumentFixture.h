// What the document tests share: an application whose links to the mapping program and
// the automation run are recorded and scripted, started on the application fixture's
// scripted board with its main window and document template; an acquisition whose runs
// a test scripts; and a helper that answers the several-documents save dialog.
#pragma once

#include "AppFixture.h"
#include "acquisition/Acquisition.h"
#include "acquisition/AcquisitionTypes.h"
#include "app/DlgPromptSave.h"
#include "app/DocumentView.h"
#include "app/MainFrame.h"
#include "app/QuillonApp.h"
#include "app/QuillonDoc.h"
#include "platform/DocTemplate.h"
#include "platform/TextFile.h"
#include "platform/UiBridge.h"
#include "platform/board/SimulatedBoard.h"
#include "support/PumpEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace doctest {

// The application with the mapping program, the automation run and the calibration
// check recorded in one log ("move 1", "register", "report", "cancel", ...).
class DocApp : public CQuillonApp {
public:
    bool MoveBeamToPoint(int index) override
    {
        log.push_back("move " + std::to_string(index));
        return beamMoves;
    }
    void RegisterWithMap() override
    {
        log.push_back("register");
        if (onRegister)
            onRegister();
    }
    void ReportPointAcquired(CQuillonDoc* document) override
    {
        log.push_back("report");
        CQuillonApp::ReportPointAcquired(document);
    }
    void CancelPointAcquisition(CQuillonDoc* document) override
    {
        log.push_back("cancel");
        CQuillonApp::CancelPointAcquisition(document);
    }
    bool NotifyAutomationComplete(CAcquisition* acquisition) override
    {
        log.push_back("automation");
        if (onAutomation)
            onAutomation();
        return CQuillonApp::NotifyAutomationComplete(acquisition) || automationTakes;
    }

    bool beamMoves = true;
    bool automationTakes = false;
    std::vector<std::string> log;
    // What the mapping program's registration notice and the automation run's take-over
    // do besides being logged.
    std::function<void()> onRegister;
    std::function<void()> onAutomation;
};

// An acquisition whose runs end by themselves a moment after they start, one cycle at a
// time, like a worker that reports its end through the completion step. With
// storesFlags it keeps the hardware and points-remaining arguments of Start and stops
// after each cycle while points remain, as a multiplex of a multi-point run does.
class ScriptedAcquisition : public CAcquisition {
public:
    int Start(CQuillonDoc* document, float additional, bool setUpHardware, int pointsRemaining) override
    {
        if (refuseStart)
            return 0;
        m_pDocument = document;
        if (additional == 0.0f)
            m_nCyclesDone = 0;
        if (storesFlags) {
            m_bHardwareRun = setUpHardware;
            m_nPointsRemaining = pointsRemaining;
        }
        m_bAcquiring = true;
        m_bComplete = false;
        m_nStopRequest = STOP_NONE;
        ScheduleCycle();
        return 1;
    }
    int StartNextPoint(CQuillonDoc* document) override
    {
        if (!storesFlags)
            return 0;
        m_pDocument = document;
        m_bAcquiring = true;
        ScheduleCycle();
        return 1;
    }
    int FinishAcquisition() override
    {
        ++finishCount;
        return 1;
    }
    // Makes this acquisition count as an alignment for the kind tests (nothing reads it
    // as one).
    void MakeAlignment() { RegisterFamily(reinterpret_cast<CAlignment*>(this)); }

    bool ExportText(platform::CTextFile& file) override
    {
        if (!exportText)
            return false;
        file.WriteLine(QStringLiteral("Element\tscripted"));
        return true;
    }

    // The run's next cycle, from the event loop: the completion step sees the end.
    void ScheduleCycle()
    {
        platform::PostToUiThread([this] { RunCycle(); });
    }
    void RunCycle()
    {
        ++m_nCyclesDone;
        if (log)
            log->push_back(name + " cycle " + std::to_string(m_nCyclesDone));
        const bool stopNow = m_nStopRequest == STOP_NOW || cancel;
        const bool lastCycle = m_nCyclesDone >= cycles || m_nStopRequest == STOP_AT_END;
        if (stopNow) {
            m_bAcquiring = false;
            m_bComplete = false;
        } else if (lastCycle) {
            OnAcquisitionComplete();
        } else if (storesFlags && m_bHardwareRun && m_nPointsRemaining <= 0) {
            // Cycles go on by themselves.
            m_pDocument->OnAcquisitionFinished(platform::PROGRESS_SWEEP_DONE);
            ScheduleCycle();
            return;
        } else {
            m_bAcquiring = false; // between points: the document decides
        }
        ++ends;
        m_pDocument->OnAcquisitionFinished(platform::PROGRESS_SWEEP_DONE);
    }

    std::string name = "point";
    std::vector<std::string>* log = nullptr;
    int cycles = 1;
    bool storesFlags = false;
    bool refuseStart = false;
    bool cancel = false;
    bool exportText = true;
    int finishCount = 0;
    int ends = 0; // runs or cycles that handed over to the document
    int m_nCyclesDone = 0;
    CQuillonDoc* m_pDocument = nullptr;
};

// A view that records the hints it is given (and whether an object came with each).
class RecordingView : public IDocumentView {
public:
    void OnUpdate(long hint, void* object) override
    {
        hints.push_back(hint);
        objects.push_back(object != nullptr);
    }
    std::vector<long> hints;
    std::vector<bool> objects;
};

// Answers every CDlgPromptSave that opens, in order, by clicking the button of the next
// object name, and records each dialog's text.
class PromptSaveAnswerer {
public:
    explicit PromptSaveAnswerer(std::deque<QString> buttons) : m_buttons(std::move(buttons))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start();
    }
    std::vector<QString> texts;

private:
    void Answer()
    {
        auto* dialog = qobject_cast<CDlgPromptSave*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        texts.push_back(dialog->PromptText());
        QString button = QStringLiteral("IDCANCEL");
        if (!m_buttons.empty()) {
            button = m_buttons.front();
            m_buttons.pop_front();
        } else {
            ADD_FAILURE() << "an unexpected save prompt";
        }
        auto* push = dialog->findChild<QPushButton*>(button);
        ASSERT_NE(push, nullptr) << button.toStdString();
        push->click();
    }
    std::deque<QString> m_buttons;
    QTimer m_timer;
};

// The application's fixture (clock, scripted board, prompts, no settings file), with a
// DocApp in place of the test application.
class DocumentTest : public AppTest {
protected:
    void TearDown() override
    {
        app.reset();
        AppTest::TearDown();
    }
    // The application started with its main window and its first (new) document, of
    // the kind given (a start makes an alignment).
    void Start(int type = ACQUISITION_TYPE_ALIGNMENT)
    {
        app = std::make_unique<DocApp>();
        ASSERT_TRUE(app->InitApplication());
        app->m_nAcquisitionType = type;
        app->m_bShowStartupDialog = false;
        ASSERT_TRUE(app->InitInstance({}));
        prompts.Clear();
    }
    // The application started on the simulated instrument with the default sample, the
    // gun at 3 kV with its beam on and about 10 uA of emission.
    void StartOnSimulator(uint32_t seed, int type = ACQUISITION_TYPE_ALIGNMENT)
    {
        simulator = UseSimulator(seed);
        Start(type);
        ReadyGun(*app->m_pSystemControl);
    }
    CQuillonDoc* Document(size_t i) const
    {
        return static_cast<CQuillonDoc*>(app->GetDocTemplate()->GetDocuments().at(i));
    }
    CQuillonDoc* NewDocument() { return static_cast<CQuillonDoc*>(app->OnFileNew()); }
    // The active window shown normal at 760 x 520, and its view (null without one).
    CQuillonView* ShowActiveView()
    {
        QMdiSubWindow* child = app->GetMainFrame()->findChild<QMdiArea*>()->activeSubWindow();
        if (!child)
            return nullptr;
        child->showNormal();
        child->resize(760, 520);
        QCoreApplication::processEvents();
        return app->GetMainFrame()->GetActiveDocView();
    }
    // Replaces the document's acquisitions by n scripted ones logging into log.
    static std::vector<ScriptedAcquisition*> Script(CQuillonDoc& document, int n, std::vector<std::string>* log = nullptr)
    {
        std::vector<ScriptedAcquisition*> out;
        document.m_acquisitions.clear();
        for (int i = 0; i < n; ++i) {
            auto acquisition = std::make_unique<ScriptedAcquisition>();
            acquisition->name = "point" + std::to_string(i);
            acquisition->log = log;
            out.push_back(acquisition.get());
            document.m_acquisitions.push_back(std::move(acquisition));
        }
        document.m_nCurrent = 0;
        return out;
    }

    std::unique_ptr<DocApp> app;
    std::shared_ptr<platform::board::SimulatedBoard> simulator; // the board of StartOnSimulator
};

} // namespace doctest
