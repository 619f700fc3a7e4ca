// Conversations over local sockets: one listening socket per registered service in a
// folder of the user's own, one connection per conversation, length-prefixed frames with
// every size bounded. A malformed frame closes only its own connection.
#include "platform/Conversations.h"

#include "platform/Clock.h"
#include "platform/ConversationWire.h"
#include "platform/LittleEndianFrame.h"
#include "platform/LocalSocketIo.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

using namespace wire;

std::atomic<int> g_connectMs{ConversationTimeouts{}.connectMs};
std::atomic<int> g_frameMs{ConversationTimeouts{}.frameMs};
std::atomic<int> g_idleMs{ConversationTimeouts{}.idleMs};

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
// time. While the listener's backlog is full, pause (when given) runs between the tries.
bool ConnectToService(const QString& path, ScopedFd& socket, const std::function<void(int ms)>& pause = {})
{
    sockaddr_un address;
    if (path.isEmpty() || !ToSocketAddress(path, address))
        return false;
    socket.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket.fd < 0)
        return false;
    const QDeadlineTimer deadline(g_connectMs.load());
    if (!pause)
        return ConnectWithin(socket.fd, address, deadline);
    for (;;) {
        if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || deadline.hasExpired())
            return false;
        pause(5);
    }
}

// User input to the program's windows, taken and dropped while a conversation waits for
// its answer on the windows' thread; a modal window opened meanwhile gets its own.
class UserInputHold final : public QObject {
public:
    UserInputHold()
    {
        QCoreApplication* app = QCoreApplication::instance();
        m_active = app && QThread::currentThread() == app->thread();
        if (!m_active)
            return; // another thread has no windows
        if (qobject_cast<QGuiApplication*>(app))
            m_modalAtStart = QGuiApplication::modalWindow();
        app->installEventFilter(this);
    }
    ~UserInputHold() override
    {
        if (m_active)
            QCoreApplication::instance()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!IsUserInput(*event))
            return false;
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QWindow* modal = QGuiApplication::modalWindow();
            if (modal && modal != m_modalAtStart)
                return false;
        }
        event->ignore(); // a close asked for by the user does not happen
        return true;
    }

private:
    static bool IsUserInput(const QEvent& event)
    {
        switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            return event.spontaneous(); // from the window's title bar, not from the program
        default:
            return false;
        }
    }

    bool m_active = false;
    QPointer<QWindow> m_modalAtStart;
};

// The conversation waits running on this thread, and the work put off until none runs.
thread_local int t_waits = 0;
thread_local std::deque<std::function<void()>> t_putOff;
thread_local bool t_runScheduled = false;

void RunPutOff();

// Has the work put off run from the thread's event loop, unless that is asked already.
void SchedulePutOff()
{
    if (t_runScheduled || t_putOff.empty())
        return;
    t_runScheduled = true;
    QTimer::singleShot(0, [] { RunPutOff(); });
}

void RunPutOff()
{
    t_runScheduled = false;
    // Run inside a later wait, it waits for that one's end.
    while (t_waits == 0 && !t_putOff.empty()) {
        const std::function<void()> function = std::move(t_putOff.front());
        t_putOff.pop_front();
        function();
    }
}

// Counts a wait on this thread while it runs; the outermost one's end lets the work put
// off meanwhile run.
class ConversationWaitScope final {
public:
    ConversationWaitScope() { ++t_waits; }
    ~ConversationWaitScope()
    {
        if (--t_waits == 0)
            SchedulePutOff();
    }
    ConversationWaitScope(const ConversationWaitScope&) = delete;
    ConversationWaitScope& operator=(const ConversationWaitScope&) = delete;
};

} // namespace

void RunOutsideConversationWaits(std::function<void()> function)
{
    if (!function)
        return;
    if (t_waits == 0 && t_putOff.empty()) {
        function();
        return;
    }
    t_putOff.push_back(std::move(function));
    if (t_waits == 0)
        SchedulePutOff();
}

void SetConversationTimeouts(const ConversationTimeouts& timeouts)
{
    g_connectMs.store(qMax(1, timeouts.connectMs));
    g_frameMs.store(qMax(1, timeouts.frameMs));
    g_idleMs.store(qMax(1, timeouts.idleMs));
}

ConversationTimeouts GetConversationTimeouts() { return {g_connectMs.load(), g_frameMs.load(), g_idleMs.load()}; }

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
        int64_t frameDeadline = 0; // when the connect or the frame begun is due, program ms
        std::chrono::steady_clock::time_point heard; // when the client last sent anything
        // The advise loops by case-folded item and format: the item as the client gave
        // it, and when the loop was (last) started.
        struct Advise {
            QString item;
            uint64_t started = 0;
        };
        std::map<std::pair<QString, uint32_t>, Advise> advises;
        uint64_t nextAdvise = 0;
    };
    // The client side of one conversation.
    struct Client {
        QString service;
        QString topic;
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
        QByteArray buffer;
        bool broken = false;
        bool connecting = true; // the server has not said yes yet
        bool delivering = false;
        std::deque<Frame> pending; // advise data not yet given to the callback
        uint32_t awaited = 0;       // the transaction whose reply is waited for
        std::optional<Frame> reply; // its reply, once it came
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
    // A wait for an answer in progress: its event loop and what ends it.
    bool waiting = false;
    QEventLoop* waitLoop = nullptr;
    std::function<bool()> waitDone;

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

    // With every place taken, the conversation silent the longest makes room once it
    // has sent nothing for the idle time; false when none has.
    bool MakeRoom()
    {
        const auto now = std::chrono::steady_clock::now();
        const auto idle = std::chrono::milliseconds(g_idleMs.load());
        QLocalSocket* oldest = nullptr;
        for (const auto& entry : served) {
            const Served& conversation = entry.second;
            if (conversation.busy || now - conversation.heard < idle)
                continue;
            if (!oldest || conversation.heard < served.at(oldest).heard)
                oldest = entry.first;
        }
        if (!oldest)
            return false;
        DropServed(oldest);
        return true;
    }

    void OnNewConnection(QLocalServer* server, const QString& service)
    {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            if (!IsOwnUserPeer(static_cast<int>(socket->socketDescriptor())) ||
                (served.size() >= MAX_SERVER_CONNECTIONS && !MakeRoom())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            Served& conversation = served[socket];
            conversation.id = nextId++;
            conversation.service = service;
            conversation.heard = std::chrono::steady_clock::now();
            // A client that does not say its topic, or does not finish a frame, in time
            // is dropped.
            conversation.timer = new QTimer(socket);
            conversation.timer->setSingleShot(true);
            conversation.timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(conversation.timer, &QTimer::timeout, self, [this, socket] { OnFrameTimer(socket); });
            StartFrameTimer(conversation);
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
        const QByteArray arrived = socket->readAll();
        if (!arrived.isEmpty()) {
            it->second.buffer.append(arrived);
            it->second.heard = std::chrono::steady_clock::now();
        }
        HandleFrames(socket);
    }

    // Handles the whole frames of the conversation's buffer, a bounded number of them;
    // those left over follow after the thread's other events.
    void HandleFrames(QLocalSocket* socket)
    {
        auto it = served.find(socket);
        if (it == served.end() || it->second.busy)
            return; // gone, or the frame being handled finishes first
        for (int handled = 0;; ++handled) {
            if (handled == MAX_FRAMES_PER_PASS) {
                // The peer sent them whole: no frame time-out runs while they wait (the
                // last frame taken stopped it).
                ScheduleFrames(served.at(socket).id);
                return;
            }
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
            // The frame came whole in its time; a next one begun has a time of its own,
            // from when this one is done, so that a peer that writes its frames back to
            // back is held to each frame and not to the whole stream.
            conversation.timer->stop();
            conversation.busy = true;
            const std::optional<Frame> reply = Handle(conversation, *frame);
            // The callback may have run an event loop in which the connection went.
            it = served.find(socket);
            if (it == served.end())
                return;
            it->second.busy = false;
            if (reply && !it->second.peerGone) {
                socket->write(Encode(*reply));
                // A client gone meanwhile makes the flush report it at once, and the
                // conversation may go with it.
                socket->flush();
                it = served.find(socket);
                if (it == served.end())
                    return;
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
        // Only a frame begun and not finished is waited for, or a new connection's
        // connect; more bytes of it do not put its time off.
        if (conversation.connected && conversation.buffer.isEmpty())
            conversation.timer->stop();
        else if (!conversation.timer->isActive())
            StartFrameTimer(conversation);
    }

    // The frame time-out begins: the time is kept on the program's clock, and the timer
    // only says when to look at it, so that a timer firing early never drops a peer that
    // still has time.
    static void StartFrameTimer(Served& conversation)
    {
        const int ms = g_frameMs.load();
        conversation.frameDeadline = Clock().ProcessMilliseconds() + ms;
        conversation.timer->start(ms);
    }

    void OnFrameTimer(QLocalSocket* socket)
    {
        const auto it = served.find(socket);
        if (it == served.end())
            return;
        const int64_t left = it->second.frameDeadline - Clock().ProcessMilliseconds();
        if (left > 0) {
            it->second.timer->start(static_cast<int>(std::min<int64_t>(left, g_frameMs.load())));
            return;
        }
        DropServed(socket);
    }

    void ScheduleFrames(HCONV id)
    {
        QPointer<CDdeInstance> instance(self);
        QMetaObject::invokeMethod(
            self, [instance, id] {
                if (!instance)
                    return;
                if (QLocalSocket* socket = instance->d->SocketOf(id))
                    instance->d->HandleFrames(socket);
            },
            Qt::QueuedConnection);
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
        const std::pair<QString, uint32_t> loopKey(frame.first.toCaseFolded(), frame.format);
        if (frame.kind == KIND_ADVSTOP) {
            const bool stopped = conversation.advises.erase(loopKey) != 0;
            if (stopped)
                Call(transaction);
            reply.answer = stopped ? 1 : 0;
            return frame.wantReply ? std::optional<Frame>(reply) : std::nullopt;
        }
        const DdeAnswer answer = Call(transaction);
        if (frame.kind == KIND_ADVSTART && answer.result != 0) {
            if (Served* again = Find(id))
                AddAdvise(*again, loopKey, frame.first);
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

    // One loop per item and format: a repeat replaces the loop, and past the most a
    // conversation keeps, the loop started longest ago makes room.
    static void AddAdvise(Served& conversation, const std::pair<QString, uint32_t>& key, const QString& item)
    {
        auto& loops = conversation.advises;
        if (loops.count(key) == 0 && loops.size() >= MAX_ADVISE_LOOPS) {
            const auto oldest = std::min_element(loops.begin(), loops.end(), [](const auto& a, const auto& b) {
                return a.second.started < b.second.started;
            });
            loops.erase(oldest);
        }
        loops[key] = {item, conversation.nextAdvise++};
    }

    Served* Find(HCONV id)
    {
        for (auto& entry : served) {
            if (entry.second.id == id)
                return &entry.second;
        }
        return nullptr;
    }

    QLocalSocket* SocketOf(HCONV id)
    {
        for (auto& entry : served) {
            if (entry.second.id == id)
                return entry.first;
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
    // reply to the awaited transaction is kept for its wait, other replies (late ones)
    // are dropped.
    void TakeFrames(Client& client)
    {
        for (;;) {
            bool malformed = false;
            std::optional<Frame> frame = TakeFrame(client.buffer, malformed);
            if (malformed) {
                MarkBroken(client);
                client.buffer.clear();
                return;
            }
            if (!frame)
                return;
            if (frame->kind == KIND_ADVDATA)
                client.pending.push_back(std::move(*frame));
            else if (frame->kind == KIND_REPLY && client.awaited != 0 && frame->id == client.awaited && !client.reply)
                client.reply = std::move(*frame);
        }
    }

    // Whether this thread can run its events while it waits.
    bool CanRunEvents() const
    {
        QCoreApplication* app = QCoreApplication::instance();
        return app && QThread::currentThread() == self->thread();
    }

    // Runs the thread's events, with user input held, until done() or the deadline.
    void RunEventsUntil(const std::function<bool()>& done, const QDeadlineTimer& deadline)
    {
        if (done() || deadline.hasExpired())
            return;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(std::chrono::milliseconds(qMax<qint64>(0, deadline.remainingTime())));
        const UserInputHold hold;
        const ConversationWaitScope scope;
        waiting = true;
        waitLoop = &loop;
        waitDone = done;
        // Ends early only when the application quits: the wait then fails.
        loop.exec();
        waiting = false;
        waitLoop = nullptr;
        waitDone = nullptr;
    }

    // Something a wait may be waiting for has happened.
    void WakeWaiter()
    {
        if (waitLoop && waitDone && waitDone())
            waitLoop->quit();
    }

    // Waits for the reply to transaction until the deadline; the thread's events run
    // meanwhile.
    std::optional<Frame> AwaitReply(HCONV id, uint32_t transaction, const QDeadlineTimer& deadline, DdeError& error)
    {
        {
            Client& client = clients.at(id);
            client.awaited = transaction;
            client.reply.reset();
            TakeFrames(client);
        }
        const auto answered = [this, id] {
            const auto it = clients.find(id);
            return it == clients.end() || it->second.reply || it->second.broken;
        };
        if (CanRunEvents()) {
            RunEventsUntil(answered, deadline);
        } else {
            // No event loop here: the socket alone is watched.
            while (!answered() && WaitFor(clients.at(id).fd, POLLIN, deadline)) {
                ReadAvailable(clients.at(id));
                TakeFrames(clients.at(id));
            }
        }
        const auto it = clients.find(id);
        if (it == clients.end()) { // ended while the events ran
            error = DdeError::ServerDied;
            return std::nullopt;
        }
        it->second.awaited = 0;
        std::optional<Frame> reply = std::move(it->second.reply);
        it->second.reply.reset();
        if (!reply)
            error = it->second.broken ? DdeError::ServerDied : DdeError::Timeout;
        return reply;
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
        TakeFrames(it->second);
        WakeWaiter();
        if (!it->second.connecting)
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
    // Not inside the wait of another: the two would nest.
    if (d->waiting) {
        d->lastError = DdeError::Reentrancy;
        return 0;
    }
    ScopedFd socket;
    std::function<void(int)> pause;
    if (d->CanRunEvents())
        pause = [this](int ms) { d->RunEventsUntil([] { return false; }, QDeadlineTimer(ms)); };
    // A service of another user is never talked to.
    if (!ConnectToService(path, socket, pause) || !IsOwnUserPeer(socket.fd)) {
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
    client.notifier = new QSocketNotifier(client.fd, QSocketNotifier::Read);
    connect(client.notifier, &QSocketNotifier::activated, this, [this, id] { d->OnClientReadable(id); });
    DdeError error = DdeError::None;
    const std::optional<Frame> reply = d->AwaitReply(id, request.id, deadline, error);
    if (!reply || reply->answer == 0) {
        d->CloseClient(id);
        d->lastError = DdeError::NoConversation;
        return 0;
    }
    d->clients.at(id).connecting = false;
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
    // A transaction that waits is not started inside the wait of another.
    if (timeoutMs != TIMEOUT_ASYNC && d->waiting) {
        d->lastError = DdeError::Reentrancy;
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
            if (item.isEmpty() || DdeNamesEqual(loop.second.item, item))
                loops.push_back({conversation.id, loop.second.item, loop.first.second});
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
        QLocalSocket* socket = d->SocketOf(loop.id); // the callback may have ended it
        if (!socket)
            continue;
        Frame frame;
        frame.kind = KIND_ADVDATA;
        frame.first = loop.item;
        frame.second = answer.dataItem;
        frame.format = answer.format;
        frame.data = *answer.data;
        socket->write(Encode(frame));
        socket->flush(); // may end the conversation of a client gone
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
