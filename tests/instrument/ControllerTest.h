// A fixture for tests of the hardware controller: a manual clock, a scripted board and a
// settings tree of the test's own, with no settings file before and after each test.
#pragma once

#include "instrument/SystemControl.h"
#include "platform/Clock.h"
#include "platform/board/ScriptedBoard.h"
#include "settings/SettingsTree.h"

#include <gtest/gtest.h>

#include <QFile>

#include <memory>

// A board call as the trace records it, without its time.
inline platform::board::BoardCall Call(platform::board::BoardOp op, uint32_t target, uint32_t value = 0)
{
    return {0, op, target, value};
}

// The gun through the controller's outputs, for tests on the simulated instrument:
// filament current (A), beam (V) with its enable line, Wehnelt 30 %; then time for the
// filament to settle.
inline void DriveGunOutputs(CSystemControl& control, double filamentAmps, double beamVolts, bool beamEnabled)
{
    control.WriteDac(CSystemControl::DAC_FILAMENT, static_cast<float>(filamentAmps * 5 / 3));
    control.SetFilamentLine(true);
    control.WriteDac(CSystemControl::DAC_WEHNELT, 30.0f / 100 * 5);
    control.WriteDac(CSystemControl::DAC_BEAM, static_cast<float>(beamVolts / 808));
    control.SetBeamEnableLine(beamEnabled);
    control.SetBeamLedLine(beamEnabled);
    control.WaitMilliseconds(30000);
}

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(GetSettingsFilePath());
        platform::SetClock(&clock);
        platform::board::SetBackend(board);
        SetSettingsTree(&tree);
        CSystemControl::s_lastAnalyzerEnergy = 0.0;
        CSystemControl::s_lastBeamVoltage = 0.0;
    }
    void TearDown() override
    {
        SetSettingsTree(nullptr);
        platform::board::SetBackend(nullptr);
        platform::SetClock(nullptr);
        QFile::remove(GetSettingsFilePath());
    }
    // A controller built on the board, with the construction's calls cleared from the trace.
    std::unique_ptr<CSystemControl> Built()
    {
        auto control = std::make_unique<CSystemControl>();
        board->Trace().Clear();
        return control;
    }

    platform::ManualClock clock;
    std::shared_ptr<platform::board::ScriptedBoard> board = std::make_shared<platform::board::ScriptedBoard>();
    CSettingsTree tree;
};
