// The fake picoammeter program: its own thread and event loop, so it is a peer apart from
// the program under test.
#include "support/FakePicoammeter.h"

#include "support/PumpEvents.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testsupport {

namespace {

// How long the program's thread may take to start, to stop, or to stay hung: the tests'
// patience, so that only a hang comes near it however busy the machine, and a request
// that a hung peer holds is never let go by the peer before the requester's time-out.
constexpr auto kThreadLimit = std::chrono::milliseconds(kPatienceMs);

} // namespace

QByteArray DoubleBytes(double value)
{
    QByteArray bytes(sizeof(double), Qt::Uninitialized);
    std::memcpy(bytes.data(), &value, sizeof(double)); // the host is little-endian
    return bytes;
}

QString FakePicoammeter::Title() { return QStringLiteral("Ampliq - Zelkor Radirudizuv Picoammeter Control"); }

FakePicoammeter::FakePicoammeter() : m_reply(DoubleBytes(0.0))
{
    m_thread = QThread::create([this] { Run(); });
    m_thread->start();
    // A thread that does not come up leaves the window unregistered (see IsRegistered).
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, kThreadLimit, [this] { return m_ready; });
}

FakePicoammeter::~FakePicoammeter()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread->quit();
    if (!m_thread->wait(QDeadlineTimer(std::chrono::duration_cast<std::chrono::milliseconds>(kThreadLimit)))) {
        // Its thread still uses this object: ending the test program beats hanging it.
        std::fprintf(stderr, "The fake picoammeter's thread did not stop; giving up.\n");
        std::abort();
    }
    delete m_thread;
}

void FakePicoammeter::Run()
{
    platform::CWindowDataEndpoint* self = nullptr;
    platform::CWindowDataEndpoint endpoint(
        [this, &self](const platform::CopyDataMessage& message) { return OnMessage(message, *self); });
    self = &endpoint;
    const bool registered = endpoint.Register(Title());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_registered = registered;
        m_handle = endpoint.Handle();
        m_ready = true;
    }
    m_changed.notify_all();
    QEventLoop loop;
    loop.exec(); // returns at once when the thread was told to quit before
}

platform::LRESULT FakePicoammeter::OnMessage(const platform::CopyDataMessage& message,
                                             platform::CWindowDataEndpoint& endpoint)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_received.push_back(message);
    const Behaviour behaviour = m_behaviour;
    const QByteArray reply = m_reply;
    if (behaviour == Behaviour::Hang) {
        m_changed.wait_for(lock, kThreadLimit, [this] { return m_stopping; });
        return 0;
    }
    lock.unlock();
    if (message.dwData != 1 || message.data != platform::Utf16WithTerminator(QStringLiteral("TEST")))
        return 0;
    if (behaviour == Behaviour::Refuse)
        return 0;
    if (behaviour == Behaviour::Answer && !message.sender.isEmpty()) {
        // The reading goes back as a message of its own, once the request has its result.
        const platform::WindowHandle requester = message.sender;
        const platform::WindowHandle self = endpoint.Handle();
        const uint64_t requestId = message.requestId;
        QMetaObject::invokeMethod(
            &endpoint,
            [this, requester, self, requestId, reply] {
                platform::CopyDataRequest answer;
                answer.dwData = 1;
                answer.data = reply;
                answer.inReplyTo = requestId;
                const platform::LRESULT result = platform::SendCopyData(requester, self, answer);
                std::lock_guard<std::mutex> guard(m_mutex);
                m_replyResults.push_back(result);
            },
            Qt::QueuedConnection);
    }
    return 1;
}

bool FakePicoammeter::IsRegistered() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_registered;
}

platform::WindowHandle FakePicoammeter::Handle() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handle;
}

void FakePicoammeter::Answer(double amperes) { AnswerBytes(DoubleBytes(amperes)); }

void FakePicoammeter::AnswerBytes(const QByteArray& data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_behaviour = Behaviour::Answer;
    m_reply = data;
}

void FakePicoammeter::Refuse()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_behaviour = Behaviour::Refuse;
}

void FakePicoammeter::AcceptWithoutReply()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_behaviour = Behaviour::AcceptWithoutReply;
}

void FakePicoammeter::Hang()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_behaviour = Behaviour::Hang;
}

std::vector<platform::CopyDataMessage> FakePicoammeter::Received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::vector<platform::LRESULT> FakePicoammeter::ReplyResults() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_replyResults;
}

bool StartPicoammeter(std::optional<FakePicoammeter>& peer, const std::function<void(FakePicoammeter&)>& configure)
{
    peer.reset();
    if (!configure)
        return true;
    peer.emplace();
    if (!peer->IsRegistered())
        return false;
    configure(*peer);
    return true;
}

} // namespace testsupport
