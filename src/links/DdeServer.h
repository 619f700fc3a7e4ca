// The program's conversations with the mapping program: its service "Quillon" with the
// topics the mapping program asks on, and the short conversations this program opens
// with the mapping program's service "Ostrel".
#pragma once

#include "platform/Conversations.h"

#include <QString>
#include <QStringList>

#include <memory>

class CMapLink;

// The topics of this program's service and the names of the mapping program's.
namespace maplink {
inline const QString TOPIC_OPEN = QStringLiteral("Open");
inline const QString TOPIC_ACQUIRE = QStringLiteral("Acquire");
inline const QString TOPIC_NOTIFY = QStringLiteral("Notify");
inline const QString TOPIC_UPDATE_SYSTEM_SETTINGS = QStringLiteral("UpdateSystemSettings");
inline const QString ITEM_FILENAME = QStringLiteral("Filename");
inline const QString MAP_SERVICE = QStringLiteral("Ostrel");
inline const QString MAP_TOPIC_MOVE_BEAM = QStringLiteral("MoveBeam");
inline const QString MAP_TOPIC_NOTIFY_REGISTRATION = QStringLiteral("NotifyRegistration");
inline const QString MAP_ITEM_MOVE_BEAM = QStringLiteral("MoveBeam");

constexpr unsigned IDS_SERVICE_NAME = 138; // "Quillon"
// The sizes of the blocks that travel.
constexpr int FILENAME_BLOCK_BYTES = 1024;  // advise data of "Filename"; also the most of an Open execute read
constexpr int MOVE_BEAM_BLOCK_BYTES = 33;   // the poke of a point index
constexpr int REGISTRATION_BLOCK_BYTES = 60; // the executes "Start", "StartStandalone", "Register"
// How long an execute to the mapping program waits for its answer.
constexpr int EXECUTE_TIMEOUT_MS = 30000;
// How long the beam is given to settle after a move before its point is acquired.
constexpr int BEAM_SETTLE_MS = 500;
// The most points a request may ask for (a map of 64 x 64); more, or fewer than one,
// refuse the request.
constexpr int MAX_REQUESTED_POINTS = 4096;
} // namespace maplink

// The kinds of registration notice.
constexpr int REGISTRATION_START = 0;
constexpr int REGISTRATION_START_STANDALONE = 1;
constexpr int REGISTRATION_REGISTER = 2;

// The labels of an Acquire request: "1" .. count when text is empty; the whole text when
// it holds no line feed; otherwise each piece before a line feed (text after the last
// one is not a label).
void ParsePointList(QStringList& list, const QString& text, int count);

class CDdeServer {
public:
    // Makes the instance and, when it is initialised, registers the service.
    explicit CDdeServer(CMapLink& owner);
    // Unregisters the service and ends the instance.
    ~CDdeServer();
    CDdeServer(const CDdeServer&) = delete;
    CDdeServer& operator=(const CDdeServer&) = delete;

    // The "MoveBeam" poke of the point index (not waited for); false when the
    // conversation or the transaction fails.
    bool MoveBeam(int index);
    // The "Start", "StartStandalone" or "Register" execute; true only when the
    // conversation was made and the mapping program acknowledged it.
    bool SendRegistration(int kind);
    // Stores the name as the result file name and sends it to every advise loop on
    // "Acquire".
    bool PostAcquisitionFile(const QString& fileName);
    // Opens (or activates) the document and selects the point; false when no document
    // opened or the point is not one of it.
    bool OpenDocumentAtPoint(const QString& path, int index);

    // Answers one transaction of a conversation with the service.
    platform::DdeAnswer DdeServerCallback(const platform::DdeTransaction& transaction);

    bool IsRegistered() const { return m_bRegistered; }
    const QString& ResultFileName() const { return m_strResultFileName; }

    // How long an execute to the mapping program may wait for its answer
    // (maplink::EXECUTE_TIMEOUT_MS); tests shorten it.
    static void SetExecuteTimeoutMs(int ms);
    static int ExecuteTimeoutMs();

private:
    // The requests a running acquisition refuses are refused now.
    bool TakesNoRequest() const;
    platform::DdeAnswer OnAdviseStart(const platform::DdeTransaction& transaction);
    uint32_t OnOpenExecute(const QByteArray& data);
    // A conversation with the mapping program on topic, one transaction, disconnected
    // at once.
    bool SendToMap(const QString& topic, uint32_t type, const QString& item, uint32_t format,
                   const QByteArray& data, int timeoutMs);

    CMapLink& m_owner;
    QString m_strServiceName;
    QString m_strResultFileName;
    std::unique_ptr<platform::CDdeInstance> m_pInstance;
    bool m_bRegistered = false;
};
