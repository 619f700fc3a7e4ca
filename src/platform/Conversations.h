// Conversations between programs of the same user: an instance registers services and
// answers the transactions of other programs' conversations through one callback, and
// opens conversations of its own with their services (connect, execute, poke, request,
// advise loops and their data).
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// Transaction types, as the callback is given them.
constexpr uint32_t XTYP_CONNECT = 1;  // a conversation on a topic is asked for
constexpr uint32_t XTYP_EXECUTE = 2;  // a command
constexpr uint32_t XTYP_POKE = 3;     // data for an item
constexpr uint32_t XTYP_REQUEST = 4;  // the data of an item, once
constexpr uint32_t XTYP_ADVSTART = 5; // an advise loop on an item begins
constexpr uint32_t XTYP_ADVSTOP = 6;  // an advise loop ends
constexpr uint32_t XTYP_ADVREQ = 7;   // the data of an advise loop, after PostAdvise
constexpr uint32_t XTYP_ADVDATA = 8;  // (client side) data of an advise loop arrived

// Answers of executes, pokes and advise data.
constexpr uint32_t DDE_FACK = 0x8000;
constexpr uint32_t DDE_FBUSY = 0x4000;
constexpr uint32_t DDE_FNOTPROCESSED = 0;

constexpr uint32_t CF_TEXT = 1;
// The time-out of a transaction that is sent without waiting for its answer.
constexpr int TIMEOUT_ASYNC = -1;

// Service, topic and item names hold at most this many UTF-16 units.
constexpr int MAX_DDE_NAME_UNITS = 255;
// The largest data block of one transaction.
constexpr int MAX_DDE_DATA_BYTES = 64 * 1024;

// The last error of an instance.
enum class DdeError {
    None,
    InvalidParameter, // a name too long, data too large, an unknown transaction type
    NoConversation,   // no such service, it refused the topic, or it is not of this user
    Busy,             // the server answered busy
    NotProcessed,     // the server did not take the transaction
    Timeout,          // no answer in time
    ServerDied,       // the conversation broke
    Reentrancy,       // a transaction of the instance is waiting for its answer already
};

// A conversation of an instance; 0 for none.
using HCONV = uint64_t;

// One transaction as the callback sees it.
struct DdeTransaction {
    uint32_t type = 0;
    HCONV conversation = 0;
    QString service;
    QString topic;
    QString item;      // empty for connects and executes
    uint32_t format = 0;
    QByteArray data;   // executes, pokes, advise data
    QString dataItem;  // advise data: the item name the server gave its data
};

// What the callback answers.
struct DdeAnswer {
    // Connects and advise starts: nonzero accepts. Executes, pokes and advise data:
    // DDE_FACK, DDE_FBUSY or 0 (not processed).
    uint32_t result = 0;
    // Requests and advise requests: the data, or none for no data.
    std::optional<QByteArray> data;
    QString dataItem; // the item name the data carry
    uint32_t format = 0;
};

// The outcome of a client transaction.
struct DdeResult {
    bool ok = false;  // acknowledged, accepted, data received, or (asynchronous) sent
    QByteArray data;  // a request's data
};

// connectMs bounds making a conversation (the socket and the server's yes or no);
// frameMs bounds how long a server waits for the rest of a frame begun, or for a new
// connection's connect; a served conversation that has sent nothing for idleMs makes
// room for a new one when every place is taken.
struct ConversationTimeouts {
    int connectMs = 2000;
    int frameMs = 5000;
    int idleMs = 60000;
};
void SetConversationTimeouts(const ConversationTimeouts& timeouts);
ConversationTimeouts GetConversationTimeouts();

// Service and topic names compare without case.
bool DdeNamesEqual(const QString& a, const QString& b);

// Where services live: a folder of the user's own (mode 0700) in the runtime folder;
// empty when it cannot be made private. A service's socket there is named by a hash of
// its name without case.
QString ConversationsFolder();
QString ConversationServicePath(const QString& service);

// Runs function on the calling thread outside every conversation wait there: at once
// when none runs and nothing put off before is still to run; otherwise from the thread's
// event loop once the outermost wait has ended (again later should another wait have
// begun by then), after the functions put off before it. For work that may take away
// what a caller of the wait still uses, such as closing a document.
void RunOutsideConversationWaits(std::function<void()> function);

// An instance lives on the thread that made it (the UI thread for the program): its
// callback runs there, from that thread's event loop, and its operations are called
// there. The frames of one connection are handled one at a time, a bounded number in a
// row before the thread's other events run. Only peers of this user are served and
// talked to.
//
// While Connect or a transaction waits for its answer, the thread's events run: paint,
// timers, socket input (so the callback may run for other conversations) and calls
// other threads hand it. User input to the program's windows is taken and dropped
// meanwhile, as a modal window does to the windows it blocks (a modal window opened
// during the wait gets its input). A second Connect or waiting transaction of the
// instance inside the wait is refused with DdeError::Reentrancy, never nested. An
// instance is not deleted inside its own wait. What must not happen under a wait's
// caller goes through RunOutsideConversationWaits.
class CDdeInstance : public QObject {
public:
    using Callback = std::function<DdeAnswer(const DdeTransaction&)>;

    explicit CDdeInstance(Callback callback, QObject* parent = nullptr);
    // Unregisters every service and ends every conversation.
    ~CDdeInstance() override;
    CDdeInstance(const CDdeInstance&) = delete;
    CDdeInstance& operator=(const CDdeInstance&) = delete;

    // False when there is no private folder for services: nothing can be registered
    // or reached.
    bool IsInitialized() const;

    // Registers a service. A socket left behind by an instance that is gone is replaced;
    // a service that a live instance holds is not taken over (false).
    bool RegisterService(const QString& service);
    bool UnregisterService(const QString& service);

    // A conversation with service on topic; 0 when it cannot be made (see GetLastError).
    // Waits up to the connect time for the server's answer.
    HCONV Connect(const QString& service, const QString& topic);
    bool Disconnect(HCONV conversation);
    // An execute (data), poke (item, format, data), request (item, format) or advise
    // start or stop (item, format). timeoutMs bounds the wait for the answer;
    // TIMEOUT_ASYNC sends without waiting.
    DdeResult ClientTransaction(HCONV conversation, uint32_t type, const QString& item, uint32_t format,
                                const QByteArray& data, int timeoutMs);

    // Asks the callback for the data of every advise loop on topic (and item, when one is
    // given) and sends them to the loops' conversations.
    bool PostAdvise(const QString& topic, const QString& item = QString());

    // The last error; reading it clears it.
    DdeError GetLastError();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
