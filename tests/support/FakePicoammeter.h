// A stand-in for the picoammeter control program: a window titled as that program's,
// on a thread of its own, that answers the target-current request as a test tells it.
#pragma once

#include "platform/WindowData.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class QThread;

namespace testsupport {

class FakePicoammeter {
public:
    static QString Title(); // "Ampliq - Zelkor Radirudizuv Picoammeter Control"

    // Starts the program's thread and registers its window (see IsRegistered).
    FakePicoammeter();
    ~FakePicoammeter();
    FakePicoammeter(const FakePicoammeter&) = delete;
    FakePicoammeter& operator=(const FakePicoammeter&) = delete;

    bool IsRegistered() const;
    platform::WindowHandle Handle() const;

    // How the next requests are answered. A request other than dwData 1 with "TEST" is
    // always refused.
    void Answer(double amperes);           // result 1, then a reply of the 8-byte double
    void AnswerBytes(const QByteArray& data); // result 1, then a reply of these bytes
    void Refuse();                          // result 0, no reply
    void AcceptWithoutReply();              // result 1, no reply ever
    void Hang();                            // no result until destroyed (or the tests' patience passed)

    // Every message received, and the results the requesters' windows gave its replies.
    std::vector<platform::CopyDataMessage> Received() const;
    std::vector<platform::LRESULT> ReplyResults() const;

private:
    enum class Behaviour { Answer, Refuse, AcceptWithoutReply, Hang };
    void Run();
    platform::LRESULT OnMessage(const platform::CopyDataMessage& message, platform::CWindowDataEndpoint& endpoint);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QThread* m_thread = nullptr;
    bool m_ready = false;
    bool m_stopping = false;
    bool m_registered = false;
    platform::WindowHandle m_handle;
    Behaviour m_behaviour = Behaviour::Answer;
    QByteArray m_reply;
    std::vector<platform::CopyDataMessage> m_received;
    std::vector<platform::LRESULT> m_replyResults;
};

// A reading as the picoammeter sends it: the 8 bytes of the double, in the host's
// (little-endian) order.
QByteArray DoubleBytes(double value);

// Starts a picoammeter in peer and sets it up with configure; without configure the
// program is not running and peer stays empty. False when its window did not register.
bool StartPicoammeter(std::optional<FakePicoammeter>& peer, const std::function<void(FakePicoammeter&)>& configure);

} // namespace testsupport
