// Window data over local sockets: one endpoint per window in a folder of the user's own,
// named by a hash of the window's title; one length-prefixed message and its result per
// connection.
#include "platform/WindowData.h"

#include "platform/Paths.h"
#include "platform/LittleEndianFrame.h"
#include "platform/LocalSocketIo.h"
#include "platform/UiBridge.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// Every payload begins with this value, and both decoders reject any other.
constexpr uint32_t FRAME_MAGIC = 0x3144574B; // "KWD1" on the wire
// FRAME_MESSAGE marks a sender's message and FRAME_RESULT the receiver's answer; each decoder
// accepts only its own type.
constexpr uint8_t FRAME_MESSAGE = 1;
constexpr uint8_t FRAME_RESULT = 2;
// A handle is 32 lowercase hex digits: the start of a SHA-256 hex digest for a title, or 16 random
// bytes in hex.
constexpr int HANDLE_LENGTH = 32;
// magic, type, request id, reply-to id, dwData, sender length, data length
constexpr int MESSAGE_HEADER_BYTES = 4 + 1 + 8 + 8 + 8 + 1 + 4;
// The largest payload a receiver takes: the 34-byte header, a sender of up to 32 characters and
// the data limit; a larger length prefix drops the connection at once.
constexpr int MAX_MESSAGE_PAYLOAD = MESSAGE_HEADER_BYTES + HANDLE_LENGTH + MAX_COPY_DATA_BYTES;
// A result payload has a fixed size, 4 + 1 + 8 + 8 = 21 bytes, and Exchange refuses any other
// length prefix.
constexpr int RESULT_PAYLOAD = 4 + 1 + 8 + 8;
// Connections an endpoint serves at once; more are refused.
constexpr size_t MAX_CONNECTIONS = 16;

// Timeouts in milliseconds shared by all threads; they start at WindowDataTimeouts' defaults, and
// each connect and exchange reads them afresh.
std::atomic<int> g_connectMs{WindowDataTimeouts{}.connectMs};
std::atomic<int> g_exchangeMs{WindowDataTimeouts{}.exchangeMs};

// Live registered endpoints of this process by handle; guards each endpoint's handle too.
std::mutex g_registryMutex;
// Lets SendCopyData find a receiver of this process by its handle, and lets PollCopyData and
// MainWindowDataHandle check that an endpoint still exists.
std::map<QString, CWindowDataEndpoint*> g_registry;
// Cleared by that endpoint's destructor, but only while it still names that endpoint.
std::atomic<CWindowDataEndpoint*> g_mainEndpoint{nullptr};

// Exactly 32 characters, each 0-9 or a-f; an uppercase digit fails, so a handle never holds a
// slash or a dot and names one entry in the folder.
bool IsValidHandle(const QString& handle)
{
    if (handle.size() != HANDLE_LENGTH)
        return false;
    for (QChar c : handle) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

// The same title always gives the same handle, which lets another process find a window from its
// title alone.
QString HandleForTitle(const QString& title)
{
    const QByteArray hash = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(HANDLE_LENGTH));
}

QString RandomHandle()
{
    // 16 bytes filled as four 32-bit words from the system generator, then written as 32 hex
    // digits.
    QByteArray bytes(HANDLE_LENGTH / 2, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

// The length goes first as 4 little-endian bytes; it counts the payload only, not itself.
QByteArray WithLength(const QByteArray& payload)
{
    QByteArray frame;
    AppendLE<uint32_t>(frame, static_cast<uint32_t>(payload.size()));
    frame.append(payload);
    return frame;
}

// Fields in the order MESSAGE_HEADER_BYTES lists, little-endian, with the sender and the data each
// after its own length.
QByteArray EncodeMessage(const CopyDataMessage& message)
{
    QByteArray payload;
    AppendLE<uint32_t>(payload, FRAME_MAGIC);
    AppendLE<uint8_t>(payload, FRAME_MESSAGE);
    AppendLE<uint64_t>(payload, message.requestId);
    AppendLE<uint64_t>(payload, message.inReplyTo);
    AppendLE<uint64_t>(payload, message.dwData);
    const QByteArray sender = message.sender.toLatin1();
    // The sender's length takes one byte: 32 for a handle, 0 for no sender.
    AppendLE<uint8_t>(payload, static_cast<uint8_t>(sender.size()));
    payload.append(sender);
    AppendLE<uint32_t>(payload, static_cast<uint32_t>(message.data.size()));
    payload.append(message.data);
    return WithLength(payload);
}

std::optional<CopyDataMessage> DecodeMessage(const QByteArray& payload)
{
    FrameReader reader(payload);
    uint32_t magic = 0;
    uint8_t type = 0, senderLength = 0;
    uint32_t dataLength = 0;
    CopyDataMessage message;
    QByteArray sender;
    // A short read, a wrong magic or type, data over MAX_COPY_DATA_BYTES, or bytes left after the
    // data rejects the whole message.
    if (!reader.Read(magic) || magic != FRAME_MAGIC || !reader.Read(type) || type != FRAME_MESSAGE
        || !reader.Read(message.requestId) || !reader.Read(message.inReplyTo) || !reader.Read(message.dwData)
        || !reader.Read(senderLength) || !reader.ReadBytes(senderLength, sender) || !reader.Read(dataLength)
        || dataLength > static_cast<uint32_t>(MAX_COPY_DATA_BYTES) || !reader.ReadBytes(dataLength, message.data)
        || !reader.AtEnd())
        return std::nullopt;
    message.sender = QString::fromLatin1(sender);
    // An empty sender is allowed; a non-empty one must be a well-formed handle, or the message is
    // rejected.
    if (!message.sender.isEmpty() && !IsValidHandle(message.sender))
        return std::nullopt;
    return message;
}

QByteArray EncodeResult(uint64_t requestId, LRESULT result)
{
    QByteArray payload;
    AppendLE<uint32_t>(payload, FRAME_MAGIC);
    AppendLE<uint8_t>(payload, FRAME_RESULT);
    AppendLE<uint64_t>(payload, requestId);
    AppendLE<int64_t>(payload, static_cast<int64_t>(result));
    return WithLength(payload);
}

// Accepts only the answer to the request just sent: a result with another request id counts as a
// failed exchange.
std::optional<LRESULT> DecodeResult(const QByteArray& payload, uint64_t requestId)
{
    FrameReader reader(payload);
    uint32_t magic = 0;
    uint8_t type = 0;
    uint64_t id = 0;
    int64_t result = 0;
    if (!reader.Read(magic) || magic != FRAME_MAGIC || !reader.Read(type) || type != FRAME_RESULT || !reader.Read(id)
        || id != requestId || !reader.Read(result) || !reader.AtEnd())
        return std::nullopt;
    return static_cast<LRESULT>(result);
}

// Connects a new socket to the endpoint at path within the connect time; false when
// the path is no socket address or nothing accepts there in time.
bool ConnectToEndpoint(const QString& path, ScopedFd& socket)
{
    sockaddr_un address;
    // Fails on a path too long for a sockaddr_un.
    if (!ToSocketAddress(path, address))
        return false;
    socket.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    return socket.fd >= 0 && ConnectWithin(socket.fd, address, QDeadlineTimer(g_connectMs.load()));
}

// One message to the endpoint at path; the peer's result, or nothing when the exchange
// failed in any way.
std::optional<LRESULT> Exchange(const QString& path, const QByteArray& frame, uint64_t requestId)
{
    ScopedFd socket;
    // IsOwnUserPeer has to accept the peer before any byte is written to it.
    if (!ConnectToEndpoint(path, socket) || !IsOwnUserPeer(socket.fd))
        return std::nullopt;
    // One deadline covers writing the frame and reading the whole result, so a slow peer cannot
    // stretch it piece by piece.
    const QDeadlineTimer deadline(g_exchangeMs.load());
    if (!WriteAll(socket.fd, frame, deadline))
        return std::nullopt;
    char lengthBytes[4];
    if (!ReadExactly(socket.fd, lengthBytes, 4, deadline))
        return std::nullopt;
    // Only the fixed 21-byte result length is accepted, and it is checked before the payload
    // buffer is allocated.
    if (qFromLittleEndian<uint32_t>(lengthBytes) != static_cast<uint32_t>(RESULT_PAYLOAD))
        return std::nullopt;
    QByteArray payload(RESULT_PAYLOAD, Qt::Uninitialized);
    if (!ReadExactly(socket.fd, payload.data(), payload.size(), deadline))
        return std::nullopt;
    return DecodeResult(payload, requestId);
}

// True when something accepts connections at path.
bool IsLiveEndpoint(const QString& path)
{
    // A connect made in time is the whole test; the socket closes at once without a message, and
    // the receiver drops that connection through its disconnected handler.
    ScopedFd socket;
    return ConnectToEndpoint(path, socket);
}

} // namespace

void SetWindowDataTimeouts(const WindowDataTimeouts& timeouts)
{
    // At least 1 ms each: a QDeadlineTimer of 0 has already expired, and one of -1 never expires.
    g_connectMs.store(qMax(1, timeouts.connectMs));
    g_exchangeMs.store(qMax(1, timeouts.exchangeMs));
}

WindowDataTimeouts GetWindowDataTimeouts() { return {g_connectMs.load(), g_exchangeMs.load()}; }

// UTF-16 units in little-endian order plus a 16-bit zero, so "ab" gives 6 bytes: 61 00 62 00 00
// 00.
QByteArray Utf16WithTerminator(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text)
        AppendLE<uint16_t>(bytes, c.unicode());
    AppendLE<uint16_t>(bytes, 0);
    return bytes;
}

uint64_t NewCopyDataRequestId()
{
    // 0 is skipped because SendCopyData reads a request id of 0 as a request for a new one.
    uint64_t id = 0;
    while (id == 0)
        id = QRandomGenerator::system()->generate64();
    return id;
}

QString WindowDataFolder()
{
    // Only a real folder of this user that no one else may enter holds endpoints.
    return GetRuntimeFolderPath(QStringLiteral("kivra-window-data"));
}

// Empty for a malformed handle or an empty folder path; otherwise the folder, a slash and the 32
// digits.
QString WindowDataEndpointPath(const WindowHandle& handle)
{
    if (!IsValidHandle(handle))
        return QString();
    const QString folder = WindowDataFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + handle;
}

WindowHandle FindWindowByTitle(const QString& title)
{
    const WindowHandle handle = HandleForTitle(title);
    const QString path = WindowDataEndpointPath(handle);
    if (path.isEmpty())
        return WindowHandle();
    // lstat, not stat, so a symbolic link at that name does not count; only a socket file gives
    // the handle, and this includes one left behind by a window that is gone.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return WindowHandle();
    return handle;
}

LRESULT SendCopyData(const WindowHandle& to, const WindowHandle& from, const CopyDataRequest& request,
                     uint64_t* requestId)
{
    // *requestId is set before any check, so the caller learns the id even when the send is
    // refused below.
    const uint64_t id = request.requestId != 0 ? request.requestId : NewCopyDataRequestId();
    if (requestId)
        *requestId = id;
    // Malformed handles or data that is too large send nothing and give 0, as a failed exchange
    // does.
    if (!IsValidHandle(to) || (!from.isEmpty() && !IsValidHandle(from))
        || request.data.size() > MAX_COPY_DATA_BYTES)
        return 0;
    CopyDataMessage message;
    message.sender = from;
    message.dwData = request.dwData;
    message.data = request.data;
    message.requestId = id;
    message.inReplyTo = request.inReplyTo;

    // A receiver on this very thread could not serve the socket while we wait: call it.
    CWindowDataEndpoint* local = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        const auto it = g_registry.find(to);
        // Only an endpoint owned by the calling thread is called directly; one on another thread
        // of this process is reached through its socket like any other.
        if (it != g_registry.end() && it->second->thread() == QThread::currentThread())
            local = it->second;
    }
    // Deliver runs after the lock is released, so a handler can itself send or register without
    // blocking on g_registryMutex.
    if (local)
        return local->Deliver(message);

    const QString path = WindowDataEndpointPath(to);
    if (path.isEmpty())
        return 0;
    // Any failure to connect, write, read or decode gives 0, which a caller cannot tell from a
    // handler that returned 0.
    return Exchange(path, EncodeMessage(message), id).value_or(0);
}

// ---------------------------------------------------------------------------

struct CWindowDataEndpoint::Private {
    // The state of one accepted socket: the bytes read so far and how far its single message has
    // got.
    struct Connection {
        QByteArray buffer;
        // Parented to the socket, so the timer is deleted together with it.
        QTimer* timer = nullptr;
        bool busy = false;     // its message is being delivered
        bool answered = false; // its result has been written
    };

    Handler handler;
    // The listening socket, non-blocking: a readiness report that a poll has already
    // served finds nothing to accept and returns, where a blocking accept would hold the
    // endpoint's thread until some other sender came.
    int listenFd = -1;
    // The socket file that Unregister removes.
    QString listenPath;
    QSocketNotifier* notifier = nullptr;
    WindowHandle handle; // written under g_registryMutex
    QString error;       // why the last Register failed
    // A socket that is not in the map has been dropped; OnReadyRead and the timers look it up
    // before they touch it.
    std::map<QLocalSocket*, Connection> connections;
    // Counts deliveries, so DrainWaiting can tell whether a call delivered anything.
    int delivered = 0;

    void Drop(QLocalSocket* socket)
    {
        const auto it = connections.find(socket);
        if (it == connections.end())
            return;
        // The entry is erased first and the socket's signals disconnected next, so the aborting
        // socket's disconnected signal cannot reach Drop again; deleteLater because Drop can run
        // inside one of that socket's own signals.
        connections.erase(it);
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }
};

CWindowDataEndpoint::CWindowDataEndpoint(Handler handler, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    // Nothing listens until Register succeeds.
    d->handler = std::move(handler);
}

CWindowDataEndpoint::~CWindowDataEndpoint()
{
    CWindowDataEndpoint* self = this;
    // The main-endpoint pointer is cleared only if it still names this endpoint, and Unregister
    // then takes away the socket file and the registry entry.
    g_mainEndpoint.compare_exchange_strong(self, nullptr);
    Unregister();
}

bool CWindowDataEndpoint::Register(const QString& title)
{
    // Registering again first gives up the previous handle and socket, so an endpoint holds at
    // most one of each.
    Unregister();
    d->error.clear();
    // An empty title gets a random handle that no title lookup finds; a named title maps to the
    // same path in every process.
    const WindowHandle handle = title.isEmpty() ? RandomHandle() : HandleForTitle(title);
    const QString path = WindowDataEndpointPath(handle);
    sockaddr_un address;
    if (path.isEmpty()) {
        d->error = QStringLiteral("The folder %1 is not a folder of this user's alone (mode 0700).")
                       .arg(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                            QStringLiteral("/kivra-window-data"));
        return false;
    }
    if (!ToSocketAddress(path, address)) {
        d->error = QStringLiteral("The path %1 is too long for a local socket.").arg(path);
        return false;
    }
    // A file that accepts a connection belongs to a live window and is left alone; one that does
    // not is removed, since bind cannot create the socket over an existing file.
    if (QFile::exists(path)) {
        if (IsLiveEndpoint(path)) {
            d->error = QStringLiteral("Another window holds the title %1.").arg(title);
            return false;
        }
        QFile::remove(path); // left behind by a window that is gone
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The mode is set after bind and before listen, so no one can connect before the socket is
    // owner-only.
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0
        || ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        d->error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        // The file is removed only when a socket was made, since bind may have created it before a
        // later step failed.
        if (fd >= 0) {
            ::close(fd);
            QFile::remove(path);
        }
        return false;
    }
    d->listenFd = fd;
    d->listenPath = path;
    // The notifier fires on this object's thread when a connection is waiting to be accepted.
    d->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, &CWindowDataEndpoint::OnNewConnection);
    // Other threads see the handle only now, once the socket is listening.
    std::lock_guard<std::mutex> lock(g_registryMutex);
    d->handle = handle;
    g_registry[handle] = this;
    return true;
}

void CWindowDataEndpoint::Unregister()
{
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        if (!d->handle.isEmpty()) {
            const auto it = g_registry.find(d->handle);
            // Only an entry that still points to this endpoint is erased.
            if (it != g_registry.end() && it->second == this)
                g_registry.erase(it);
        }
        d->handle.clear();
    }
    // Open connections are dropped without an answer, so their senders' exchanges fail and give 0.
    while (!d->connections.empty())
        d->Drop(d->connections.begin()->first);
    if (d->listenFd >= 0) {
        // The notifier is deleted before the descriptor is closed, so it never watches a closed
        // descriptor.
        delete d->notifier;
        d->notifier = nullptr;
        ::close(d->listenFd);
        d->listenFd = -1;
        QFile::remove(d->listenPath);
        d->listenPath.clear();
    }
}

// Registered means that a listening socket is open.
bool CWindowDataEndpoint::IsRegistered() const { return d->listenFd >= 0; }

QString CWindowDataEndpoint::ErrorString() const { return d->error; }

WindowHandle CWindowDataEndpoint::Handle() const
{
    // Read under the lock because Register and Unregister write the handle under it, and Handle
    // may be called from any thread.
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return d->handle;
}

// The one way to the handler, for local calls and socket messages alike; a delivery is counted
// even without a handler, and then gives 0.
LRESULT CWindowDataEndpoint::Deliver(const CopyDataMessage& message)
{
    ++d->delivered;
    return d->handler ? d->handler(message) : 0;
}

void CWindowDataEndpoint::OnNewConnection()
{
    // At most a backlog's worth per pass, so that a flood of senders cannot hold the thread.
    for (int accepted = 0; d->listenFd >= 0 && accepted < 64; ++accepted) {
        // Non-blocking: with nothing waiting, accept fails with EAGAIN and the loop stops.
        const int fd = ::accept4(d->listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call or a connection aborted before it was accepted only uses up one
            // of the 64 tries.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break; // nothing waiting (EAGAIN), or no descriptor to spare now
        }
        // A connection beyond MAX_CONNECTIONS, or one from a peer that IsOwnUserPeer refuses, is
        // closed at once and its sender's exchange fails with 0.
        if (d->connections.size() >= MAX_CONNECTIONS || !IsOwnUserPeer(fd)) {
            ::close(fd);
            continue;
        }
        auto* socket = new QLocalSocket(this);
        // If the socket cannot take the descriptor, both the descriptor and the socket are freed
        // here.
        if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
            ::close(fd);
            delete socket;
            continue;
        }
        // operator[] makes the entry with an empty buffer and both flags false.
        Private::Connection& connection = d->connections[socket];
        // A sender that does not complete its message in time, or does not go after its
        // result, is dropped.
        connection.timer = new QTimer(socket);
        connection.timer->setSingleShot(true);
        connect(connection.timer, &QTimer::timeout, this, [this, socket] { d->Drop(socket); });
        // The timer is started once and never restarted, so reading, handling and answering must
        // all finish within the exchange time.
        connection.timer->start(g_exchangeMs.load());
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { d->Drop(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // Bytes can arrive before readyRead is connected, so they are read now.
        OnReadyRead(socket);
    }
}

void CWindowDataEndpoint::OnReadyRead(QLocalSocket* socket)
{
    const auto it = d->connections.find(socket);
    if (it == d->connections.end())
        return;
    Private::Connection& connection = it->second;
    // Bytes are appended even after the message was taken, so later bytes never start a second
    // message on the same connection.
    connection.buffer.append(socket->readAll());
    // busy stops a nested call while the handler runs, since it may run an event loop that emits
    // readyRead, and answered ends the connection's single exchange.
    if (connection.busy || connection.answered || connection.buffer.size() < 4)
        return;
    const uint32_t length = qFromLittleEndian<uint32_t>(connection.buffer.constData());
    // The length is checked as soon as 4 bytes are in, so a claim that is too large is dropped
    // without waiting for its bytes.
    if (length > static_cast<uint32_t>(MAX_MESSAGE_PAYLOAD)) {
        d->Drop(socket);
        return;
    }
    // With a length of 100, the message is decoded once the buffer holds 104 bytes.
    if (connection.buffer.size() < 4 + static_cast<qsizetype>(length))
        return;
    // Bytes beyond the stated length are ignored.
    const std::optional<CopyDataMessage> message = DecodeMessage(connection.buffer.mid(4, length));
    if (!message) {
        d->Drop(socket);
        return;
    }
    connection.busy = true;
    const LRESULT result = Deliver(*message);
    // The handler may have run an event loop in which the connection went away.
    const auto again = d->connections.find(socket);
    if (again == d->connections.end())
        return;
    // The result is written once, and disconnectFromServer closes after the pending bytes are
    // sent; the disconnected handler then drops the socket.
    again->second.busy = false;
    again->second.answered = true;
    socket->write(EncodeResult(message->requestId, result));
    socket->flush();
    socket->disconnectFromServer();
}

// Serves what is already waiting without blocking: it accepts queued connections, then gives each
// open socket a zero-time read, which handles data that has arrived; true when at least one
// message was delivered.
bool CWindowDataEndpoint::DrainWaiting()
{
    if (d->listenFd < 0)
        return false;
    const int before = d->delivered;
    OnNewConnection();
    // The sockets are copied first because handling one can drop connections and change the map.
    std::vector<QLocalSocket*> sockets;
    for (const auto& entry : d->connections)
        sockets.push_back(entry.first);
    for (QLocalSocket* socket : sockets) {
        // Skips a socket that an earlier socket's handling has already dropped.
        if (d->connections.count(socket) != 0)
            socket->waitForReadyRead(0);
    }
    return d->delivered > before;
}

bool CWindowDataEndpoint::PollCopyData()
{
    // On its own thread the endpoint drains at once.
    if (QThread::currentThread() == thread())
        return DrainWaiting();
    QCoreApplication* app = QCoreApplication::instance();
    // From another thread, only an endpoint on the UI thread is drained, by a blocking call there;
    // an endpoint on a worker thread is left to its own event loop.
    if (!app || thread() != app->thread())
        return false; // the endpoint's own event loop delivers its messages
    bool delivered = false;
    CWindowDataEndpoint* self = this;
    // When shut-down keeps the call from running, delivered stays false.
    RunOnUiThread([&] {
        // Endpoints are destroyed on their own thread: on it, the registry tells whether
        // this one still exists.
        bool live = false;
        {
            std::lock_guard<std::mutex> lock(g_registryMutex);
            // Looked up by value, because self may point to an endpoint that is already destroyed
            // and is dereferenced only once it is found.
            for (const auto& entry : g_registry)
                live = live || entry.second == self;
        }
        if (live)
            delivered = self->DrainWaiting();
    });
    return delivered;
}

void SetMainWindowDataEndpoint(CWindowDataEndpoint* endpoint) { g_mainEndpoint.store(endpoint); }

// Empty when no main endpoint is set or it is not registered; the pointer is only compared, never
// dereferenced.
WindowHandle MainWindowDataHandle()
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    CWindowDataEndpoint* endpoint = g_mainEndpoint.load();
    for (const auto& entry : g_registry) {
        if (entry.second == endpoint)
            return entry.first;
    }
    return WindowHandle();
}

// Runs on the UI thread, which reads the main endpoint and drains it there; false when there is no
// main endpoint, nothing was delivered, or shut-down kept the call from running.
bool PollMainWindowCopyData()
{
    bool delivered = false;
    RunOnUiThread([&] {
        if (CWindowDataEndpoint* endpoint = g_mainEndpoint.load())
            delivered = endpoint->PollCopyData();
    });
    return delivered;
}

} // namespace platform
