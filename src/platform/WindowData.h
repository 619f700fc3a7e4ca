// Window data: program windows that take data messages from other programs of the same
// user, found by their title, each message answered with a result (like WM_COPYDATA).
#pragma once

#include "platform/Messages.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QLocalSocket;

namespace platform {

// The address of a window that takes data messages: the name of its endpoint, 32 hex
// digits; empty for none.
using WindowHandle = QString;

// The largest data block a message may carry; larger ones are refused.
constexpr int MAX_COPY_DATA_BYTES = 64 * 1024;

// One data message as the receiving window sees it.
struct CopyDataMessage {
    WindowHandle sender;     // the window that sent it (empty when the sender has none)
    uint64_t dwData = 0;     // the sender's tag of the data
    QByteArray data;         // the data block
    uint64_t requestId = 0;  // the id of this message, named by a message answering it
    uint64_t inReplyTo = 0;  // the id of the request this message answers, 0 when none

    // True when this message is the answer of window peer to the request with id requestId.
    bool Answers(const WindowHandle& peer, uint64_t request) const
    {
        return !peer.isEmpty() && sender == peer && request != 0 && inReplyTo == request;
    }
};

// What a sender puts into a message.
struct CopyDataRequest {
    uint64_t dwData = 0;
    QByteArray data;
    uint64_t requestId = 0;  // 0: a fresh id is taken
    uint64_t inReplyTo = 0;
};

// Time limits of an exchange. connectMs bounds finding the peer's endpoint accepting;
// exchangeMs bounds writing the message and waiting for the peer's result, and how long
// an endpoint waits for a connected sender's whole message.
struct WindowDataTimeouts {
    int connectMs = 2000;
    int exchangeMs = 5000;
};
void SetWindowDataTimeouts(const WindowDataTimeouts& timeouts);
WindowDataTimeouts GetWindowDataTimeouts();

// The UTF-16 (little-endian) units of text followed by a terminating NUL unit.
QByteArray Utf16WithTerminator(const QString& text);

// A fresh random, non-zero id for a request.
uint64_t NewCopyDataRequestId();

// The window registered under title, or empty when there is none.
WindowHandle FindWindowByTitle(const QString& title);

// Sends one data message to window to, as window from, and waits for the result of the
// receiver's handler. Returns 0 when there is no such window, the peer is not of this
// user, the peer refused (its handler returned 0), the peer did not answer in time or the
// exchange broke; otherwise the handler's result. When requestId is given it receives the
// id the message carried. Blocks the calling thread (any thread); a receiver that lives on
// the calling thread is called directly.
LRESULT SendCopyData(const WindowHandle& to, const WindowHandle& from, const CopyDataRequest& request,
                     uint64_t* requestId = nullptr);

// A window's endpoint for data messages. It lives on the thread that created it, whose
// event loop delivers each message to the handler; the handler's result goes back to the
// sender. Only peers of the same user are served, and a sender that does not deliver its
// whole message in time is dropped.
class CWindowDataEndpoint : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<LRESULT(const CopyDataMessage&)>;

    explicit CWindowDataEndpoint(Handler handler, QObject* parent = nullptr);
    ~CWindowDataEndpoint() override;

    // Opens the endpoint under title, found by FindWindowByTitle; an empty title gives an
    // endpoint that can only be reached by its handle (a reply address). False when the
    // title is taken by a live window or the endpoint folder is not private to the user.
    bool Register(const QString& title = QString());
    void Unregister();
    bool IsRegistered() const;
    // Why the last Register failed (empty after one that did not).
    QString ErrorString() const;
    WindowHandle Handle() const;

    // Delivers the messages already waiting at the endpoint, on the endpoint's thread (from
    // another thread through the UI thread when the endpoint lives there). True when at
    // least one was delivered.
    bool PollCopyData();

    // Called by the exchange for each complete message; public so that a sender on the
    // endpoint's own thread reaches the handler directly.
    LRESULT Deliver(const CopyDataMessage& message);

private:
    bool DrainWaiting();
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    struct Private;
    std::unique_ptr<Private> d;
};

// The main window's endpoint, the reply address of requests made for the program; the main
// frame registers it (cleared when that endpoint is destroyed).
void SetMainWindowDataEndpoint(CWindowDataEndpoint* endpoint);
WindowHandle MainWindowDataHandle();
// PollCopyData of the main window's endpoint, callable from any thread; false without one.
bool PollMainWindowCopyData();

// Where endpoints live: a folder of the user's own (mode 0700) in the runtime folder.
// Empty when it cannot be made private.
QString WindowDataFolder();
// The socket path of a handle; empty when the handle is malformed.
QString WindowDataEndpointPath(const WindowHandle& handle);

} // namespace platform
