// What the survey tests share: a manual clock, a settings tree of the test's own, a
// controller on a chosen board, and a main window that records what the worker sends.
#pragma once

#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionInstrument.h"
#include "acquisition/AcquisitionOptions.h"
#include "acquisition/ElementLines.h"
#include "acquisition/ElementTable.h"
#include "instrument/SystemControl.h"
#include "platform/Clock.h"
#include "platform/UiBridge.h"
#include "platform/board/Board.h"
#include "platform/board/ScriptedBoard.h"
#include "platform/board/SimulatedBoard.h"
#include "platform/board/SimulatedSample.h"
#include "settings/SettingsTree.h"
#include "support/FileBytes.h"
#include "support/PumpEvents.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace surveytest {

// The document the progress messages name (never looked into).
inline CQuillonDoc* Document()
{
    static int document;
    return reinterpret_cast<CQuillonDoc*>(&document);
}

// A main window: records every progress message and message text, and lets a test act
// on each progress message while the worker waits for it.
class RecordingWindow : public platform::IMessageTarget {
public:
    struct Entry {
        unsigned message = 0;
        platform::LPARAM lParam = 0;
        QString text;
        bool acquiring = false;
    };

    explicit RecordingWindow(const CAcquisition* acquisition = nullptr) : m_acquisition(acquisition)
    {
        platform::SetMainWindowTarget(this);
    }
    ~RecordingWindow() override { platform::SetMainWindowTarget(nullptr); }

    platform::LRESULT HandleMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam) override
    {
        Entry entry;
        entry.message = message;
        entry.lParam = lParam;
        entry.acquiring = m_acquisition && m_acquisition->m_bAcquiring;
        if (message == platform::WM_SET_MESSAGE_TEXT)
            entry.text = *reinterpret_cast<const QString*>(wParam);
        if (message == platform::WM_ACQUISITION_PROGRESS) {
            EXPECT_EQ(reinterpret_cast<CQuillonDoc*>(wParam), Document());
            ++m_progressCount;
        }
        m_entries.push_back(entry);
        if (message == platform::WM_ACQUISITION_PROGRESS && onProgress)
            onProgress(m_progressCount, lParam);
        if (onMessage)
            onMessage(message);
        return 1;
    }

    // The run has ended: a progress message came after the acquiring flag was cleared.
    bool RunEnded() const
    {
        for (const Entry& e : m_entries) {
            if (e.message == platform::WM_ACQUISITION_PROGRESS && !e.acquiring)
                return true;
        }
        return false;
    }
    std::vector<platform::LPARAM> Progress() const
    {
        std::vector<platform::LPARAM> out;
        for (const Entry& e : m_entries) {
            if (e.message == platform::WM_ACQUISITION_PROGRESS)
                out.push_back(e.lParam);
        }
        return out;
    }
    std::vector<QString> Texts() const
    {
        std::vector<QString> out;
        for (const Entry& e : m_entries) {
            if (e.message == platform::WM_SET_MESSAGE_TEXT)
                out.push_back(e.text);
        }
        return out;
    }
    const std::vector<Entry>& Entries() const { return m_entries; }
    void Clear()
    {
        m_entries.clear();
        m_progressCount = 0;
    }

    // Called for the n-th progress message (from 1) with its lParam.
    std::function<void(int n, platform::LPARAM lParam)> onProgress;
    // Called for every message after it was recorded (and after onProgress).
    std::function<void(unsigned message)> onMessage;

private:
    const CAcquisition* m_acquisition;
    std::vector<Entry> m_entries;
    int m_progressCount = 0;
};

// The simulated instrument whose emission input reads full scale (20 uA, over the limit)
// once tripped.
class TrippingBoard final : public platform::board::ForwardingBackend {
public:
    explicit TrippingBoard(uint32_t seed) : TrippingBoard(MakeSimulator(seed)) {}
    uint32_t GenericVendorRead(uint32_t deviceIndex, uint8_t request, uint16_t value, uint16_t index,
                               uint32_t* dataSize, void* data) override
    {
        const uint32_t result = ForwardingBackend::GenericVendorRead(deviceIndex, request, value, index, dataSize, data);
        if (result == 0 && index == 1 && tripped) {
            auto* samples = static_cast<uint16_t*>(data);
            std::fill(samples, samples + *dataSize / sizeof(uint16_t), uint16_t(65535));
        }
        return result;
    }

    std::atomic<bool> tripped{false};

    // The simulated board inside (its trace).
    platform::board::SimulatedBoard& Simulator() { return *m_board; }

private:
    explicit TrippingBoard(std::shared_ptr<platform::board::SimulatedBoard> board)
        : ForwardingBackend(board), m_board(std::move(board))
    {
    }
    static std::shared_ptr<platform::board::SimulatedBoard> MakeSimulator(uint32_t seed)
    {
        platform::board::SimulatorConfig config;
        config.seed = seed;
        return std::make_shared<platform::board::SimulatedBoard>(config);
    }
    std::shared_ptr<platform::board::SimulatedBoard> m_board;
};

class Options final : public IAcquisitionOptions {
public:
    int GetDifferentiatePoints() const override { return 5; }
    int GetSmoothPoints() const override { return 5; }
    bool GetAutoDiffSmoothSurveys() const override { return autoDiffSmooth; }
    bool GetMarkAllElements() const override { return markAllElements; }
    bool GetAuto2kVBeamAlignments() const override { return auto2kVBeamAlignments; }
    bool GetAutoDiffSmoothAlignments() const override { return autoDiffSmoothAlignments; }
    bool autoDiffSmooth = false;
    bool markAllElements = true;
    bool auto2kVBeamAlignments = false;
    bool autoDiffSmoothAlignments = false;
};

// Clock, settings, options and prompts; the board and the controller come from Build.
class SurveyFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(GetSettingsFilePath());
        platform::SetClock(&clock);
        SetSettingsTree(&tree);
        SetAcquisitionOptions(&options);
        CSystemControl::s_lastAnalyzerEnergy = 0.0;
        CSystemControl::s_lastBeamVoltage = 0.0;
    }
    void TearDown() override
    {
        SetAcquisitionControl(nullptr);
        control.reset();
        platform::board::SetBackend(nullptr);
        SetAcquisitionOptions(nullptr);
        SetSettingsTree(nullptr);
        platform::SetClock(nullptr);
        QFile::remove(GetSettingsFilePath());
    }
    // A controller on backend, in use by the acquisitions.
    void Build(std::shared_ptr<platform::board::IBoardBackend> backend)
    {
        platform::board::SetBackend(std::move(backend));
        control = std::make_unique<CSystemControl>();
        SetAcquisitionControl(control.get());
    }
    // A controller on the simulated instrument with the sample given (the default one),
    // the gun at 3 kV with about 10 uA of emission.
    void BuildSimulatorWithBeam(uint32_t seed,
                                std::vector<platform::board::SampleLayer> sample = platform::board::DefaultSampleLayers())
    {
        platform::board::SimulatorConfig config;
        config.seed = seed;
        config.sample = std::move(sample);
        Build(std::make_shared<platform::board::SimulatedBoard>(config));
        ReadyBeam();
    }
    // The gun at 3 kV with about 10 uA of emission (on the simulated instrument).
    void ReadyBeam()
    {
        control->m_dBeamVoltageSetpoint = 3000;
        control->FilamentOn();
        control->SetFilamentCurrent(0.78, true);
        control->BeamOn(true);
        control->WaitMilliseconds(30000);
    }
    // Starts a run (or a continue) and takes the worker's messages until it has ended.
    static bool RunToEnd(CAcquisition& acquisition, RecordingWindow& window, float additional = 0.0f)
    {
        window.Clear();
        if (acquisition.Start(Document(), additional, true, 0) != 1)
            return false;
        return testsupport::PumpUntil([&] { return window.RunEnded(); });
    }

    platform::ManualClock clock;
    CSettingsTree tree;
    Options options;
    testsupport::ScopedPrompts prompts;
    std::unique_ptr<CSystemControl> control;
};

// A scripted instrument: every read takes 1 ms; the counting input gives
// 1000 x sweep + (analyzer output count / 8), where the sweep is told by the emission
// reads taken so far (20 at the start of each sweep); the emission input reads 0 until
// tripAfterReads emission reads have been taken, then full scale. The multiplier takes
// its default voltage, 1250 V, and the filament is on so that each sweep reads the
// emission.
class ScriptedInstrumentTest : public SurveyFixture {
protected:
    void SetUp() override
    {
        SurveyFixture::SetUp();
        board->SetReadTimeMicroseconds(1000);
        board->SetSampleFunction(2, [this] {
            const int sweep = std::max(board->ReadCount(1) / 20, 1);
            return platform::board::FilledSamples(
                static_cast<uint16_t>(1000 * sweep + board->DacCount(CSystemControl::DAC_ANALYZER) / 8));
        });
        board->SetSampleFunction(1, [this] {
            return platform::board::FilledSamples(board->ReadCount(1) > tripAfterReads ? 65535 : 0);
        });
        Build(board);
        control->m_bMultiplierAutoEms = false;
        control->FilamentOn();
    }

    std::shared_ptr<platform::board::ScriptedBoard> board = std::make_shared<platform::board::ScriptedBoard>();
    int tripAfterReads = 1 << 30;
};

// An element table of the lines given, loaded.
class Table final : public IElementLines {
public:
    explicit Table(std::vector<ElementLine> lines) : m_lines(std::move(lines)) {}
    bool IsEmpty() const override { return m_lines.empty(); }
    bool IsLoaded() const override { return true; }
    const ElementLine* FindByName(const QString& name) const override
    {
        for (const ElementLine& line : m_lines) {
            if (line.name == name)
                return &line;
        }
        return nullptr;
    }
    std::vector<ElementLine> FindByBaseName(const QString& name) const override
    {
        std::vector<ElementLine> out;
        for (const ElementLine& line : m_lines) {
            if (BaseName(line.name) == BaseName(name))
                out.push_back(line);
        }
        return out;
    }

private:
    std::vector<ElementLine> m_lines;
};

// Writes an element table of C, O and Cu (Sens3 0.14, 0.4 and 0.22) into the element-table
// folder, which it hands back for the test to remove, and has the acquisitions read their
// element lines from it.
inline void InstallCarbonOxygenCopperTable(QString& folder)
{
    CElementTable::GetFolderPath(folder);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(testsupport::WriteFileBytes(
        folder + "elem_aes.tbl",
        "# Element\tPeak\tDiffPeak\tLowerEnergy\tUpperEnergy\tBackgroundE1\tBackgroundE2\tEVPerStep\tSweeps\tSens3\tSens5\tSens10\tComment\r\n"
        "C\t272\t272\t250\t290\t-\t-\t1\t1\t0.14\t-\t-\t-\r\n"
        "O\t503\t503\t480\t520\t-\t-\t1\t1\t0.4\t-\t-\t-\r\n"
        "Cu\t920\t920\t900\t940\t-\t-\t1\t1\t0.22\t-\t-\tcopper\r\n"));
    SetElementLinesFactory(OpenElementTableLines);
}

} // namespace surveytest
