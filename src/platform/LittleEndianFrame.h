// Little-endian writing and bounds-checked reading of the frames that local-socket
// exchanges carry.
#pragma once

#include <QByteArray>
#include <QtEndian>

namespace platform {

template <typename T>
void AppendLE(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// A bounds-checked little-endian reader over one payload; every read that would pass
// its end fails and takes nothing.
class FrameReader {
public:
    explicit FrameReader(const QByteArray& bytes) : m_bytes(bytes) {}
    template <typename T>
    bool Read(T& value)
    {
        if (m_bytes.size() - m_pos < static_cast<qsizetype>(sizeof(T)))
            return false;
        value = qFromLittleEndian<T>(m_bytes.constData() + m_pos);
        m_pos += sizeof(T);
        return true;
    }
    bool ReadBytes(qsizetype count, QByteArray& out)
    {
        if (count < 0 || m_bytes.size() - m_pos < count)
            return false;
        out = m_bytes.mid(m_pos, count);
        m_pos += count;
        return true;
    }
    bool AtEnd() const { return m_pos == m_bytes.size(); }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

} // namespace platform
