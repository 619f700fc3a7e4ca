// The document file: the serialised document in the "Contents" stream of a compound file
// under the document's class id, or a plain serialised document.
#include "app/DocumentFile.h"

#include <utility>

namespace {

// Both Write overloads and ToBytes build the same root this way: the document's class id and one
// "Contents" stream, with no other storages.
platform::CompoundStorage DocumentStorage(const QByteArray& contents)
{
    platform::CompoundStorage root;
    root.classId = CDocumentFile::DocumentClassId();
    root.SetStream(CDocumentFile::ContentsStreamName(), contents);
    return root;
}

} // namespace

const platform::ClassId& CDocumentFile::DocumentClassId()
{
    // The class id is parsed once, on first use, and the same object is returned to every later
    // caller.
    static const platform::ClassId id = [] {
        platform::ClassId parsed;
        parsed.FromString(QStringLiteral("{2D838AE0-0F8B-11CF-9E07-444553540000}"));
        return parsed;
    }();
    return id;
}

const QString& CDocumentFile::ContentsStreamName()
{
    static const QString name = QStringLiteral("Contents");
    return name;
}

bool CDocumentFile::ToBytes(const QByteArray& contents, QByteArray& out, QString* error)
{
    return platform::CCompoundFile::ToBytes(DocumentStorage(contents), out, error);
}

bool CDocumentFile::Write(const QString& path, const QByteArray& contents, QString* error)
{
    return platform::CCompoundFile::Write(path, DocumentStorage(contents), error);
}

bool CDocumentFile::Write(const QString& path, const QByteArray& contents, Storages storages, QString* error,
                          platform::ExistingFile existing, QString* savedPath)
{
    platform::CompoundStorage root = DocumentStorage(contents);
    // The embedded objects' storages are moved in beside "Contents", replacing the empty list
    // DocumentStorage left.
    root.storages = std::move(storages);
    return platform::CCompoundFile::Write(path, root, error, existing, savedPath);
}

CDocumentFile::ReadStatus CDocumentFile::Read(const QString& path, QByteArray& contents, QString* error,
                                              platform::CompoundStorage* tree)
{
    // Cleared first, so that CannotOpen and Damaged leave contents empty.
    contents.clear();
    platform::CompoundStorage root;
    QByteArray fileBytes;
    // The bytes Read returns in fileBytes are kept, since a NotCompound file's contents are those
    // bytes.
    const platform::CCompoundFile::ReadStatus status = platform::CCompoundFile::Read(path, root, &fileBytes, error);
    const ReadStatus result = TakeContents(status, root, std::move(fileBytes), contents, error);
    // The tree is handed over only for a Compound result; for Plain, Damaged or CannotOpen the
    // caller gets an empty storage, never a partly read one.
    if (tree)
        *tree = result == ReadStatus::Compound ? std::move(root) : platform::CompoundStorage();
    return result;
}

CDocumentFile::ReadStatus CDocumentFile::FromBytes(const QByteArray& fileBytes, QByteArray& contents, QString* error)
{
    contents.clear();
    platform::CompoundStorage root;
    const platform::CCompoundFile::ReadStatus status = platform::CCompoundFile::FromBytes(fileBytes, root, error);
    return TakeContents(status, root, fileBytes, contents, error);
}

CDocumentFile::ReadStatus CDocumentFile::TakeContents(platform::CCompoundFile::ReadStatus status,
                                                      const platform::CompoundStorage& root, QByteArray plainBytes,
                                                      QByteArray& contents, QString* error)
{
    // Only Ok falls through to the stream lookup; every other status returns at once, and only
    // NotCompound fills contents.
    switch (status) {
    case platform::CCompoundFile::ReadStatus::Ok:
        break;
    case platform::CCompoundFile::ReadStatus::NotCompound:
        // plainBytes is taken by value, so it is moved into contents without a further copy.
        contents = std::move(plainBytes);
        return ReadStatus::Plain;
    case platform::CCompoundFile::ReadStatus::Damaged:
        return ReadStatus::Damaged;
    case platform::CCompoundFile::ReadStatus::CannotOpen:
        return ReadStatus::CannotOpen;
    }
    // Whatever class id the root carries, the document is in its "Contents" stream.
    const QByteArray* stream = root.FindStream(ContentsStreamName());
    // A compound file read without error but lacking "Contents" still counts as Damaged, with
    // contents left empty.
    if (!stream) {
        if (error)
            *error = QStringLiteral("The file holds no \"Contents\" stream.");
        return ReadStatus::Damaged;
    }
    contents = *stream;
    return ReadStatus::Compound;
}
