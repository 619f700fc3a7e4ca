// Conversations over local sockets: one listening socket per registered service in a
// folder of the user's own, one connection per conversation, length-prefixed frames with
// every size bounded. A malformed frame closes only its own connection.
#include "platform/Conversations.h"

#include "platform/LittleEndianFrame.h"
#include "platform/LocalSocketIo.h"
#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <map>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr uint32_t FRAME_MAGIC = 0x3143444B; // "KDC1" on the wire
// Frames a client sends.
constexpr uint8_t KIND_CONNECT = 1;
constexpr uint8_t KIND_EXECUTE = 2;
constexpr uint8_t KIND_POKE = 3;
constexpr uint8_t KIND_REQUEST = 4;
constexpr uint8_t KIND_ADVSTART = 5;
constexpr uint8_t KIND_ADVSTOP = 6;
// Frames a server sends.
constexpr uint8_t KIND_REPLY = 16;
constexpr uint8_t KIND_ADVDATA = 17;

constexpr int HASH_LENGTH = 32;
// magic, kind, id, flags, two names, format, answer, data length: the rest is the data.
constexpr uint32_t MAX_FRAME_PAYLOAD = 4 + 1 + 4 + 1 + 2 * (2 + 2 * MAX_DDE_NAME_UNITS) + 4 + 4 + 4 + MAX_DDE_DATA_BYTES;
// Conversations an instance serves at once; more are refused.
constexpr size_t MAX_SERVER_CONNECTIONS = 32;

std::atomic<int> g_connectMs{ConversationTimeouts{}.connectMs};
std::atomic<int> g_frameMs{ConversationTimeouts{}.frameMs};

// One frame, either way. Which fields travel depends on the kind.
struct Frame {
    uint8_t kind = 0;
    uint32_t id = 0;
    bool wantReply = true;
    QString first;  // connect: service; transactions and advise data: item
    QString second; // connect: topic; advise data: the data's item
    uint32_t format = 0;
    uint32_t answer = 0;
    bool hasData = false;
    QByteArray data;
};

bool IsClientKind(uint8_t kind) { return kind >= KIND_CONNECT && kind <= KIND_ADVSTOP; }

void AppendName(QByteArray& out, const QString& name)
{
    AppendLE<uint16_t>(out, static_cast<uint16_t>(name.size()));
    for (QChar c : name)
        AppendLE<uint16_t>(out, c.unicode());
}

void AppendData(QByteArray& out, const QByteArray& data)
{
    AppendLE<uint32_t>(out, static_cast<uint32_t>(data.size()));
    out.append(data);
}

QByteArray Encode(const Frame& frame)
{
    QByteArray payload;
    AppendLE<uint32_t>(payload, FRAME_MAGIC);
    AppendLE<uint8_t>(payload, frame.kind);
    AppendLE<uint32_t>(payload, frame.id);
    switch (frame.kind) {
    case KIND_CONNECT:
        AppendName(payload, frame.first);
        AppendName(payload, frame.second);
        break;
    case KIND_REPLY:
        AppendLE<uint32_t>(payload, frame.answer);
        AppendLE<uint8_t>(payload, frame.hasData ? 1 : 0);
        AppendLE<uint32_t>(payload, frame.format);
        AppendData(payload, frame.data);
        break;
    case KIND_ADVDATA:
        AppendName(payload, frame.first);
        AppendName(payload, frame.second);
        AppendLE<uint32_t>(payload, frame.format);
        AppendData(payload, frame.data);
        break;
    default: // the transactions
        AppendLE<uint8_t>(payload, frame.wantReply ? 1 : 0);
        AppendName(payload, frame.first);
        AppendLE<uint32_t>(payload, frame.format);
        AppendData(payload, frame.data);
        break;
    }
    QByteArray out;
    AppendLE<uint32_t>(out, static_cast<uint32_t>(payload.size()));
    out.append(payload);
    return out;
}

// A name: its count of UTF-16 units (at most MAX_DDE_NAME_UNITS), then the units.
bool ReadName(FrameReader& reader, QString& name)
{
    uint16_t units = 0;
    QByteArray bytes;
    if (!reader.Read(units) || units > MAX_DDE_NAME_UNITS || !reader.ReadBytes(2 * units, bytes))
        return false;
    name.resize(units);
    for (int i = 0; i < units; ++i)
        name[i] = QChar(qFromLittleEndian<uint16_t>(bytes.constData() + 2 * i));
    return true;
}

// A data block: its length (at most MAX_DDE_DATA_BYTES), then the bytes.
bool ReadData(FrameReader& reader, QByteArray& data)
{
    uint32_t length = 0;
    return reader.Read(length) && length <= static_cast<uint32_t>(MAX_DDE_DATA_BYTES) &&
           reader.ReadBytes(static_cast<qsizetype>(length), data);
}

std::optional<Frame> Decode(const QByteArray& payload)
{
    FrameReader reader(payload);
    Frame frame;
    uint32_t magic = 0;
    if (!reader.Read(magic) || magic != FRAME_MAGIC || !reader.Read(frame.kind) || !reader.Read(frame.id))
        return std::nullopt;
    bool whole = false;
    uint8_t flag = 0;
    switch (frame.kind) {
    case KIND_CONNECT:
        whole = ReadName(reader, frame.first) && ReadName(reader, frame.second);
        break;
    case KIND_EXECUTE:
    case KIND_POKE:
    case KIND_REQUEST:
    case KIND_ADVSTART:
    case KIND_ADVSTOP:
        whole = reader.Read(flag) && flag <= 1 && ReadName(reader, frame.first) && reader.Read(frame.format) &&
                ReadData(reader, frame.data);
        frame.wantReply = flag == 1;
        break;
    case KIND_REPLY:
        whole = reader.Read(frame.answer) && reader.Read(flag) && flag <= 1 && reader.Read(frame.format) &&
                ReadData(reader, frame.data);
        frame.hasData = flag == 1;
        break;
    case KIND_ADVDATA:
        whole = ReadName(reader, frame.first) && ReadName(reader, frame.second) && reader.Read(frame.format) &&
                ReadData(reader, frame.data);
        break;
    default:
        break; // an unknown kind
    }
    if (!whole || !reader.AtEnd())
        return std::nullopt;
    return frame;
}

// The next whole frame at the start of buffer, taken off it. Nothing while the frame is
// not whole yet; malformed is set when the buffer cannot begin a valid frame.
std::optional<Frame> TakeFrame(QByteArray& buffer, bool& malformed)
{
    malformed = false;
    if (buffer.size() < 4)
        return std::nullopt;
    const uint32_t length = qFromLittleEndian<uint32_t>(buffer.constData());
    if (length > MAX_FRAME_PAYLOAD) {
        malformed = true;
        return std::nullopt;
    }
    if (buffer.size() < 4 + static_cast<qsizetype>(length))
        return std::nullopt;
    std::optional<Frame> frame = Decode(buffer.mid(4, length));
    buffer.remove(0, 4 + length);
    malformed = !frame.has_value();
    return frame;
}

bool ValidName(const QString& name) { return name.size() <= MAX_DDE_NAME_UNITS; }

uint8_t KindOfType(uint32_t type)
{
    switch (type) {
    case XTYP_EXECUTE:
        return KIND_EXECUTE;
    case XTYP_POKE:
        return KIND_POKE;
    case XTYP_REQUEST:
        return KIND_REQUEST;
    case XTYP_ADVSTART:
        return KIND_ADVSTART;
    case XTYP_ADVSTOP:
        return KIND_ADVSTOP;
    default:
        return 0;
    }
}

uint32_t TypeOfKind(uint8_t kind)
{
    switch (kind) {
    case KIND_CONNECT:
        return XTYP_CONNECT;
    case KIND_EXECUTE:
        return XTYP_EXECUTE;
    case KIND_POKE:
        return XTYP_POKE;
    case KIND_REQUEST:
        return XTYP_REQUEST;
    case KIND_ADVSTART:
        return XTYP_ADVSTART;
    case KIND_ADVSTOP:
        return XTYP_ADVSTOP;
    default:
        return 0;
    }
}

// Connects a new non-blocking socket to the service socket at path within the connect
// time.
bool ConnectToService(const QString& path, ScopedFd& socket)
{
    sockaddr_un address;
    if (path.isEmpty() || !ToSocketAddress(path, address))
        return false;
    socket.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    return socket.fd >= 0 && ConnectWithin(socket.fd, address, QDeadlineTimer(g_connectMs.load()));
}

} // namespace

void SetConversationTimeouts(const ConversationTimeouts& timeouts)
{
    g_connectMs.store(qMax(1, timeouts.connectMs));
    g_frameMs.store(qMax(1, timeouts.frameMs));
}

ConversationTimeouts GetConversationTimeouts() { return {g_connectMs.load(), g_frameMs.load()}; }

bool DdeNamesEqual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString ConversationsFolder() { return GetRuntimeFolderPath(QStringLiteral("kivra-conversations")); }

QString ConversationServicePath(const QString& service)
{
    const QString folder = ConversationsFolder();
    if (folder.isEmpty() || service.isEmpty() || !ValidName(service))
        return QString();
    const QByteArray hash = QCryptographicHash::hash(service.toCaseFolded().toUtf8(), QCryptographicHash::Sha256);
    return folder + QLatin1Char('/') + QString::fromLatin1(hash.toHex().left(HASH_LENGTH));
}

// ---------------------------------------------------------------------------

struct CDdeInstance::Private {
    // The server side of one conversation.
    struct Served {
        HCONV id = 0;
        QString service; // as registered
        QString topic;
        bool connected = false;
        bool busy = false;     // a frame of it is being handled
        bool peerGone = false; // the client closed; what it sent before is still handled
        QByteArray buffer;
        QTimer* timer = nullptr;
        std::vector<std::pair<QString, uint32_t>> advises; // item, format
    };
    // The client side of one conversation.
    struct Client {
        QString service;
        QString topic;
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
        QByteArray buffer;
        bool broken = false;
        bool delivering = false;
        std::deque<Frame> pending; // advise data not yet given to the callback
    };

    CDdeInstance* self = nullptr;
    Callback callback;
    bool initialized = false;
    DdeError lastError = DdeError::None;
    HCONV nextId = 1;
    uint32_t nextTransaction = 1;
    std::map<QString, QLocalServer*> services; // by case-folded name
    std::map<QLocalSocket*, Served> served;
    std::map<HCONV, Client> clients;

    // Transaction ids are never 0, which stands for none.
    uint32_t TakeTransactionId()
    {
        if (nextTransaction == 0)
            nextTransaction = 1;
        return nextTransaction++;
    }

    DdeAnswer Call(const DdeTransaction& transaction)
    {
        return callback ? callback(transaction) : DdeAnswer{};
    }

    // ---- Server side ----------------------------------------------------------------

    void DropServed(QLocalSocket* socket)
    {
        const auto it = served.find(socket);
        if (it == served.end())
            return;
        served.erase(it);
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }

    void OnNewConnection(QLocalServer* server, const QString& service)
    {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            if (served.size() >= MAX_SERVER_CONNECTIONS || !IsOwnUserPeer(static_cast<int>(socket->socketDescriptor()))) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            Served& conversation = served[socket];
            conversation.id = nextId++;
            conversation.service = service;
            // A client that does not say its topic, or does not finish a frame, in time
            // is dropped.
            conversation.timer = new QTimer(socket);
            conversation.timer->setSingleShot(true);
            QObject::connect(conversation.timer, &QTimer::timeout, self, [this, socket] { DropServed(socket); });
            conversation.timer->start(g_frameMs.load());
            QObject::connect(socket, &QLocalSocket::readyRead, self, [this, socket] { OnReadyRead(socket); });
            QObject::connect(socket, &QLocalSocket::disconnected, self, [this, socket] { OnPeerGone(socket); });
            OnReadyRead(socket);
        }
    }

    void OnPeerGone(QLocalSocket* socket)
    {
        const auto it = served.find(socket);
        if (it == served.end())
            return;
        it->second.peerGone = true;
        OnReadyRead(socket);
    }

    void OnReadyRead(QLocalSocket* socket)
    {
        auto it = served.find(socket);
        if (it == served.end())
            return;
        it->second.buffer.append(socket->readAll());
        if (it->second.busy)
            return; // the frame being handled finishes first
        for (;;) {
            it = served.find(socket);
            if (it == served.end())
                return;
            Served& conversation = it->second;
            bool malformed = false;
            std::optional<Frame> frame = TakeFrame(conversation.buffer, malformed);
            if (malformed || (frame && (!IsClientKind(frame->kind) || (frame->kind == KIND_CONNECT) == conversation.connected))) {
                DropServed(socket);
                return;
            }
            if (!frame)
                break;
            conversation.busy = true;
            const std::optional<Frame> reply = Handle(conversation, *frame);
            // The callback may have run an event loop in which the connection went.
            it = served.find(socket);
            if (it == served.end())
                return;
            it->second.busy = false;
            if (reply && !it->second.peerGone) {
                socket->write(Encode(*reply));
                socket->flush();
            }
            if (frame->kind == KIND_CONNECT && !it->second.connected) {
                DropServed(socket); // the topic was refused
                return;
            }
        }
        Served& conversation = served.at(socket);
        if (conversation.peerGone) {
            DropServed(socket);
            return;
        }
        // Only a frame begun and not finished is waited for.
        if (conversation.connected && conversation.buffer.isEmpty())
            conversation.timer->stop();
        else if (!conversation.timer->isActive())
            conversation.timer->start(g_frameMs.load());
    }

    // Hands one client frame to the callback; the reply to send, if any.
    std::optional<Frame> Handle(Served& conversation, const Frame& frame)
    {
        DdeTransaction transaction;
        transaction.type = TypeOfKind(frame.kind);
        transaction.conversation = conversation.id;
        transaction.service = conversation.service;
        transaction.topic = frame.kind == KIND_CONNECT ? frame.second : conversation.topic;
        if (frame.kind != KIND_CONNECT)
            transaction.item = frame.first;
        transaction.format = frame.format;
        transaction.data = frame.data;

        Frame reply;
        reply.kind = KIND_REPLY;
        reply.id = frame.id;
        const HCONV id = conversation.id;
        if (frame.kind == KIND_CONNECT) {
            const bool accepted = DdeNamesEqual(frame.first, conversation.service) && Call(transaction).result != 0;
            Served* again = Find(id);
            if (again && accepted) {
                again->connected = true;
                again->topic = frame.second;
            }
            reply.answer = accepted ? 1 : 0;
            return reply;
        }
        if (frame.kind == KIND_ADVSTOP) {
            auto& loops = conversation.advises;
            const auto before = loops.size();
            std::erase_if(loops, [&](const auto& loop) { return DdeNamesEqual(loop.first, frame.first) && loop.second == frame.format; });
            const bool stopped = loops.size() != before;
            if (stopped)
                Call(transaction);
            reply.answer = stopped ? 1 : 0;
            return frame.wantReply ? std::optional<Frame>(reply) : std::nullopt;
        }
        const DdeAnswer answer = Call(transaction);
        if (frame.kind == KIND_ADVSTART && answer.result != 0) {
            if (Served* again = Find(id)) {
                auto& loops = again->advises;
                const bool known = std::any_of(loops.begin(), loops.end(), [&](const auto& loop) {
                    return DdeNamesEqual(loop.first, frame.first) && loop.second == frame.format;
                });
                if (!known)
                    loops.emplace_back(frame.first, frame.format);
            }
        }
        reply.answer = answer.result;
        if (frame.kind == KIND_REQUEST) {
            reply.hasData = answer.data.has_value() && answer.data->size() <= MAX_DDE_DATA_BYTES;
            if (reply.hasData) {
                reply.data = *answer.data;
                reply.format = answer.format;
            }
        }
        return frame.wantReply ? std::optional<Frame>(reply) : std::nullopt;
    }

    Served* Find(HCONV id)
    {
        for (auto& entry : served) {
            if (entry.second.id == id)
                return &entry.second;
        }
        return nullptr;
    }

    // ---- Client side ----------------------------------------------------------------

    void CloseClient(HCONV id)
    {
        const auto it = clients.find(id);
        if (it == clients.end())
            return;
        delete it->second.notifier;
        if (it->second.fd >= 0)
            ::close(it->second.fd);
        clients.erase(it);
    }

    // Takes what has arrived on the conversation into its buffer; a closed or broken
    // connection marks it broken.
    void ReadAvailable(Client& client)
    {
        char bytes[16384];
        for (;;) {
            const ssize_t n = ::recv(client.fd, bytes, sizeof(bytes), 0);
            if (n > 0) {
                client.buffer.append(bytes, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                MarkBroken(client);
            return;
        }
    }

    void MarkBroken(Client& client)
    {
        client.broken = true;
        if (client.notifier)
            client.notifier->setEnabled(false);
    }

    // Takes the whole frames in the buffer: advise data are kept for the callback, the
    // reply to transaction (if any) is returned, late replies are dropped.
    std::optional<Frame> TakeFrames(Client& client, uint32_t transaction)
    {
        std::optional<Frame> wanted;
        for (;;) {
            bool malformed = false;
            std::optional<Frame> frame = TakeFrame(client.buffer, malformed);
            if (malformed) {
                MarkBroken(client);
                client.buffer.clear();
                return wanted;
            }
            if (!frame)
                return wanted;
            if (frame->kind == KIND_ADVDATA)
                client.pending.push_back(std::move(*frame));
            else if (frame->kind == KIND_REPLY && transaction != 0 && frame->id == transaction && !wanted)
                wanted = std::move(*frame);
        }
    }

    // Waits for the reply to transaction until the deadline.
    std::optional<Frame> AwaitReply(HCONV id, uint32_t transaction, const QDeadlineTimer& deadline, DdeError& error)
    {
        Client& client = clients.at(id);
        for (;;) {
            if (std::optional<Frame> reply = TakeFrames(client, transaction))
                return reply;
            if (client.broken) {
                error = DdeError::ServerDied;
                return std::nullopt;
            }
            if (!WaitFor(client.fd, POLLIN, deadline)) {
                error = DdeError::Timeout;
                return std::nullopt;
            }
            ReadAvailable(client);
        }
    }

    void SchedulePending(HCONV id)
    {
        const auto it = clients.find(id);
        if (it == clients.end() || it->second.pending.empty())
            return;
        QPointer<CDdeInstance> instance(self);
        QMetaObject::invokeMethod(
            self, [instance, id] {
                if (instance)
                    instance->d->DeliverPending(id);
            },
            Qt::QueuedConnection);
    }

    void OnClientReadable(HCONV id)
    {
        const auto it = clients.find(id);
        if (it == clients.end())
            return;
        ReadAvailable(it->second);
        TakeFrames(it->second, 0);
        DeliverPending(id);
    }

    void DeliverPending(HCONV id)
    {
        auto it = clients.find(id);
        if (it == clients.end() || it->second.delivering)
            return;
        it->second.delivering = true;
        while (it != clients.end() && !it->second.pending.empty()) {
            const Frame frame = std::move(it->second.pending.front());
            it->second.pending.pop_front();
            DdeTransaction transaction;
            transaction.type = XTYP_ADVDATA;
            transaction.conversation = id;
            transaction.service = it->second.service;
            transaction.topic = it->second.topic;
            transaction.item = frame.first;
            transaction.dataItem = frame.second;
            transaction.format = frame.format;
            transaction.data = frame.data;
            Call(transaction);
            it = clients.find(id); // the callback may have ended the conversation
        }
        if (it != clients.end())
            it->second.delivering = false;
    }
};

CDdeInstance::CDdeInstance(Callback callback, QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->self = this;
    d->callback = std::move(callback);
    d->initialized = !ConversationsFolder().isEmpty();
}

CDdeInstance::~CDdeInstance()
{
    while (!d->clients.empty())
        d->CloseClient(d->clients.begin()->first);
    while (!d->served.empty())
        d->DropServed(d->served.begin()->first);
    for (auto& entry : d->services) {
        entry.second->close(); // removes the socket file
        delete entry.second;
    }
    d->services.clear();
}

bool CDdeInstance::IsInitialized() const { return d->initialized; }

bool CDdeInstance::RegisterService(const QString& service)
{
    const QString path = ConversationServicePath(service);
    sockaddr_un address;
    if (!d->initialized || path.isEmpty() || !ToSocketAddress(path, address)) {
        d->lastError = DdeError::InvalidParameter;
        return false;
    }
    const QString key = service.toCaseFolded();
    if (d->services.count(key) != 0)
        return false;
    if (QFile::exists(path)) {
        ScopedFd probe;
        if (ConnectToService(path, probe))
            return false; // a live instance holds the service
        QLocalServer::removeServer(path); // left behind by one that is gone
    }
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, [this, server, service] { d->OnNewConnection(server, service); });
    d->services[key] = server;
    return true;
}

bool CDdeInstance::UnregisterService(const QString& service)
{
    const auto it = d->services.find(service.toCaseFolded());
    if (it == d->services.end())
        return false;
    QLocalServer* server = it->second;
    d->services.erase(it);
    std::vector<QLocalSocket*> sockets;
    for (const auto& entry : d->served) {
        if (DdeNamesEqual(entry.second.service, service))
            sockets.push_back(entry.first);
    }
    for (QLocalSocket* socket : sockets)
        d->DropServed(socket);
    server->close();
    delete server;
    return true;
}

HCONV CDdeInstance::Connect(const QString& service, const QString& topic)
{
    const QString path = ConversationServicePath(service);
    if (path.isEmpty() || !ValidName(topic)) {
        d->lastError = DdeError::InvalidParameter;
        return 0;
    }
    ScopedFd socket;
    // A service of another user is never talked to.
    if (!ConnectToService(path, socket) || !IsOwnUserPeer(socket.fd)) {
        d->lastError = DdeError::NoConversation;
        return 0;
    }
    Frame request;
    request.kind = KIND_CONNECT;
    request.id = d->TakeTransactionId();
    request.first = service;
    request.second = topic;
    const QDeadlineTimer deadline(g_connectMs.load());
    if (!WriteAll(socket.fd, Encode(request), deadline)) {
        d->lastError = DdeError::NoConversation;
        return 0;
    }
    const HCONV id = d->nextId++;
    Private::Client& client = d->clients[id];
    client.service = service;
    client.topic = topic;
    client.fd = socket.fd;
    socket.fd = -1;
    DdeError error = DdeError::None;
    const std::optional<Frame> reply = d->AwaitReply(id, request.id, deadline, error);
    if (!reply || reply->answer == 0) {
        d->CloseClient(id);
        d->lastError = DdeError::NoConversation;
        return 0;
    }
    Private::Client& made = d->clients.at(id);
    made.notifier = new QSocketNotifier(made.fd, QSocketNotifier::Read);
    connect(made.notifier, &QSocketNotifier::activated, this, [this, id] { d->OnClientReadable(id); });
    d->SchedulePending(id);
    return id;
}

bool CDdeInstance::Disconnect(HCONV conversation)
{
    if (d->clients.count(conversation) == 0) {
        d->lastError = DdeError::NoConversation;
        return false;
    }
    d->CloseClient(conversation);
    return true;
}

DdeResult CDdeInstance::ClientTransaction(HCONV conversation, uint32_t type, const QString& item, uint32_t format,
                                          const QByteArray& data, int timeoutMs)
{
    DdeResult result;
    const auto it = d->clients.find(conversation);
    if (it == d->clients.end()) {
        d->lastError = DdeError::NoConversation;
        return result;
    }
    const uint8_t kind = KindOfType(type);
    if (kind == 0 || !ValidName(item) || data.size() > MAX_DDE_DATA_BYTES || (timeoutMs < 0 && timeoutMs != TIMEOUT_ASYNC)) {
        d->lastError = DdeError::InvalidParameter;
        return result;
    }
    if (it->second.broken) {
        d->lastError = DdeError::ServerDied;
        return result;
    }
    Frame request;
    request.kind = kind;
    request.id = d->TakeTransactionId();
    request.wantReply = timeoutMs != TIMEOUT_ASYNC;
    request.first = item;
    request.format = format;
    request.data = data;
    const QDeadlineTimer deadline(request.wantReply ? timeoutMs : g_connectMs.load());
    if (!WriteAll(it->second.fd, Encode(request), deadline)) {
        d->MarkBroken(it->second);
        d->lastError = DdeError::ServerDied;
        return result;
    }
    if (!request.wantReply) {
        result.ok = true;
        return result;
    }
    DdeError error = DdeError::None;
    const std::optional<Frame> reply = d->AwaitReply(conversation, request.id, deadline, error);
    d->SchedulePending(conversation);
    if (!reply) {
        d->lastError = error;
        return result;
    }
    switch (kind) {
    case KIND_EXECUTE:
    case KIND_POKE:
        result.ok = (reply->answer & DDE_FACK) != 0;
        if (!result.ok)
            d->lastError = (reply->answer & DDE_FBUSY) != 0 ? DdeError::Busy : DdeError::NotProcessed;
        break;
    case KIND_REQUEST:
        result.ok = reply->hasData;
        result.data = reply->data;
        if (!result.ok)
            d->lastError = DdeError::NotProcessed;
        break;
    default: // advise start and stop
        result.ok = reply->answer != 0;
        if (!result.ok)
            d->lastError = DdeError::NotProcessed;
        break;
    }
    return result;
}

bool CDdeInstance::PostAdvise(const QString& topic, const QString& item)
{
    if (!ValidName(topic) || !ValidName(item)) {
        d->lastError = DdeError::InvalidParameter;
        return false;
    }
    struct Loop {
        HCONV id;
        QString item;
        uint32_t format;
    };
    std::vector<Loop> loops;
    for (const auto& entry : d->served) {
        const Private::Served& conversation = entry.second;
        if (!conversation.connected || conversation.peerGone || !DdeNamesEqual(conversation.topic, topic))
            continue;
        for (const auto& loop : conversation.advises) {
            if (item.isEmpty() || DdeNamesEqual(loop.first, item))
                loops.push_back({conversation.id, loop.first, loop.second});
        }
    }
    for (const Loop& loop : loops) {
        Private::Served* conversation = d->Find(loop.id);
        if (!conversation)
            continue;
        DdeTransaction transaction;
        transaction.type = XTYP_ADVREQ;
        transaction.conversation = loop.id;
        transaction.service = conversation->service;
        transaction.topic = conversation->topic;
        transaction.item = loop.item;
        transaction.format = loop.format;
        const DdeAnswer answer = d->Call(transaction);
        if (!answer.data || answer.data->size() > MAX_DDE_DATA_BYTES || !ValidName(answer.dataItem))
            continue;
        for (auto& entry : d->served) {
            if (entry.second.id != loop.id)
                continue;
            Frame frame;
            frame.kind = KIND_ADVDATA;
            frame.first = loop.item;
            frame.second = answer.dataItem;
            frame.format = answer.format;
            frame.data = *answer.data;
            entry.first->write(Encode(frame));
            entry.first->flush();
        }
    }
    return true;
}

DdeError CDdeInstance::GetLastError()
{
    const DdeError error = d->lastError;
    d->lastError = DdeError::None;
    return error;
}

} // namespace platform
