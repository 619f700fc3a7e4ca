// One running program per user: the lock, the hand-over of a later start's command
// line (blocking socket calls, so it works before the application object exists) and the
// primary's socket that takes it.
#include "platform/SingleInstance.h"

#include "platform/Paths.h"
#include "platform/LocalSocketIo.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>

#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <thread>

namespace platform {

namespace {

constexpr char FRAME_MAGIC[4] = {'K', 'V', 'R', '1'};
constexpr int HEADER_BYTES = 8;
constexpr char ACCEPTED = 'K';
// A connection that has not delivered its frame by then is dropped.
constexpr int RECEIVE_TIMEOUT_MS = 5000;
constexpr int RETRY_INTERVAL_MS = 50;

// The payload length of a frame that begins with the magic and announces no more
// than the cap.
bool ReadFrameHeader(const QByteArray& frame, uint32_t& size)
{
    if (frame.size() < HEADER_BYTES || memcmp(frame.constData(), FRAME_MAGIC, sizeof FRAME_MAGIC) != 0)
        return false;
    size = 0;
    for (int i = 0; i < 4; ++i)
        size |= uint32_t(static_cast<uint8_t>(frame[4 + i])) << (8 * i);
    return size <= uint32_t(CSingleInstance::MAX_FRAME_BYTES);
}

// A connection that sent something other than one sound frame, or took too long.
void DropConnection(QLocalSocket* socket)
{
    socket->abort();
    socket->deleteLater();
}

// The folders that may hold the lock and the socket, in the order they are tried.
QStringList CandidateFolders(const QString& folder)
{
    if (!folder.isEmpty())
        return {folder};
    // The runtime folder is shared by the user's sessions; the settings folder is the
    // user's own too and holds the file the lock protects.
    QStringList folders;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        folders << runtime + QStringLiteral("/kivra");
    folders << GetSettingsFolderPath() + QStringLiteral("/instance");
    return folders;
}

} // namespace

CSingleInstance::CSingleInstance(const QString& folder) : m_folder(folder) {}

CSingleInstance::~CSingleInstance()
{
    if (m_server)
        m_server->close(); // removes the socket file
    m_server.reset();
    if (m_lock && m_guarded)
        m_lock->unlock();
}

QByteArray CSingleInstance::EncodeFrame(const HandedCommandLine& commandLine)
{
    QByteArray payload = commandLine.workingDirectory.toUtf8() + '\0';
    for (const QString& argument : commandLine.arguments)
        payload += argument.toUtf8() + '\0';
    QByteArray frame(FRAME_MAGIC, sizeof FRAME_MAGIC);
    const uint32_t size = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i)
        frame += static_cast<char>((size >> (8 * i)) & 0xFF);
    return frame + payload;
}

bool CSingleInstance::DecodeFrame(const QByteArray& frame, HandedCommandLine& commandLine)
{
    uint32_t size = 0;
    if (!ReadFrameHeader(frame, size) || frame.size() - HEADER_BYTES != qsizetype(size) || size == 0 ||
        frame.back() != '\0')
        return false;
    const QByteArray payload = frame.mid(HEADER_BYTES, size - 1);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(payload);
    if (decoder.hasError())
        return false;
    QStringList parts = text.split(QChar(u'\0'));
    HandedCommandLine decoded;
    decoded.workingDirectory = parts.takeFirst();
    decoded.arguments = parts;
    commandLine = decoded;
    return true;
}

CSingleInstance::StartResult CSingleInstance::Start(const QStringList& arguments, int timeoutMs)
{
    if (m_guarded)
        return StartResult::Primary;
    QString folder;
    const QStringList candidates = CandidateFolders(m_folder);
    for (const QString& candidate : candidates) {
        if (EnsurePrivateFolder(candidate)) {
            folder = candidate;
            break;
        }
    }
    if (folder.isEmpty()) {
        m_error = QStringLiteral("No folder for its instance lock could be made that belongs to this user alone "
                                 "(mode 0700): %1.")
                      .arg(candidates.join(QStringLiteral(", ")));
        return StartResult::Unguarded;
    }
    m_socketPath = folder + QStringLiteral("/kivra.sock");
    m_lock = std::make_unique<QLockFile>(folder + QStringLiteral("/kivra.lock"));
    // A live holder keeps its lock whatever its age (the holder's process is checked,
    // and it keeps a kernel lock on the file); a lock left by a process that is gone is
    // taken over at once, one left unreadable by a crash after this time.
    m_lock->setStaleLockTime(30000);

    const QByteArray frame = EncodeFrame({arguments, QDir::currentPath()});
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (m_lock->tryLock(0)) {
            m_guarded = true;
            return StartResult::Primary;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            m_error = QStringLiteral("The instance lock %1 cannot be made.").arg(folder + QStringLiteral("/kivra.lock"));
            return StartResult::Unguarded;
        }
        if (frame.size() - HEADER_BYTES > MAX_FRAME_BYTES)
            return StartResult::NoAnswer;
        switch (HandOver(frame, deadline)) {
        case HandOverResult::Taken:
            return StartResult::HandedOver;
        case HandOverResult::Refused:
            return StartResult::NoAnswer;
        case HandOverResult::NotListening:
            break; // the holder is starting or ending: try again
        }
        if (deadline.hasExpired())
            return StartResult::NoAnswer;
        std::this_thread::sleep_for(std::chrono::milliseconds(RETRY_INTERVAL_MS));
    }
}

CSingleInstance::HandOverResult CSingleInstance::HandOver(const QByteArray& frame, const QDeadlineTimer& deadline)
{
    sockaddr_un address;
    if (!ToSocketAddress(m_socketPath, address))
        return HandOverResult::Refused;
    ScopedFd socketFd{socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (socketFd.fd < 0)
        return HandOverResult::Refused;
    if (!ConnectWithin(socketFd.fd, address, deadline))
        return HandOverResult::NotListening; // no socket yet, or one left by a process that is gone
    if (!IsOwnUserPeer(socketFd.fd))
        return HandOverResult::Refused;
    char answer = 0;
    if (!WriteAll(socketFd.fd, frame, deadline) || !ReadExactly(socketFd.fd, &answer, 1, deadline))
        return HandOverResult::Refused;
    return answer == ACCEPTED ? HandOverResult::Taken : HandOverResult::Refused;
}

bool CSingleInstance::Listen(std::function<void(const HandedCommandLine&)> handler)
{
    if (!m_guarded) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("The instance lock is not held.");
        return false;
    }
    m_handler = std::move(handler);
    if (m_server)
        return true;
    // The lock is ours, so a socket file left there belongs to a process that is gone.
    QLocalServer::removeServer(m_socketPath);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        m_error = m_server->errorString();
        m_server.reset();
        return false;
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] { OnNewConnection(); });
    return true;
}

void CSingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!IsOwnUserPeer(int(socket->socketDescriptor()))) {
            DropConnection(socket);
            continue;
        }
        QTimer::singleShot(RECEIVE_TIMEOUT_MS, socket, [socket] { DropConnection(socket); });
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { OnReadyRead(socket); });
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void CSingleInstance::OnReadyRead(QLocalSocket* socket)
{
    // The frame is gathered in the socket's own buffer until it is whole.
    const QByteArray head = socket->peek(HEADER_BYTES);
    if (head.size() < HEADER_BYTES) {
        if (memcmp(head.constData(), FRAME_MAGIC, std::min<size_t>(head.size(), sizeof FRAME_MAGIC)) != 0)
            DropConnection(socket);
        return;
    }
    uint32_t size = 0;
    if (!ReadFrameHeader(head, size)) {
        DropConnection(socket);
        return;
    }
    const qint64 whole = HEADER_BYTES + qint64(size);
    if (socket->bytesAvailable() < whole)
        return;
    const QByteArray frame = socket->read(whole);
    HandedCommandLine commandLine;
    if (socket->bytesAvailable() > 0 || !DecodeFrame(frame, commandLine)) {
        DropConnection(socket);
        return;
    }
    socket->write(&ACCEPTED, 1);
    socket->flush();
    socket->disconnectFromServer();
    if (m_handler)
        m_handler(commandLine);
}

} // namespace platform
