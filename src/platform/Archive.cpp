// The binary archive's primitives and its class and object tags.
#include "platform/Archive.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
// Tag 0 is the null object, and index 0 is never given to a class or an object. That is why
// storing starts counting at 1 and loading fills slot 0 with nullptr.
constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
// A 16-bit tag of 0x7FFF is an escape, not an index: a 32-bit tag follows, and its top bit
// (kBigClassTag) marks a class just as 0x8000 does in the short form.
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
constexpr uint32_t kTimeMarker = 0x8000000Au;
constexpr uint16_t kMaxClassNameLength = 64;
} // namespace

CArchive::CArchive(QByteArray* buffer) : m_storing(true), m_buffer(buffer) {}

CArchive::CArchive(const QByteArray& data) : m_storing(false), m_data(&data)
{
    // Slot 0 of both tables stands for the null tag, so each later entry's index equals its
    // position.
    m_loadClasses.push_back(nullptr);
    m_loadObjects.push_back(nullptr);
}

void CArchive::Write(const void* data, size_t size)
{
    if (!m_storing)
        throw CArchiveException(CArchiveException::generic, "write on a loading archive");
    m_buffer->append(static_cast<const char*>(data), static_cast<qsizetype>(size));
}

void CArchive::Reserve(size_t size)
{
    // Grows to the larger of exactly what is needed and double the current size. For example, with
    // 100 bytes held, a capacity of 120 and 50 more asked for, it reserves max(150, 200) = 200.
    if (m_storing && m_buffer->capacity() - m_buffer->size() < qsizetype(size))
        m_buffer->reserve(std::max(m_buffer->size() + qsizetype(size), 2 * m_buffer->size()));
}

size_t CArchive::BytesLeft() const
{
    // A storing archive has nothing to read, so reads and CheckCount on it see zero bytes left.
    if (m_storing)
        return 0;
    return static_cast<size_t>(m_data->size()) - m_position;
}

void CArchive::Read(void* data, size_t size)
{
    if (m_storing)
        throw CArchiveException(CArchiveException::generic, "read on a storing archive");
    // The check comes before the copy, so a failed read leaves the position unchanged.
    if (size > BytesLeft())
        throw CArchiveException(CArchiveException::endOfFile, "unexpected end of file");
    std::memcpy(data, m_data->constData() + m_position, size);
    m_position += size;
}

void CArchive::WriteString(const QString& s)
{
    const uint32_t length = static_cast<uint32_t>(s.size());
    *this << uint8_t(0xFF) << uint16_t(0xFFFE);
    // Writing always uses the wide form. For example, a 300-character string gives FF, FFFE, FF,
    // then 300 as 16 bits, then 600 bytes of UTF-16 units.
    if (length < 0xFF) {
        *this << uint8_t(length);
    } else {
        *this << uint8_t(0xFF);
        if (length < 0xFFFE) {
            *this << uint16_t(length);
        } else {
            *this << uint16_t(0xFFFF) << length;
        }
    }
    for (QChar c : s)
        *this << uint16_t(c.unicode());
}

QString CArchive::ReadString()
{
    bool wide = false;
    uint64_t length = 0;
    uint8_t b = 0;
    *this >> b;
    // A first byte below 0xFF is the length of an 8-bit string. Otherwise a 16-bit word follows,
    // which either marks the wide form (0xFFFE) or is itself a length, or the 0xFFFF escape to a
    // 32-bit length.
    if (b < 0xFF) {
        length = b;
    } else {
        uint16_t w = 0;
        *this >> w;
        if (w == 0xFFFE) {
            wide = true;
            *this >> b;
            if (b < 0xFF) {
                length = b;
            } else {
                *this >> w;
                if (w < 0xFFFF) {
                    length = w;
                } else {
                    uint32_t d = 0;
                    *this >> d;
                    length = d;
                }
            }
        } else if (w < 0xFFFF) {
            length = w;
        } else {
            uint32_t d = 0;
            *this >> d;
            length = d;
        }
    }
    // The length is checked before resizing, so a damaged length throws instead of allocating a
    // string longer than the remaining file could hold.
    CheckCount(length, wide ? 2 : 1);
    QString s;
    s.resize(static_cast<qsizetype>(length));
    if (wide) {
        for (uint64_t i = 0; i < length; ++i) {
            uint16_t unit = 0;
            *this >> unit;
            s[static_cast<qsizetype>(i)] = QChar(unit);
        }
    } else {
        for (uint64_t i = 0; i < length; ++i) {
            uint8_t c = 0;
            *this >> c;
            // Each byte of the 8-bit form becomes the character with the same code (Latin-1).
            s[static_cast<qsizetype>(i)] = QChar(c);
        }
    }
    return s;
}

void CArchive::WriteTime(int64_t seconds)
{
    *this << kTimeMarker << seconds;
}

int64_t CArchive::ReadTime()
{
    uint32_t first = 0;
    *this >> first;
    if (first == kTimeMarker) {
        int64_t seconds = 0;
        *this >> seconds;
        return seconds;
    }
    // Without the marker, the first word is read as a signed 32-bit count of seconds and widened
    // with its sign.
    return static_cast<int32_t>(first);
}

void CArchive::WriteCount(uint32_t count)
{
    // Because 0xFFFF is the escape, a count of exactly 0xFFFF already takes the long form: FFFF,
    // then 65535 as 32 bits.
    if (count < 0xFFFF) {
        *this << uint16_t(count);
    } else {
        *this << uint16_t(0xFFFF) << count;
    }
}

uint32_t CArchive::ReadCount()
{
    uint16_t w = 0;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    uint32_t d = 0;
    *this >> d;
    return d;
}

void CArchive::CheckCount(uint64_t count, size_t elementSize) const
{
    const uint64_t left = BytesLeft();
    if (elementSize == 0)
        elementSize = 1;
    // Dividing the bytes left by the element size, instead of multiplying the count by it, keeps
    // the test free of overflow for any 64-bit count.
    if (count > left / elementSize)
        throw CArchiveException(CArchiveException::badCount, "a count or length runs past the end of the file");
}

void CArchive::WriteTag(uint32_t index, bool isClass)
{
    // Indexes of 0x7FFF and above take the long form, since 0x7FFF itself is the escape. For
    // example, object 5 is written as 0x0005 and a reference to class 3 as 0x8003.
    if (index < kBigObjectTag) {
        *this << uint16_t(isClass ? (kClassTag | index) : index);
    } else {
        *this << kBigObjectTag << uint32_t(isClass ? (kBigClassTag | index) : index);
    }
}

void CArchive::WriteObject(const CObject* object)
{
    if (!object) {
        *this << kNullTag;
        return;
    }
    // An object written before is stored only as a reference to its index; its block is not
    // repeated.
    auto known = m_storeMap.find(object);
    if (known != m_storeMap.end()) {
        WriteTag(known->second, false);
        return;
    }
    const CRuntimeClass* rc = object->GetRuntimeClass();
    if (!rc)
        throw CArchiveException(CArchiveException::badClass, "object without a class record");
    auto knownClass = m_storeMap.find(rc);
    if (knownClass != m_storeMap.end()) {
        WriteTag(knownClass->second, true);
    } else {
        const uint16_t nameLength = static_cast<uint16_t>(std::strlen(rc->m_lpszClassName));
        *this << kNewClassTag << rc->m_wSchema << nameLength;
        Write(rc->m_lpszClassName, nameLength);
        // Classes and objects share one index sequence, in the same order in which ReadObject
        // fills its two tables, so the indexes agree on both sides.
        m_storeMap[rc] = m_mapCount++;
    }
    // The object's index is taken before its block is serialised, matching the loader, which also
    // registers a new object before calling Serialize.
    m_storeMap[object] = m_mapCount++;
    const_cast<CObject*>(object)->Serialize(*this);
}

CObject* CArchive::ReadObject(std::initializer_list<const CRuntimeClass*> allowed)
{
    return ReadObject(std::vector<const CRuntimeClass*>(allowed));
}

CObject* CArchive::ReadObject(const std::vector<const CRuntimeClass*>& allowed)
{
    uint16_t tag = 0;
    *this >> tag;
    uint32_t objectTag = 0;
    bool isClass = false;
    if (tag == kBigObjectTag) {
        *this >> objectTag;
        isClass = (objectTag & kBigClassTag) != 0;
        objectTag &= ~kBigClassTag;
    } else if (tag == kNewClassTag) {
        isClass = true;
    } else {
        isClass = (tag & kClassTag) != 0;
        objectTag = tag & ~kClassTag;
    }

    const CRuntimeClass* rc = nullptr;
    if (tag == kNewClassTag) {
        uint16_t schema = 0;
        uint16_t nameLength = 0;
        *this >> schema >> nameLength;
        // The name must be 1 to 63 bytes long; any other length is treated as a damaged record and
        // nothing is read.
        if (nameLength == 0 || nameLength >= kMaxClassNameLength)
            throw CArchiveException(CArchiveException::badClass, "damaged class record");
        std::string name(nameLength, '\0');
        Read(name.data(), nameLength);
        for (const CRuntimeClass* candidate : allowed) {
            if (candidate && name == candidate->m_lpszClassName)
                rc = candidate;
        }
        if (!rc)
            throw CArchiveException(CArchiveException::badClass, "unexpected class \"" + name + "\"");
        // The stored schema must equal the class's own exactly; records of any other version are
        // refused.
        if (schema != rc->m_wSchema)
            throw CArchiveException(CArchiveException::badSchema, "unsupported version of class \"" + name + "\"");
        m_loadClasses.push_back(rc);
        m_loadObjects.push_back(nullptr);
        ++m_mapCount;
    } else if (isClass) {
        // A class reference must point at a slot that holds a class, and that class must also be
        // in allowed for this call.
        if (objectTag == 0 || objectTag >= m_loadClasses.size() || !m_loadClasses[objectTag])
            throw CArchiveException(CArchiveException::badIndex, "damaged class reference");
        rc = m_loadClasses[objectTag];
        bool permitted = false;
        for (const CRuntimeClass* candidate : allowed)
            permitted = permitted || candidate == rc;
        if (!permitted)
            throw CArchiveException(CArchiveException::badClass, "unexpected class reference");
    } else {
        if (objectTag == 0)
            return nullptr;
        // A second reference to an object already read would make two owners of it.
        throw CArchiveException(CArchiveException::badIndex, "unexpected object reference");
    }

    // Both the new-class and class-reference paths arrive here with rc set. The object's slot is
    // added before Serialize, in step with the storing side.
    CObject* object = rc->m_pfnCreateObject();
    m_loadClasses.push_back(nullptr);
    m_loadObjects.push_back(object);
    ++m_mapCount;
    try {
        object->Serialize(*this);
    } catch (...) {
        // The slot is cleared before the delete, so the table keeps no pointer to freed memory;
        // the caller gets no object and the exception continues upward.
        m_loadObjects.back() = nullptr;
        delete object;
        throw;
    }
    return object;
}

} // namespace platform
