// The conversation peer: a thread with an event loop and one instance.
#include "support/ConversationPeer.h"

#include "support/PumpEvents.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <condition_variable>

namespace testsupport {

ConversationPeer::ConversationPeer(Callback callback) : m_callback(std::move(callback))
{
    std::mutex readyMutex;
    std::condition_variable readyChanged;
    bool ready = false;
    m_thread = QThread::create([&] {
        platform::CDdeInstance instance([this](const platform::DdeTransaction& t) { return OnTransaction(t); });
        {
            std::lock_guard<std::mutex> lock(readyMutex);
            m_instance = &instance;
            ready = true;
        }
        readyChanged.notify_all();
        QEventLoop loop;
        loop.exec(); // until the thread is told to quit
        m_instance = nullptr;
    });
    m_thread->start();
    std::unique_lock<std::mutex> lock(readyMutex);
    readyChanged.wait(lock, [&] { return ready; });
}

ConversationPeer::~ConversationPeer()
{
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void ConversationPeer::SetCallback(Callback callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = std::move(callback);
}

bool ConversationPeer::Run(std::function<void(platform::CDdeInstance&)> action, int limitMs)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    platform::CDdeInstance* instance = m_instance;
    QMetaObject::invokeMethod(
        instance, [instance, action = std::move(action), done] {
            action(*instance);
            *done = true;
        },
        Qt::QueuedConnection);
    return PumpUntil([&] { return done->load(); }, limitMs);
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
