// The document file on disk: a compound file whose root storage carries the document's
// class id and whose stream "Contents" holds the serialised document; a plain serialised
// document without storage is read as well.
#pragma once

#include "platform/CompoundFile.h"

#include <QByteArray>
#include <QString>

#include <vector>

class CDocumentFile {
public:
    // The class id of the program's documents.
    static const platform::ClassId& DocumentClassId();
    // The stream that holds the serialised document.
    static const QString& ContentsStreamName();

    enum class ReadStatus {
        Compound,   // the "Contents" stream of a compound file
        Plain,      // a file without storage: its bytes are the serialised document
        CannotOpen, // the file cannot be opened or read
        Damaged,    // a compound file that cannot be read or holds no "Contents" stream
    };

    // The storages of the embedded objects, written beside "Contents".
    using Storages = std::vector<platform::CompoundStorage>;

    // The file image of a document whose serialised form is contents.
    static bool ToBytes(const QByteArray& contents, QByteArray& out, QString* error = nullptr);
    // Writes the document file through a temporary file beside path that is then renamed
    // over it: on failure the old file is left whole and *error says why.
    static bool Write(const QString& path, const QByteArray& contents, QString* error = nullptr);
    // With KeepAndNumber no file is replaced: the first free name of path is taken and
    // *savedPath receives it.
    static bool Write(const QString& path, const QByteArray& contents, Storages storages, QString* error,
                      platform::ExistingFile existing = platform::ExistingFile::Replace, QString* savedPath = nullptr);
    // Reads the serialised document of the file at path into contents; with CannotOpen
    // and Damaged, contents is empty and *error says why. With root, a compound file's
    // whole storage tree is kept there (it is empty for a plain file).
    static ReadStatus Read(const QString& path, QByteArray& contents, QString* error = nullptr,
                           platform::CompoundStorage* root = nullptr);
    // The same for a file image already in memory (CannotOpen does not occur).
    static ReadStatus FromBytes(const QByteArray& fileBytes, QByteArray& contents, QString* error = nullptr);

private:
    // The serialised document of a compound-file read that ended with status.
    static ReadStatus TakeContents(platform::CCompoundFile::ReadStatus status, const platform::CompoundStorage& root,
                                   QByteArray plainBytes, QByteArray& contents, QString* error);
};
