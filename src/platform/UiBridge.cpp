// Blocking sends and queued posts to the UI thread over Qt's event loop.
#include "platform/UiBridge.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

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
    bool started = false;
    bool done = false;
};

} // namespace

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
    auto work = std::make_shared<std::function<void()>>(function);
    QMetaObject::invokeMethod(app, [pending, work]() {
        {
            // The call starts only while no shut-down has released its sender; once
            // started, the sender waits for it to finish.
            std::lock_guard<std::mutex> lock(g_waitMutex);
            if (g_shuttingDown.load())
                return;
            pending->started = true;
        }
        (*work)();
        {
            std::lock_guard<std::mutex> lock(g_waitMutex);
            pending->done = true;
        }
        g_waitCondition.notify_all();
    }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(g_waitMutex);
    g_waitCondition.wait(lock, [&] {
        return pending->done || (g_shuttingDown.load() && !pending->started);
    });
    return pending->done;
}

void PostToUiThread(std::function<void()> function)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(function), Qt::QueuedConnection);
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
