// The bench the set-up's generators work on: the program's own acquisitions on the
// simulated instrument with a manual clock, a settings folder of their own (so that
// nothing of the user's is read or written), and a main window that answers the workers.
#pragma once

#include "instrument/SystemControl.h"
#include "platform/Clock.h"
#include "platform/UiBridge.h"
#include "platform/board/SimulatedBoard.h"
#include "platform/board/SimulatedSample.h"
#include "settings/SettingsTree.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class CAcquisition;

namespace bench {

// Sets up what every generator needs before its QApplication: the offscreen platform, a
// temporary settings home, and prompts that answer every message box at once (writing
// its text to the error output, since a generator that meets one has gone wrong). Call
// first in main.
void PrepareEnvironment();
// How many message boxes the prompts have answered.
int MessagesShown();

class CSimulatedBench : public platform::IMessageTarget {
public:
    // The simulated instrument with this sample and seed; beamScale is the true scale of
    // the gun's supply (1 on the instrument the program runs on; more lets the bench
    // reach beam voltages the program's own gun control does not offer).
    CSimulatedBench(std::vector<platform::board::SampleLayer> sample, uint64_t seed, double beamScale = 1.0);
    ~CSimulatedBench() override;

    CSystemControl& Control() { return *m_control; }
    platform::board::SimulatedBoard& Board() { return *m_board; }

    // The gun on at 3 kV through the program's gun control, the filament at 0.780 A
    // (about 10 uA of emission), given time to settle.
    void ReadyBeam();
    // Puts the beam at volts by the raw output, as the diagnostics window writes it, and
    // lets it settle; false when the simulated gun does not reach it.
    bool SetBeamVoltsDirect(double volts);

    // Starts the acquisition and takes the workers' messages until its run has ended;
    // false when it did not start or did not end.
    bool Run(CAcquisition& acquisition);

    platform::LRESULT HandleMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
    platform::ManualClock m_clock;
    CSettingsTree m_tree;
    std::shared_ptr<platform::board::SimulatedBoard> m_board;
    std::unique_ptr<CSystemControl> m_control;
    double m_beamScale;
    const CAcquisition* m_running = nullptr;
    bool m_ended = false;
};

} // namespace bench
