// Blocking sends and queued posts to the UI thread over Qt's event loop.
#include "platform/UiBridge.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace platform {

namespace {

std::mutex g_targetsMutex;
std::set<IMessageTarget*> g_targets;
std::atomic<bool> g_shuttingDown{false};
std::atomic<IMessageTarget*> g_mainWindow{nullptr};

// Waiters of blocking sends, released all at once when shut-down begins.
std::mutex g_waitMutex;
std::condition_variable g_waitCondition;

bool IsLive(IMessageTarget* target)
{
    std::lock_guard<std::mutex> lock(g_targetsMutex);
    return g_targets.count(target) != 0;
}

struct PendingCall {
    // The sender's function: it stays alive while its sender waits, and the sender
    // waits for every call that started, so it is called only while it lives.
    const std::function<void()>* work = nullptr;
    bool started = false; // under g_waitMutex
    bool done = false;    // under g_waitMutex
    // Set after done, for a sender still looking before it sleeps.
    std::atomic<bool> finished{false};
};

// A handler usually ends within a fraction of a millisecond. The sender looks for the
// end that long before it sleeps, so that it goes on at once instead of after a thread
// wake-up (a survey point makes two sends).
// It keeps its processor meanwhile: giving it up on a busy machine can cost a time slice.
constexpr auto SENDER_LOOKS_BEFORE_SLEEPING = std::chrono::microseconds(1000);

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// The functions handed to the UI thread wait in one queue under a lock of the program's
// own; Qt's event queue carries only a wake-up per function, which holds nothing of
// them. So everything a function captures reaches the UI thread through that lock
// (which a race checker sees), not through Qt's internal one (which it cannot).
// The wake-up is a queued call of RunOldest, whose event Qt makes itself: the
// application's event filters look at every event of the UI thread (a conversation's
// wait drops the user's input), and an event the program made on the sending thread
// would reach them through Qt's queue alone.
class CallDispatcher final : public QObject {
    Q_OBJECT
public:
    // Runs the oldest function queued: one per wake-up.
    Q_INVOKABLE void RunOldest();
    static const QMetaMethod& WakeUp()
    {
        static const QMetaMethod method = staticMetaObject.method(staticMetaObject.indexOfMethod("RunOldest()"));
        return method;
    }
};

std::mutex g_callsMutex;
std::deque<std::function<void()>> g_calls; // guarded by g_callsMutex
CallDispatcher* g_dispatcher = nullptr;    // guarded by g_callsMutex; lives on the UI thread

void CallDispatcher::RunOldest()
{
    std::function<void()> function;
    {
        std::lock_guard<std::mutex> lock(g_callsMutex);
        if (g_calls.empty())
            return;
        function = std::move(g_calls.front());
        g_calls.pop_front();
    }
    function();
}

// The dispatcher is made on the UI thread as the application is built, and goes with it.
void DestroyCallDispatcher()
{
    std::deque<std::function<void()>> dropped;
    CallDispatcher* dispatcher = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_callsMutex);
        dispatcher = g_dispatcher;
        g_dispatcher = nullptr;
        dropped.swap(g_calls);
    }
    delete dispatcher;
}

void CreateCallDispatcher()
{
    CallDispatcher::WakeUp();
    auto* dispatcher = new CallDispatcher;
    {
        std::lock_guard<std::mutex> lock(g_callsMutex);
        delete g_dispatcher;
        g_dispatcher = dispatcher;
    }
    qAddPostRoutine(DestroyCallDispatcher);
}

// Queues function for the UI thread; false without an application.
bool QueueCall(std::function<void()> function)
{
    // Queued under the lock: the dispatcher is not destroyed meanwhile.
    std::lock_guard<std::mutex> lock(g_callsMutex);
    if (!g_dispatcher)
        return false;
    g_calls.push_back(std::move(function));
    CallDispatcher::WakeUp().invoke(g_dispatcher, Qt::QueuedConnection);
    return true;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(CreateCallDispatcher)

IMessageTarget::IMessageTarget()
{
    std::lock_guard<std::mutex> lock(g_targetsMutex);
    g_targets.insert(this);
}

IMessageTarget::~IMessageTarget()
{
    {
        std::lock_guard<std::mutex> lock(g_targetsMutex);
        g_targets.erase(this);
    }
    IMessageTarget* self = this;
    g_mainWindow.compare_exchange_strong(self, nullptr);
}

bool IsUiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool RunOnUiThread(const std::function<void()>& function)
{
    if (IsUiThread()) {
        function();
        return true;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || g_shuttingDown.load())
        return false;
    auto pending = std::make_shared<PendingCall>();
    pending->work = &function;
    const bool queued = QueueCall([pending]() {
        {
            // The call starts only while no shut-down has released its sender; once
            // started, the sender waits for it to finish.
            std::lock_guard<std::mutex> lock(g_waitMutex);
            if (g_shuttingDown.load())
                return;
            pending->started = true;
        }
        (*pending->work)();
        {
            std::lock_guard<std::mutex> lock(g_waitMutex);
            pending->done = true;
        }
        pending->finished.store(true, std::memory_order_release);
        g_waitCondition.notify_all();
    });
    if (!queued)
        return false;
    const auto lookUntil = std::chrono::steady_clock::now() + SENDER_LOOKS_BEFORE_SLEEPING;
    while (!pending->finished.load(std::memory_order_acquire) && !g_shuttingDown.load() &&
           std::chrono::steady_clock::now() < lookUntil)
        CpuRelax();
    if (pending->finished.load(std::memory_order_acquire))
        return true;
    std::unique_lock<std::mutex> lock(g_waitMutex);
    g_waitCondition.wait(lock, [&] {
        return pending->done || (g_shuttingDown.load() && !pending->started);
    });
    return pending->done;
}

void PostToUiThread(std::function<void()> function)
{
    QueueCall(std::move(function));
}

LRESULT SendMessageToTarget(IMessageTarget* target, unsigned message, WPARAM wParam, LPARAM lParam)
{
    if (!target || g_shuttingDown.load())
        return 0;
    LRESULT result = 0;
    RunOnUiThread([&] {
        if (IsLive(target))
            result = target->HandleMessage(message, wParam, lParam);
    });
    return result;
}

void PostMessageToTarget(IMessageTarget* target, unsigned message, WPARAM wParam, LPARAM lParam)
{
    if (!target)
        return;
    PostToUiThread([target, message, wParam, lParam] {
        if (IsLive(target))
            target->HandleMessage(message, wParam, lParam);
    });
}

void BeginShutdown()
{
    {
        std::lock_guard<std::mutex> lock(g_waitMutex);
        g_shuttingDown.store(true);
    }
    g_waitCondition.notify_all();
}

bool IsShuttingDown() { return g_shuttingDown.load(); }

void ResetShutdownForTests() { g_shuttingDown.store(false); }

void SetMainWindowTarget(IMessageTarget* target) { g_mainWindow.store(target); }

IMessageTarget* MainWindowTarget() { return g_mainWindow.load(); }

LRESULT SendToMainWindow(unsigned message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageToTarget(g_mainWindow.load(), message, wParam, lParam);
}

void PostToMainWindow(unsigned message, WPARAM wParam, LPARAM lParam)
{
    PostMessageToTarget(g_mainWindow.load(), message, wParam, lParam);
}

} // namespace platform

#include "UiBridge.moc"
