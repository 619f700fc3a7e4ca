// Compound files (OLE2 structured storage, through libgsf): a tree of storages, each
// with a class id, named streams and named child storages; written whole through a
// temporary file beside the target, read whole with every failure reported.
#pragma once

#include "platform/AtomicFile.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

// A 16-byte class id in the order it is stored in a file: the first three fields
// little-endian, the last eight bytes as written.
struct ClassId {
    std::array<uint8_t, 16> bytes{};

    // Parses "{2D838AE0-0F8B-11CF-9E07-444553540000}" (braces optional, any case);
    // false, and *this untouched, when the text has another form.
    bool FromString(const QString& text);
    // The braced upper-case form.
    QString ToString() const;
    bool IsNull() const;
    friend bool operator==(const ClassId&, const ClassId&) = default;
};

struct CompoundStream {
    QString name;
    QByteArray bytes;
};

// One storage: the root of a file (whose name is empty) or a child storage.
struct CompoundStorage {
    QString name;
    ClassId classId;
    std::vector<CompoundStream> streams;
    std::vector<CompoundStorage> storages;

    // The stream or child storage of that name (compared without regard to case, as
    // the file format does); nullptr when there is none.
    const QByteArray* FindStream(const QString& streamName) const;
    const CompoundStorage* FindStorage(const QString& storageName) const;
    // Sets a stream's bytes, adding the stream when it is missing.
    void SetStream(const QString& streamName, const QByteArray& data);
    // Appends a child storage and returns it.
    CompoundStorage& AddStorage(const QString& storageName, const ClassId& id = ClassId());
};

class CCompoundFile {
public:
    enum class ReadStatus {
        Ok,          // a compound file, read whole
        NotCompound, // readable, but no compound file: the caller may read the bytes itself
        Damaged,     // starts like a compound file but cannot be read
        CannotOpen,  // the file cannot be opened or read
    };

    // Longest name of a stream or storage, in UTF-16 units.
    static constexpr int MAX_NAME_LENGTH = 31;

    // True when data begins with the compound-file signature.
    static bool HasSignature(const QByteArray& data);

    // The file image of a storage tree; false (with a message in *error) when a name is
    // empty, too long, holds NUL, '/', '\\', ':' or '!', or repeats within one storage.
    static bool ToBytes(const CompoundStorage& root, QByteArray& out, QString* error = nullptr);
    // Writes the tree to path through a temporary file in the same folder that then takes
    // its place (SaveFileAtomically: replacing a file of that name, or with KeepAndNumber
    // taking the first free name, which *savedPath receives). On failure the old file is
    // left as it was and *error says why.
    static bool Write(const QString& path, const CompoundStorage& root, QString* error = nullptr,
                      ExistingFile existing = ExistingFile::Replace, QString* savedPath = nullptr);

    // Reads a file image. Ok fills root; any other status leaves root empty and puts a
    // message in *error.
    static ReadStatus FromBytes(const QByteArray& data, CompoundStorage& root, QString* error = nullptr);
    // Reads the file at path. With NotCompound, *fileBytes (when given) receives the
    // file's bytes so the caller can read them as a plain archive without reading again.
    static ReadStatus Read(const QString& path, CompoundStorage& root, QByteArray* fileBytes = nullptr,
                           QString* error = nullptr);
};

} // namespace platform
