// The fake mapping program: a conversation peer that serves "Ostrel" and talks to
// "Quillon".
#include "support/FakeMappingProgram.h"
#include "support/PumpEvents.h"

#include <chrono>
#include <thread>

namespace testsupport {

namespace {

// Conversations on its two topics only; every poke and execute acknowledged.
platform::DdeAnswer Answer(const platform::DdeTransaction& t)
{
    // Transactions other than connects get the peer's default answers.
    if (t.type != platform::XTYP_CONNECT)
        return ConversationPeer::DefaultAnswer(t);
    platform::DdeAnswer answer;
    // The bool becomes the result, so a connect on any other topic is refused with 0.
    answer.result = platform::DdeNamesEqual(t.topic, QStringLiteral("MoveBeam")) ||
                    platform::DdeNamesEqual(t.topic, QStringLiteral("NotifyRegistration"));
    return answer;
}

} // namespace

QString FakeMappingProgram::Service() { return QStringLiteral("Ostrel"); }
QString FakeMappingProgram::ProgramService() { return QStringLiteral("Quillon"); }

// m_held is constructed before m_peer and destroyed after it, so this callback can read it for the
// whole life of the peer's thread. While a held type matches, the callback polls every 5 ms on
// that thread. Until Release, that thread's event loop therefore runs nothing else.
FakeMappingProgram::FakeMappingProgram()
    : m_peer([this](const platform::DdeTransaction& t) {
        // A held transaction waits on the service's own thread, as a busy program's does.
        while (t.type == m_held.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Answer(t);
    })
{
    // Run waits at most kPatienceMs, so a registration slower than that leaves IsRegistered false.
    m_peer.Run([this](platform::CDdeInstance& instance) { m_registered = instance.RegisterService(Service()); });
}

FakeMappingProgram::~FakeMappingProgram()
{
    // Release has to come first. Otherwise a held transaction keeps the peer's thread busy, and
    // Quit's queued action cannot run before its limit runs out.
    Release();
    Quit();
}

bool FakeMappingProgram::AdviseStart(const QString& topic, const QString& item)
{
    bool accepted = false;
    m_peer.Run([&](platform::CDdeInstance& instance) {
        const platform::HCONV conversation = instance.Connect(ProgramService(), topic);
        // A 0 handle means no conversation. accepted then stays false.
        if (conversation == 0)
            return;
        accepted = instance.ClientTransaction(conversation, platform::XTYP_ADVSTART, item, platform::CF_TEXT, {},
                                              kPatienceMs).ok;
        // An accepted conversation stays open so that advise data can still arrive, and Quit
        // closes it. A refused one is closed at once.
        if (accepted)
            m_conversations.push_back(conversation);
        else
            instance.Disconnect(conversation);
    });
    return accepted;
}

bool FakeMappingProgram::Execute(const QString& topic, const QByteArray& data)
{
    bool acknowledged = false;
    m_peer.Run([&](platform::CDdeInstance& instance) {
        const platform::HCONV conversation = instance.Connect(ProgramService(), topic);
        if (conversation == 0)
            return;
        acknowledged = instance.ClientTransaction(conversation, platform::XTYP_EXECUTE, {}, 0, data,
                                                  kPatienceMs).ok;
        // Each execute uses its own conversation, which is closed at once.
        instance.Disconnect(conversation);
    });
    return acknowledged;
}

void FakeMappingProgram::Quit()
{
    m_peer.Run([this](platform::CDdeInstance& instance) {
        // m_conversations is touched only inside Run actions, so only on the peer's thread.
        for (platform::HCONV conversation : m_conversations)
            instance.Disconnect(conversation);
        m_conversations.clear();
        if (m_registered)
            instance.UnregisterService(Service());
        m_registered = false;
    });
}

std::vector<QByteArray> FakeMappingProgram::BeamMoves() const
{
    std::vector<QByteArray> out;
    for (const platform::DdeTransaction& t : m_peer.Received(platform::XTYP_POKE)) {
        // The topic and item must match exactly here, unlike the connect check above.
        if (t.topic == QStringLiteral("MoveBeam") && t.item == QStringLiteral("MoveBeam") && t.format == platform::CF_TEXT)
            out.push_back(t.data);
    }
    return out;
}

std::vector<QByteArray> FakeMappingProgram::Registrations() const
{
    std::vector<QByteArray> out;
    for (const platform::DdeTransaction& t : m_peer.Received(platform::XTYP_EXECUTE)) {
        if (t.topic == QStringLiteral("NotifyRegistration"))
            out.push_back(t.data);
    }
    return out;
}

std::vector<QByteArray> FakeMappingProgram::FileNames() const
{
    std::vector<QByteArray> out;
    for (const platform::DdeTransaction& t : m_peer.Received(platform::XTYP_ADVDATA)) {
        // The advise data is matched by its data item, not its topic.
        if (t.dataItem == QStringLiteral("Filename") && t.format == platform::CF_TEXT)
            out.push_back(t.data);
    }
    return out;
}

QString FakeMappingProgram::TextOf(const QByteArray& block)
{
    QString text;
    // The bytes are read in little-endian pairs, and a trailing odd byte is ignored. For example,
    // 'A',0,'B',0,0,0 gives "AB", stopping at the zero unit. A block with no zero unit is read to
    // its end.
    for (qsizetype i = 0; i + 1 < block.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(static_cast<uint8_t>(block[i]) | (static_cast<uint8_t>(block[i + 1]) << 8));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

} // namespace testsupport
