// A stand-in for the mapping program: its service "Ostrel" on a thread of its own takes
// the beam moves and the registration notices, and as a client of the program's service
// "Quillon" it makes requests and receives the finished file names.
#pragma once

#include "support/ConversationPeer.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

namespace testsupport {

class FakeMappingProgram {
public:
    static QString Service();       // "Ostrel"
    static QString ProgramService(); // "Quillon", the program's

    // Starts its thread and registers its service.
    FakeMappingProgram();
    ~FakeMappingProgram();
    FakeMappingProgram(const FakeMappingProgram&) = delete;
    FakeMappingProgram& operator=(const FakeMappingProgram&) = delete;

    bool IsRegistered() const { return m_registered; }

    // An advise start on the program's topic with item; the conversation stays open
    // for the advise data. True when the program set up the advise loop.
    bool AdviseStart(const QString& topic, const QString& item);
    // An execute on the program's topic; the program's answer flags (0 when there was
    // no answer or no conversation).
    bool Execute(const QString& topic, const QByteArray& data);
    // The mapping program ends: its service and its conversations go.
    void Quit();
    // Until Release, every transaction of type its service is given waits there without
    // an answer (the program waits for it meanwhile); the transaction is recorded first.
    void Hold(uint32_t type) { m_held = type; }
    void Release() { m_held = 0; }

    // The pokes of "MoveBeam" on topic "MoveBeam" (their data blocks), the executes on
    // "NotifyRegistration" (their blocks), and the advise data of "Filename" received.
    std::vector<QByteArray> BeamMoves() const;
    std::vector<QByteArray> Registrations() const;
    std::vector<QByteArray> FileNames() const;
    // Every transaction its service and its conversations were given.
    std::vector<platform::DdeTransaction> Received() const { return m_peer.Received(); }

    // The UTF-16 text at the start of a block, up to its terminator.
    static QString TextOf(const QByteArray& block);

private:
    std::atomic<uint32_t> m_held{0}; // the type held, 0 for none; outlives the peer's thread
    ConversationPeer m_peer;
    bool m_registered = false;
    std::vector<platform::HCONV> m_conversations; // used on the program's thread only
};

} // namespace testsupport
