// One running program per user: a lock file and a local socket in a folder of the
// user's own. A later start hands its command line to the running one and ends.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QDeadlineTimer;
class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace platform {

// A command line handed over by a later start, with the folder it was started in (a
// relative document path is relative to that folder).
struct HandedCommandLine {
    QStringList arguments;
    QString workingDirectory;
};

class CSingleInstance {
public:
    enum class StartResult {
        Primary,    // this process is the running instance and holds the lock
        HandedOver, // the running instance took the command line: this process ends now
        NoAnswer,   // another instance holds the lock but took nothing in time: end now
        Unguarded,  // no private folder or lock could be made (ErrorString says why): the
                    // program must not run, or two could drive one board and one settings file
    };

    // Longest frame a later start may send (the command line and its folder, UTF-8).
    static constexpr int MAX_FRAME_BYTES = 64 * 1024;

    // folder holds the lock and the socket. When empty: "kivra" in the user's runtime
    // folder, or else "instance" in the settings folder. It must be (or is made) a folder
    // of the user's own with mode 0700.
    explicit CSingleInstance(const QString& folder = QString());
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // First thing in main(): needs no application object and touches nothing but the
    // lock and the socket. Takes the lock, or else hands the arguments (and the current
    // folder) to the instance holding it, retrying while that one is still starting
    // or ending, for at most timeoutMs.
    StartResult Start(const QStringList& arguments, int timeoutMs = 10000);

    // For the primary, once the application object exists, on the UI thread: opens the
    // socket. Each command line handed over later is passed to handler on the UI
    // thread after the sender has been told it was taken. False when there is no lock
    // (IsGuarded false) or the socket cannot be opened.
    bool Listen(std::function<void(const HandedCommandLine&)> handler);

    // The lock is held.
    bool IsGuarded() const { return m_guarded; }
    QString SocketPath() const { return m_socketPath; }
    // Why the guard or the socket is missing.
    QString ErrorString() const { return m_error; }

    // The frame a later start sends: "KVR1", the payload length as 4 bytes
    // little-endian, then the working folder and each argument in UTF-8, each ended by
    // a NUL. DecodeFrame answers false for anything else (foreign magic, a length
    // over the cap or not matching, broken UTF-8, a payload not ended by NUL).
    static QByteArray EncodeFrame(const HandedCommandLine& commandLine);
    static bool DecodeFrame(const QByteArray& frame, HandedCommandLine& commandLine);

private:
    enum class HandOverResult { Taken, NotListening, Refused };
    HandOverResult HandOver(const QByteArray& frame, const QDeadlineTimer& deadline);
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    QString m_folder;
    QString m_socketPath;
    QString m_error;
    bool m_guarded = false;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void(const HandedCommandLine&)> m_handler;
};

} // namespace platform
