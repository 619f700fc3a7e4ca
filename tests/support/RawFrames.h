// Conversation frames built byte by byte, as a peer of another program writes them, for
// tests that talk to a service over a plain socket.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstdint>

namespace testsupport::rawframes {

inline QByteArray LE32(uint32_t value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A name: its count of UTF-16 units (claimedUnits when given), then the units.
inline QByteArray Name(const QString& name, int claimedUnits = -1)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian<uint16_t>(static_cast<uint16_t>(claimedUnits < 0 ? name.size() : claimedUnits), bytes.data());
    for (QChar c : name) {
        bytes.append(static_cast<char>(c.unicode() & 0xff));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// A frame: length, magic "KDC1", kind, transaction id, the rest.
inline QByteArray Frame(uint8_t kind, const QByteArray& rest, uint32_t id = 7)
{
    const QByteArray payload = QByteArray("KDC1", 4) + QByteArray(1, static_cast<char>(kind)) + LE32(id) + rest;
    return LE32(static_cast<uint32_t>(payload.size())) + payload;
}

inline QByteArray ConnectFrame(const QString& service, const QString& topic) { return Frame(1, Name(service) + Name(topic)); }

// A transaction of kind (2 execute ... 6 advise stop) on item, wanting its answer or not.
inline QByteArray TransactionFrame(uint8_t kind, const QString& item, const QByteArray& data, bool wantReply = true,
                                   uint32_t format = 1, uint32_t id = 7)
{
    return Frame(kind, QByteArray(1, wantReply ? '\1' : '\0') + Name(item) + LE32(format) + LE32(static_cast<uint32_t>(data.size())) + data,
                 id);
}

} // namespace testsupport::rawframes
