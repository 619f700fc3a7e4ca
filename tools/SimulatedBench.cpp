// The generators' bench on the simulated instrument.
#include "SimulatedBench.h"

#include "acquisition/Acquisition.h"
#include "acquisition/AcquisitionInstrument.h"
#include "platform/Prompts.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

// The document the progress messages name (never looked into).
CQuillonDoc* NotifyTarget()
{
    // A static int gives one non-null address that stays the same for the whole process.
    static int document;
    return reinterpret_cast<CQuillonDoc*>(&document);
}

// Used to turn beam volts into the raw output: 3000 V at a beamScale of 1 is written as 3000 /
// 808, about 3.71.
constexpr double BEAM_VOLTS_PER_OUTPUT_VOLT = 808;

// Counts every message box answered; main turns a nonzero count into a failed exit.
std::atomic<int> g_messages{0};

class AnsweringPrompts final : public platform::IPrompts {
public:
    // Nothing is shown: OK boxes get OK, yes/no questions get No, and every other kind gets
    // Cancel, so no question is ever answered yes.
    int MessageBox(QWidget*, const QString& text, const QString&, unsigned type) override
    {
        ++g_messages;
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        switch (type & platform::MB_TYPEMASK) {
        case platform::MB_OK:
            return platform::IDOK;
        case platform::MB_YESNO:
            return platform::IDNO;
        default:
            return platform::IDCANCEL;
        }
    }
    // Every dialog reports that it was cancelled.
    bool FileDialog(platform::FileDialogRequest&) override { return false; }
    bool FolderDialog(QWidget*, const QString&, QString&) override { return false; }
    bool PrintDialog(QPrinter&, platform::PrintDialogRequest&) override { return false; }
    bool PrintSetupDialog(QWidget*, QPrinter&) override { return false; }
    void PrintPreview(QWidget*, QPrinter&, const std::function<void(QPrinter*)>&) override {}
};

} // namespace

int MessagesShown() { return g_messages.load(); }

void PrepareEnvironment()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("KIVRA_BOARD", "sim", 1);
    // Being static, repeated calls reuse the same temporary home.
    static QTemporaryDir* home = nullptr;
    if (!home)
        home = new QTemporaryDir; // lives as long as the process
    // The program's settings then go to the temporary home, not to the user's configuration.
    setenv("XDG_CONFIG_HOME", home->path().toLocal8Bit().constData(), 1);
    static AnsweringPrompts prompts;
    platform::SetPrompts(&prompts);
}

CSimulatedBench::CSimulatedBench(std::vector<platform::board::SampleLayer> sample, uint64_t seed, double beamScale)
    : m_beamScale(beamScale)
{
    // The bench installs its clock, settings tree, board and control as the process-wide ones; the
    // destructor clears them again in reverse order.
    platform::SetClock(&m_clock);
    SetSettingsTree(&m_tree);
    // Reset so that values left by an earlier bench do not carry over into this one.
    CSystemControl::s_lastAnalyzerEnergy = 0.0;
    CSystemControl::s_lastBeamVoltage = 0.0;
    platform::board::SimulatorConfig config;
    config.seed = seed;
    config.sample = std::move(sample);
    config.beamCalibration = beamScale;
    // Shared: the backend holds the board and the bench keeps it for Board() and Snapshot().
    m_board = std::make_shared<platform::board::SimulatedBoard>(config);
    platform::board::SetBackend(m_board);
    m_control = std::make_unique<CSystemControl>();
    // The program's gain setting matches the supply, so its 3 kV is 3 kV.
    m_control->m_dBeamVoltageGain = beamScale;
    m_control->m_bAutoBlankBeamAcquisition = false;
    SetAcquisitionControl(m_control.get());
    // Progress messages from the workers reach HandleMessage through this.
    platform::SetMainWindowTarget(this);
}

CSimulatedBench::~CSimulatedBench()
{
    platform::SetMainWindowTarget(nullptr);
    // The control is unhooked before it is destroyed, so nothing reaches a deleted control.
    SetAcquisitionControl(nullptr);
    m_control.reset();
    platform::board::SetBackend(nullptr);
    SetSettingsTree(nullptr);
    platform::SetClock(nullptr);
}

void CSimulatedBench::ReadyBeam()
{
    m_control->m_dBeamVoltageSetpoint = 3000;
    m_control->FilamentOn();
    m_control->SetFilamentCurrent(0.78, true);
    m_control->BeamOn(true);
    m_control->WaitMilliseconds(30000);
    // One reading, as the gun pane takes them, so the documents record the emission.
    bool overLimit = false;
    m_control->ReadEmissionCurrent(overLimit, CSystemControl::EMISSION_READ_GUN_PANEL);
}

bool CSimulatedBench::SetBeamVoltsDirect(double volts)
{
    m_control->WriteDac(CSystemControl::DAC_BEAM,
                        static_cast<float>(volts / m_beamScale / BEAM_VOLTS_PER_OUTPUT_VOLT));
    m_control->WaitMilliseconds(1000);
    // Within one percent: 3000 V must read between 2970 V and 3030 V.
    return std::fabs(m_board->Snapshot().beamVoltage - volts) < 0.01 * volts;
}

bool CSimulatedBench::Run(CAcquisition& acquisition)
{
    // Set before Start, since HandleMessage looks at m_running once messages arrive.
    m_running = &acquisition;
    m_ended = false;
    // Start reports success as 1.
    if (acquisition.Start(NotifyTarget(), 0.0f, true, 0) != 1) {
        m_running = nullptr;
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // Waits at most 600000 ms (ten minutes), taking events in slices of up to 10 ms so the
    // workers' messages are delivered.
    while (!m_ended && timer.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    m_running = nullptr;
    // A run that timed out or ended without completing gives false.
    return m_ended && acquisition.m_bComplete;
}

platform::LRESULT CSimulatedBench::HandleMessage(unsigned message, platform::WPARAM, platform::LPARAM)
{
    // The run has ended when a progress report comes after the acquiring flag was cleared.
    if (message == platform::WM_ACQUISITION_PROGRESS && m_running && !m_running->m_bAcquiring)
        m_ended = true;
    return 1;
}

} // namespace bench
