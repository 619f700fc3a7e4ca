// Another program of the same user with a conversations instance on a thread of its own:
// its callback answers as a test says and records what it was given, and a test runs
// its client calls on that thread while the test's UI thread goes on serving.
#pragma once

#include "platform/Conversations.h"
#include "support/PumpEvents.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QObject;
class QThread;
class QTimer;

namespace testsupport {

class ConversationPeer {
public:
    using Callback = platform::CDdeInstance::Callback;

    // Starts the thread and its instance. Without a callback, connects and advise starts
    // are accepted, executes and pokes acknowledged, and requests answered with no data.
    explicit ConversationPeer(Callback callback = {});
    ~ConversationPeer();
    ConversationPeer(const ConversationPeer&) = delete;
    ConversationPeer& operator=(const ConversationPeer&) = delete;

    void SetCallback(Callback callback);
    // Runs action with the peer's instance on its thread; the calling thread processes
    // its events meanwhile. False when it did not finish within limitMs.
    bool Run(std::function<void(platform::CDdeInstance&)> action, int limitMs = kPatienceMs);
    // Runs action once from the calling thread's event loop, as soon as the callback has
    // been given a transaction of type: a call of that thread waiting for the peer's
    // answer to it is then inside its wait. Replaces an action not run yet.
    void WhenReceived(uint32_t type, std::function<void()> action);
    // Every transaction the callback was given, in order.
    std::vector<platform::DdeTransaction> Received() const;
    // Those of one type.
    std::vector<platform::DdeTransaction> Received(uint32_t type) const;
    void ClearReceived();

    // The default answers above.
    static platform::DdeAnswer DefaultAnswer(const platform::DdeTransaction& transaction);

private:
    struct Task {
        std::function<void(platform::CDdeInstance&)> action;
        std::atomic<bool> done{false};
    };
    // Runs the actions waiting in m_tasks, on the peer's thread.
    void RunTasks();
    void Thread();
    platform::DdeAnswer OnTransaction(const platform::DdeTransaction& transaction);

    mutable std::mutex m_mutex;
    Callback m_callback;
    std::vector<platform::DdeTransaction> m_received;
    std::deque<std::shared_ptr<Task>> m_tasks; // guarded by m_mutex
    QThread* m_thread = nullptr;
    platform::CDdeInstance* m_instance = nullptr; // guarded by m_mutex once the thread runs
    QObject* m_runner = nullptr;                  // runs m_tasks on the thread; guarded by m_mutex
    std::unique_ptr<QTimer> m_watch;              // looks for WhenReceived's transaction, on the caller's thread
};

} // namespace testsupport
