// The window while the program waits for a peer that says nothing: a conversation with a
// service whose program never takes the connect waits out the program's 2 s for it,
// running the window's events meanwhile. The window's 20 ms timer repaints it at every
// tick; the longest time without a tick is how long the window stood still for its user
// (target: under 200 ms on a machine not busy with other programs).
#include "platform/Conversations.h"
#include "platform/LocalSocketIo.h"

#include "OffscreenBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include <sys/socket.h>
#include <unistd.h>

using namespace platform;

namespace {

const QString SILENT_SERVICE = QStringLiteral("Silent Peer");

// A service socket that nobody serves: the system queues the connects and their frames,
// and no program ever takes them.
class SilentService {
public:
    SilentService() : m_path(ConversationServicePath(SILENT_SERVICE))
    {
        sockaddr_un address;
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_listening = m_fd >= 0 && ToSocketAddress(m_path, address) &&
                      ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                      ::listen(m_fd, 16) == 0;
    }
    ~SilentService()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_listening)
            QFile::remove(m_path);
    }
    SilentService(const SilentService&) = delete;
    SilentService& operator=(const SilentService&) = delete;
    bool IsListening() const { return m_listening; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_listening = false;
};

void BM_WindowWhileAPeerIsSilent(benchmark::State& state)
{
    SilentService silent;
    if (!silent.IsListening()) {
        state.SkipWithError("the silent service's socket could not be made");
        return;
    }
    QWidget window;
    window.resize(800, 600);
    window.show();
    CDdeInstance instance([](const DdeTransaction&) { return DdeAnswer{}; });
    qint64 longestGapMs = 0;
    qint64 waitedMs = 0;
    int ticks = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 gap = 0;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            gap = std::max(gap, now - lastTick);
            lastTick = now;
            ++ticks;
            window.update();
        });
        clock.start();
        timer.start();
        const HCONV conversation = instance.Connect(SILENT_SERVICE, QStringLiteral("Topic"));
        const qint64 waited = clock.elapsed();
        timer.stop();
        if (conversation != 0) {
            state.SkipWithError("the silent service answered");
            return;
        }
        longestGapMs = std::max({longestGapMs, gap, waited - lastTick});
        waitedMs += waited;
        state.SetIterationTime(static_cast<double>(waited) / 1000.0);
    }
    state.counters["longest_gap_ms"] = static_cast<double>(longestGapMs);
    state.counters["ticks_per_s"] = waitedMs > 0 ? ticks * 1000.0 / static_cast<double>(waitedMs) : 0.0;
}
BENCHMARK(BM_WindowWhileAPeerIsSilent)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The conversations' folder lives in a runtime folder of the benchmark's own.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    return RunBenchmarksOffscreen(argc, argv);
}
