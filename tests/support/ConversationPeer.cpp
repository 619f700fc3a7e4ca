// The conversation peer: a thread with an event loop and one instance.
#include "support/ConversationPeer.h"

#include "support/PumpEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>

namespace testsupport {

namespace {

// Lives on the peer's thread and runs the peer's waiting actions when woken. The wake-up
// is a plain event that carries nothing.
class TaskRunner final : public QObject {
public:
    explicit TaskRunner(std::function<void()> run) : m_run(std::move(run)) {}
    static QEvent::Type WakeType()
    {
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

protected:
    void customEvent(QEvent*) override { m_run(); }

private:
    std::function<void()> m_run;
};

} // namespace

ConversationPeer::ConversationPeer(Callback callback) : m_callback(std::move(callback))
{
    std::mutex readyMutex;
    std::condition_variable readyChanged;
    bool ready = false;
    m_thread = QThread::create([&] {
        platform::CDdeInstance instance([this](const platform::DdeTransaction& t) { return OnTransaction(t); });
        TaskRunner runner([this] { RunTasks(); });
        {
            // Notified under the lock: the constructor's condition variable is gone as
            // soon as the constructor has seen ready.
            std::lock_guard<std::mutex> lock(readyMutex);
            m_instance = &instance;
            m_runner = &runner;
            ready = true;
            readyChanged.notify_all();
        }
        QEventLoop loop;
        loop.exec(); // until the thread is told to quit
        std::lock_guard<std::mutex> lock(m_mutex);
        m_instance = nullptr;
        m_runner = nullptr;
    });
    m_thread->start();
    std::unique_lock<std::mutex> lock(readyMutex);
    readyChanged.wait(lock, [&] { return ready; });
}

ConversationPeer::~ConversationPeer()
{
    m_watch.reset();
    m_thread->quit();
    m_thread->wait();
    // The thread's last step took the lock: taking it here orders everything the thread
    // did before what follows (QThread::wait's own ordering is invisible to a race checker).
    { std::lock_guard<std::mutex> lock(m_mutex); }
    delete m_thread;
}

void ConversationPeer::SetCallback(Callback callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = std::move(callback);
}

bool ConversationPeer::Run(std::function<void(platform::CDdeInstance&)> action, int limitMs)
{
    // The action waits in the peer's list under its lock and a plain event wakes the peer's
    // thread to take it, so everything the action holds reaches that thread through a
    // lock a race checker sees.
    auto task = std::make_shared<Task>();
    task->action = std::move(action);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(task);
        QCoreApplication::postEvent(m_runner, new QEvent(TaskRunner::WakeType()));
    }
    return PumpUntil([&] { return task->done.load(); }, limitMs);
}

void ConversationPeer::WhenReceived(uint32_t type, std::function<void()> action)
{
    m_watch = std::make_unique<QTimer>();
    m_watch->setInterval(5);
    QTimer* watch = m_watch.get();
    QObject::connect(watch, &QTimer::timeout, [this, watch, type, action = std::move(action)] {
        if (Received(type).empty())
            return;
        watch->stop();
        action();
    });
    watch->start();
}

void ConversationPeer::RunTasks()
{
    for (;;) {
        std::shared_ptr<Task> task;
        platform::CDdeInstance* instance = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_tasks.empty())
                return;
            task = m_tasks.front();
            m_tasks.pop_front();
            instance = m_instance;
        }
        task->action(*instance);
        task->done = true;
    }
}

std::vector<platform::DdeTransaction> ConversationPeer::Received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::vector<platform::DdeTransaction> ConversationPeer::Received(uint32_t type) const
{
    std::vector<platform::DdeTransaction> out;
    for (const platform::DdeTransaction& t : Received()) {
        if (t.type == type)
            out.push_back(t);
    }
    return out;
}

void ConversationPeer::ClearReceived()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.clear();
}

platform::DdeAnswer ConversationPeer::DefaultAnswer(const platform::DdeTransaction& transaction)
{
    platform::DdeAnswer answer;
    switch (transaction.type) {
    case platform::XTYP_CONNECT:
    case platform::XTYP_ADVSTART:
        answer.result = 1;
        break;
    case platform::XTYP_EXECUTE:
    case platform::XTYP_POKE:
    case platform::XTYP_ADVDATA:
        answer.result = platform::DDE_FACK;
        break;
    default:
        break;
    }
    return answer;
}

platform::DdeAnswer ConversationPeer::OnTransaction(const platform::DdeTransaction& transaction)
{
    Callback callback;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.push_back(transaction);
        callback = m_callback;
    }
    return callback ? callback(transaction) : DefaultAnswer(transaction);
}

} // namespace testsupport
