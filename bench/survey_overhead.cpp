// What a survey run adds to the instrument's own time: on the simulated instrument with a
// fixed read and write time, the wall time of a whole run against the sum of its dwell
// times and fixed waits (target: at most 2 % more), with the main window taking every
// text and progress message on the UI thread as in the program. A second run on the
// manual clock gives the program's own time per point.
#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionInstrument.h"
#include "instrument/SystemControl.h"
#include "platform/Clock.h"
#include "platform/UiBridge.h"
#include "platform/board/SimulatedBoard.h"
#include "settings/SettingsTree.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>

using namespace platform;
using namespace platform::board;

namespace {

constexpr int64_t kReadUs = 1000;  // one vendor read, as a USB control transfer
constexpr int64_t kWriteUs = 100;  // one output or line write

void SpinMicroseconds(int64_t us)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    while (std::chrono::steady_clock::now() < end) {
    }
}

// The simulated instrument with transfers of exactly the fixed times (the simulator's
// own transfer time sleeps, which overshoots).
class PacedBoard final : public ForwardingBackend {
public:
    explicit PacedBoard(std::shared_ptr<SimulatedBoard> board) : ForwardingBackend(std::move(board)) {}
    uint32_t DACDirect(uint32_t d, uint16_t ch, uint16_t counts) override
    {
        SpinMicroseconds(kWriteUs);
        return ForwardingBackend::DACDirect(d, ch, counts);
    }
    uint32_t DIO_Write1(uint32_t d, uint32_t bit, uint8_t v) override
    {
        SpinMicroseconds(kWriteUs);
        return ForwardingBackend::DIO_Write1(d, bit, v);
    }
    uint32_t GenericVendorRead(uint32_t d, uint8_t r, uint16_t v, uint16_t i, uint32_t* size, void* data) override
    {
        SpinMicroseconds(kReadUs);
        return ForwardingBackend::GenericVendorRead(d, r, v, i, size, data);
    }
};

// The process clock, with the fixed waits of the run added up.
class WaitCountingClock final : public IClock {
public:
    int64_t PerformanceCounter() override { return m_clock.PerformanceCounter(); }
    int64_t PerformanceFrequency() override { return m_clock.PerformanceFrequency(); }
    int64_t ProcessMilliseconds() override { return m_clock.ProcessMilliseconds(); }
    std::time_t CalendarTime() override { return m_clock.CalendarTime(); }
    void BusyWaitMilliseconds(int64_t ms) override
    {
        m_waitedMs += ms;
        m_clock.BusyWaitMilliseconds(ms);
    }
    void SleepMilliseconds(int64_t ms) override { m_clock.SleepMilliseconds(ms); }
    std::atomic<int64_t> m_waitedMs{0};

private:
    RealClock m_clock;
};

// The main window: takes texts and progress, and tells when the run has ended.
class EndWatcher final : public IMessageTarget {
public:
    explicit EndWatcher(const CAcquisition& survey) : m_survey(survey) { SetMainWindowTarget(this); }
    ~EndWatcher() override { SetMainWindowTarget(nullptr); }
    LRESULT HandleMessage(unsigned message, WPARAM, LPARAM) override
    {
        if (message == WM_ACQUISITION_PROGRESS && !m_survey.m_bAcquiring)
            m_ended = true;
        return 1;
    }
    bool m_ended = false;

private:
    const CAcquisition& m_survey;
};

CQuillonDoc* Document()
{
    static int document;
    return reinterpret_cast<CQuillonDoc*>(&document);
}

// One survey of points points over sweeps sweeps at dwellMs per point; the time the
// instrument itself needs is returned in *instrumentMs.
double RunSurvey(int points, int sweeps, float dwellMs, double* instrumentMs)
{
    CSystemControl control;
    control.m_bMultiplierAutoEms = false; // the default voltage after its fixed wait
    control.FilamentOn();                 // so that every sweep reads the emission
    SetAcquisitionControl(&control);
    CAESSurvey survey(30.0f, 30.0f + static_cast<float>(points - 1), 1.0f, dwellMs, sweeps);
    EndWatcher window(survey);
    auto* clock = static_cast<WaitCountingClock*>(&Clock());
    clock->m_waitedMs = 0;
    const auto start = std::chrono::steady_clock::now();
    survey.Start(Document(), 0.0f, true, 0);
    while (!window.m_ended)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    *instrumentMs = static_cast<double>(points) * sweeps * dwellMs + static_cast<double>(clock->m_waitedMs.load());
    SetAcquisitionControl(nullptr);
    return wallMs;
}

void BM_SurveyRunOverhead(benchmark::State& state)
{
    WaitCountingClock clock;
    SetClock(&clock);
    SimulatorConfig config;
    config.readTimeUs = 0;
    config.writeTimeUs = 0;
    config.traceCapacity = 1000;
    SetBackend(std::make_shared<PacedBoard>(std::make_shared<SimulatedBoard>(config)));
    const int points = static_cast<int>(state.range(0));
    const int sweeps = static_cast<int>(state.range(1));
    double wallMs = 0;
    double instrumentMs = 0;
    for (auto _ : state) {
        wallMs = RunSurvey(points, sweeps, 20.0f, &instrumentMs);
        state.SetIterationTime(wallMs / 1000.0);
    }
    state.counters["instrument_ms"] = instrumentMs;
    state.counters["wall_ms"] = wallMs;
    state.counters["added_percent"] = (wallMs - instrumentMs) / instrumentMs * 100.0;
    SetBackend(nullptr);
    SetClock(nullptr);
}
BENCHMARK(BM_SurveyRunOverhead)
    ->ArgNames({"points", "sweeps"})
    ->Args({100, 2})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// On the manual clock the instrument's time costs nothing, so the wall time is what the
// program (worker, controller, simulator model and UI messages) spends per point.
void BM_SurveyProgramTimePerPoint(benchmark::State& state)
{
    ManualClock clock;
    SetClock(&clock);
    SetBackend(std::make_shared<SimulatedBoard>());
    const int points = 200;
    for (auto _ : state) {
        CSystemControl control;
        control.m_bMultiplierAutoEms = false;
        control.FilamentOn();
        SetAcquisitionControl(&control);
        CAESSurvey survey(30.0f, 30.0f + points - 1, 1.0f, 20.0f, 1);
        EndWatcher window(survey);
        survey.Start(Document(), 0.0f, true, 0);
        while (!window.m_ended)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        SetAcquisitionControl(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * points);
    SetBackend(nullptr);
    SetClock(nullptr);
}
BENCHMARK(BM_SurveyProgramTimePerPoint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The controller reads the settings file: keep it out of the user's folder.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
