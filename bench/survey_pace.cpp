// The survey's pace: the program started as main() starts it (main window, a survey
// document and its view, offscreen) on the simulated instrument with its read and write
// times, and a survey run from the document's Start command. Each point's wall time is
// taken on the board, from one point's analyzer write to the next, and set against its
// dwell: "ratio survey_pace_20ms" and "ratio survey_pace_50ms", medians over runs. The
// lines "pace ..." split a point into the counting reads (the dwell and its overshoot
// past the dwell) and the rest (the analyzer write and the messages to the window).
#include "acquisition/AESSurvey.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/QuillonApp.h"
#include "app/QuillonDoc.h"
#include "instrument/SystemControl.h"
#include "platform/DocTemplate.h"
#include "platform/board/SimulatedBoard.h"

#include "Ratio.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

using namespace platform;
using namespace platform::board;

namespace {

constexpr uint16_t kAnalyzerOutput = 3;
constexpr uint16_t kCountingRead = 2;

using Instant = std::chrono::steady_clock::time_point;

// The simulated instrument, with the times of the analyzer writes and counting reads.
class TimedBoard final : public ForwardingBackend {
public:
    enum Kind { AnalyzerWrite, CountBegin, CountEnd };
    struct Event {
        Kind kind;
        Instant at;
    };

    explicit TimedBoard(std::shared_ptr<SimulatedBoard> board) : ForwardingBackend(std::move(board))
    {
        m_events.reserve(1 << 20);
    }
    uint32_t DACDirect(uint32_t d, uint16_t channel, uint16_t counts) override
    {
        if (channel == kAnalyzerOutput)
            Record(AnalyzerWrite);
        return ForwardingBackend::DACDirect(d, channel, counts);
    }
    uint32_t GenericVendorRead(uint32_t d, uint8_t r, uint16_t v, uint16_t index, uint32_t* size, void* data) override
    {
        if (index != kCountingRead)
            return ForwardingBackend::GenericVendorRead(d, r, v, index, size, data);
        Record(CountBegin);
        const uint32_t result = ForwardingBackend::GenericVendorRead(d, r, v, index, size, data);
        Record(CountEnd);
        return result;
    }

    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }
    std::vector<Event> Events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    void Record(Kind kind)
    {
        const Instant now = std::chrono::steady_clock::now();
        std::lock_guard lock(m_mutex);
        m_events.push_back({kind, now});
    }

    std::mutex m_mutex;
    std::vector<Event> m_events;
};

// One run's points as the board saw them.
struct Pace {
    int points = 0;      // points found (an analyzer write followed by counting reads)
    double pointMs = 0;  // mean wall time of a point
    double countMs = 0;  // mean time from a point's first counting read to the end of its last
};

double Ms(Instant from, Instant to) { return std::chrono::duration<double, std::milli>(to - from).count(); }

// A point begins with an analyzer write whose next analyzer event is a counting read.
// The first point is left out, since its step from the idle energy waits for the supply.
Pace PaceOf(const std::vector<TimedBoard::Event>& events)
{
    struct Point {
        Instant start, firstRead, lastRead;
    };
    std::vector<Point> points;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind != TimedBoard::AnalyzerWrite)
            continue;
        size_t j = i + 1;
        if (j >= events.size() || events[j].kind != TimedBoard::CountBegin)
            continue;
        Point point{events[i].at, events[j].at, events[j].at};
        for (; j < events.size() && events[j].kind != TimedBoard::AnalyzerWrite; ++j)
            point.lastRead = events[j].at;
        points.push_back(point);
    }
    Pace pace;
    pace.points = static_cast<int>(points.size());
    if (points.size() < 3)
        return pace;
    const size_t n = points.size() - 2; // the points from the second to the one before the last
    pace.pointMs = Ms(points[1].start, points.back().start) / static_cast<double>(n);
    double counting = 0;
    for (size_t i = 1; i + 1 < points.size(); ++i)
        counting += Ms(points[i].firstRead, points[i].lastRead);
    pace.countMs = counting / static_cast<double>(n);
    return pace;
}

class PaceBench {
public:
    explicit PaceBench(std::shared_ptr<TimedBoard> board) : m_board(std::move(board))
    {
        SetBackend(m_board);
        m_app = std::make_unique<CQuillonApp>();
        m_app->InitApplication();
        m_app->m_nAcquisitionType = ACQUISITION_TYPE_SURVEY;
        m_app->m_bShowStartupDialog = false;
        m_app->InitInstance({});
        CSystemControl& control = *m_app->m_pSystemControl;
        control.m_bMultiplierAutoEms = false; // the default voltage after its fixed wait
        control.FilamentOn();
        QApplication::processEvents();
    }
    ~PaceBench()
    {
        m_app.reset();
        SetBackend(nullptr);
    }

    // One survey of points points at dwellMs in a new document, run from the document's
    // Start to its end.
    Pace Run(int points, float dwellMs)
    {
        auto* document = static_cast<CQuillonDoc*>(m_app->OnFileNew());
        auto* survey = document ? dynamic_cast<CAESSurvey*>(document->GetCurrentAcquisition()) : nullptr;
        if (!survey || survey->SetParameters(30.0f, 30.0f + static_cast<float>(points - 1), 1.0f, dwellMs, 1) != 1) {
            std::fprintf(stderr, "survey_pace: no survey to run\n");
            return {};
        }
        QApplication::processEvents();
        m_board->Clear();
        document->OnCmdMsg(ID_ACQUISITION_START);
        QApplication::processEvents();
        while (m_app->m_bAcquiring)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const Pace pace = PaceOf(m_board->Events());
        if (pace.points != points)
            std::fprintf(stderr, "survey_pace: %d points seen of %d\n", pace.points, points);
        return pace;
    }

private:
    std::shared_ptr<TimedBoard> m_board;
    std::unique_ptr<CQuillonApp> m_app;
};

void Measure(PaceBench& bench, const char* name, int points, float dwellMs, int rounds)
{
    bench.Run(points / 4, dwellMs); // warms the caches, the allocators and the window
    std::vector<Pace> runs;
    for (int r = 0; r < rounds; ++r)
        runs.push_back(bench.Run(points, dwellMs));
    std::sort(runs.begin(), runs.end(), [](const Pace& a, const Pace& b) { return a.pointMs < b.pointMs; });
    const Pace& median = runs[runs.size() / 2];
    std::printf("pace %s point %.3f ms, counting %.3f ms (dwell %.1f ms, overshoot %.3f ms), rest %.3f ms\n", name,
                median.pointMs, median.countMs, double(dwellMs), median.countMs - double(dwellMs),
                median.pointMs - median.countMs);
    benchratio::Print(name, median.pointMs / double(dwellMs), 1.02);
}

} // namespace

int main(int argc, char** argv)
{
    // The program reads and writes its settings file and window state: keep them out of
    // the user's folder. The windows are drawn offscreen, as the program draws them.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    {
        PaceBench bench(std::make_shared<TimedBoard>(std::make_shared<SimulatedBoard>()));
        Measure(bench, "survey_pace_20ms", 150, 20.0f, 5);
        Measure(bench, "survey_pace_50ms", 60, 50.0f, 5);
    }
    return 0;
}
