// The binary archive of document files: little-endian integers, IEEE floats and
// doubles, strings in the wide form (8-bit form accepted on reading), times, counts,
// and objects with class tags (one map per archive). Storing appends to a byte buffer;
// loading reads from one. Every read is checked against the bytes left: a damaged
// length or count throws CArchiveException, which the file layer catches.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class CArchive;
class CObject;

class CArchiveException : public std::runtime_error {
public:
    enum Cause { endOfFile, badIndex, badClass, badSchema, badCount, generic };
    CArchiveException(Cause cause, const std::string& what) : std::runtime_error(what), m_cause(cause) {}
    Cause GetCause() const { return m_cause; }

private:
    Cause m_cause;
};

// A class that can be built from a class tag: its name as stored, its schema and a
// factory.
struct CRuntimeClass {
    const char* m_lpszClassName;
    uint16_t m_wSchema;
    CObject* (*m_pfnCreateObject)();
};

// Base of the program's serialisable objects.
class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const { return nullptr; }
    virtual void Serialize(CArchive& ar) { (void)ar; }
    bool IsKindOf(const CRuntimeClass* rc) const { return GetRuntimeClass() == rc; }
};

// Declares a class's run-time class record; define it with IMPLEMENT_SERIAL_CLASS.
#define DECLARE_SERIAL_CLASS(cls)                                             \
public:                                                                      \
    static const ::platform::CRuntimeClass class##cls;                       \
    static ::platform::CObject* CreateObject();                              \
    const ::platform::CRuntimeClass* GetRuntimeClass() const override { return &class##cls; }

#define IMPLEMENT_SERIAL_CLASS(cls, schema)                                   \
    ::platform::CObject* cls::CreateObject() { return new cls; }             \
    const ::platform::CRuntimeClass cls::class##cls = {#cls, schema, &cls::CreateObject};

#define RUNTIME_CLASS(cls) (&cls::class##cls)

class CArchive {
public:
    // A storing archive appending to buffer.
    explicit CArchive(QByteArray* buffer);
    // A loading archive reading data (which must outlive the archive).
    explicit CArchive(const QByteArray& data);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }

    // Raw bytes.
    void Write(const void* data, size_t size);
    void Read(void* data, size_t size);
    size_t BytesLeft() const;
    // Storing: makes room for size more bytes, so a large block appends without the
    // buffer growing step by step. Nothing is written.
    void Reserve(size_t size);
    size_t Position() const { return m_position; }

    CArchive& operator<<(int32_t v) { return WriteValue(v); }
    CArchive& operator<<(uint32_t v) { return WriteValue(v); }
    CArchive& operator<<(int16_t v) { return WriteValue(v); }
    CArchive& operator<<(uint16_t v) { return WriteValue(v); }
    CArchive& operator<<(int8_t v) { return WriteValue(v); }
    CArchive& operator<<(uint8_t v) { return WriteValue(v); }
    CArchive& operator<<(int64_t v) { return WriteValue(v); }
    CArchive& operator<<(uint64_t v) { return WriteValue(v); }
    CArchive& operator<<(float v) { return WriteValue(v); }
    CArchive& operator<<(double v) { return WriteValue(v); }
    CArchive& operator<<(const QString& s) { WriteString(s); return *this; }

    CArchive& operator>>(int32_t& v) { return ReadValue(v); }
    CArchive& operator>>(uint32_t& v) { return ReadValue(v); }
    CArchive& operator>>(int16_t& v) { return ReadValue(v); }
    CArchive& operator>>(uint16_t& v) { return ReadValue(v); }
    CArchive& operator>>(int8_t& v) { return ReadValue(v); }
    CArchive& operator>>(uint8_t& v) { return ReadValue(v); }
    CArchive& operator>>(int64_t& v) { return ReadValue(v); }
    CArchive& operator>>(uint64_t& v) { return ReadValue(v); }
    CArchive& operator>>(float& v) { return ReadValue(v); }
    CArchive& operator>>(double& v) { return ReadValue(v); }
    CArchive& operator>>(QString& s) { s = ReadString(); return *this; }

    // Strings: 0xFF, 0xFFFE, the length in its three forms, UTF-16LE units.
    void WriteString(const QString& s);
    QString ReadString();

    // Times: the marker 0x8000000A and 64-bit seconds since 1970 (a plain 32-bit
    // count is read too).
    void WriteTime(int64_t seconds);
    int64_t ReadTime();

    // Counts: a 16-bit count, or 0xFFFF and a 32-bit count.
    void WriteCount(uint32_t count);
    uint32_t ReadCount();
    // Throws unless count elements of elementSize bytes each can still be read.
    void CheckCount(uint64_t count, size_t elementSize) const;

    // Objects with their class tag: a null tag, a new class record (0xFFFF, schema,
    // name length, name) or a reference to a class seen before, then the object's block.
    void WriteObject(const CObject* object);
    // Reads a tagged object; only classes in allowed may be built. nullptr for the null
    // tag. The caller owns the result.
    CObject* ReadObject(std::initializer_list<const CRuntimeClass*> allowed);
    CObject* ReadObject(const std::vector<const CRuntimeClass*>& allowed);

private:
    template <typename T>
    CArchive& WriteValue(T v)
    {
        Write(&v, sizeof v); // the program runs on little-endian machines
        return *this;
    }
    template <typename T>
    CArchive& ReadValue(T& v)
    {
        Read(&v, sizeof v);
        return *this;
    }
    void WriteTag(uint32_t index, bool isClass);

    bool m_storing;
    QByteArray* m_buffer = nullptr;
    const QByteArray* m_data = nullptr;
    size_t m_position = 0;

    // Storing: index of each class and object written; loading: what each index means.
    uint32_t m_mapCount = 1;
    std::map<const void*, uint32_t> m_storeMap;
    std::vector<const CRuntimeClass*> m_loadClasses; // by index (nullptr for objects)
    std::vector<CObject*> m_loadObjects;             // by index (nullptr for classes)
};

static_assert(sizeof(float) == 4 && sizeof(double) == 8, "IEEE floats expected");

} // namespace platform
