// Compound files: round trip of the storage tree, the class id's stored bytes, plain
// files told apart, damaged and truncated files refused, failed saves that keep the old file.
#include "platform/CompoundFile.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstring>
#include <random>

using namespace platform;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

const char* const DOCUMENT_CLASS = "{2D838AE0-0F8B-11CF-9E07-444553540000}";

QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    std::mt19937 random(seed);
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// A document as the program writes it: class id and "Contents" at the root, two
// embedded objects with class ids and streams of their own, one of them nested.
CompoundStorage SampleDocument()
{
    CompoundStorage root;
    EXPECT_TRUE(root.classId.FromString(QString::fromLatin1(DOCUMENT_CLASS)));
    root.SetStream(QStringLiteral("Contents"), Pattern(10000, 1)); // big blocks
    ClassId embedded;
    EXPECT_TRUE(embedded.FromString(QStringLiteral("00020906-0000-0000-c000-000000000046")));
    CompoundStorage& first = root.AddStorage(QStringLiteral("Embedding 1"), embedded);
    first.SetStream(QStringLiteral("\x01Ole"), Pattern(20, 2)); // small blocks
    first.SetStream(QStringLiteral("CONTENTS"), QByteArray());
    first.AddStorage(QStringLiteral("Inner")).SetStream(QStringLiteral("Data"), Pattern(700, 3));
    root.AddStorage(QStringLiteral("Embedding 2")).SetStream(QStringLiteral("Contents"), Pattern(5000, 4));
    return root;
}

void ExpectSameTree(const CompoundStorage& expected, const CompoundStorage& actual)
{
    SCOPED_TRACE(expected.name.toStdString());
    EXPECT_EQ(actual.classId, expected.classId);
    ASSERT_EQ(actual.streams.size(), expected.streams.size());
    ASSERT_EQ(actual.storages.size(), expected.storages.size());
    for (const CompoundStream& stream : expected.streams) {
        const QByteArray* read = actual.FindStream(stream.name);
        ASSERT_NE(read, nullptr) << stream.name.toStdString();
        EXPECT_EQ(*read, stream.bytes) << stream.name.toStdString();
    }
    for (const CompoundStorage& child : expected.storages) {
        const CompoundStorage* read = actual.FindStorage(child.name);
        ASSERT_NE(read, nullptr) << child.name.toStdString();
        EXPECT_EQ(read->name, child.name);
        ExpectSameTree(child, *read);
    }
}

uint32_t Le32(const QByteArray& data, qsizetype at)
{
    uint32_t v = 0;
    memcpy(&v, data.constData() + at, 4);
    return v; // the test machines are little-endian, as the format is
}

} // namespace

TEST(ClassId, TextAndStoredBytes)
{
    ClassId id;
    ASSERT_TRUE(id.FromString(QString::fromLatin1(DOCUMENT_CLASS)));
    const uint8_t stored[16] = {0xE0, 0x8A, 0x83, 0x2D, 0x8B, 0x0F, 0xCF, 0x11,
                                0x9E, 0x07, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};
    EXPECT_EQ(memcmp(id.bytes.data(), stored, 16), 0);
    EXPECT_EQ(id.ToString(), QString::fromLatin1(DOCUMENT_CLASS));
    EXPECT_FALSE(id.IsNull());

    ClassId other;
    EXPECT_TRUE(other.FromString(QStringLiteral("2d838ae0-0f8b-11cf-9e07-444553540000")));
    EXPECT_EQ(other, id);
    for (const char* bad : {"", "{2D838AE0-0F8B-11CF-9E07-44455354000}", "{2D838AE0-0F8B-11CF-9E07-44455354000G}",
                            "{2D838AE00F8B-11CF-9E07-4445535400000}", "{2D838AE0-0F8B-11CF-9E07-444553540000"}) {
        ClassId kept = id;
        EXPECT_FALSE(kept.FromString(QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(kept, id) << bad;
    }
    EXPECT_TRUE(ClassId().IsNull());
}

TEST(CompoundFile, RoundTripOfTheStorageTree)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.qln"));
    const CompoundStorage document = SampleDocument();
    QString error;
    ASSERT_TRUE(CCompoundFile::Write(path, document, &error)) << error.toStdString();

    CompoundStorage read;
    QByteArray plain("untouched");
    ASSERT_EQ(CCompoundFile::Read(path, read, &plain, &error), CCompoundFile::ReadStatus::Ok) << error.toStdString();
    EXPECT_TRUE(plain.isEmpty());
    EXPECT_TRUE(read.name.isEmpty());
    ExpectSameTree(document, read);

    // The root's class id sits in the file as the format stores it: in the first entry
    // of the directory, whose first sector the header names.
    const QByteArray bytes = ReadFileBytes(path);
    ASSERT_TRUE(CCompoundFile::HasSignature(bytes));
    const uint32_t sectorShift = static_cast<uint8_t>(bytes[0x1E]) | (static_cast<uint8_t>(bytes[0x1F]) << 8);
    ASSERT_EQ(sectorShift, 9u);
    const qsizetype directory = (qsizetype(Le32(bytes, 0x30)) + 1) * 512;
    ASSERT_LT(directory + 0x60, bytes.size());
    EXPECT_EQ(bytes.mid(directory, 10), QByteArray("R\0o\0o\0t\0 \0", 10));
    EXPECT_EQ(bytes.mid(directory + 0x50, 16), QByteArray(reinterpret_cast<const char*>(document.classId.bytes.data()), 16));

    // Saving again over the file replaces it whole and leaves no temporary file behind.
    CompoundStorage smaller;
    smaller.SetStream(QStringLiteral("Contents"), QByteArray("abc"));
    ASSERT_TRUE(CCompoundFile::Write(path, smaller, &error));
    ASSERT_EQ(CCompoundFile::Read(path, read, nullptr, &error), CCompoundFile::ReadStatus::Ok);
    ExpectSameTree(smaller, read);
    EXPECT_TRUE(read.classId.IsNull());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("run.qln")});
}

TEST(CompoundFile, PlainFilesAreToldApartAndHandedBack)
{
    QTemporaryDir dir;
    QString error;
    // A plain serialised document (version 1, type 0, ...) and an empty file.
    for (const QByteArray& plainBytes : {QByteArray("\x01\0\0\0\0\0\0\0\0\0\0\0", 12), QByteArray(),
                                         QByteArray("\xD0\xCF\x11\xE0", 4)}) {
        const QString path = dir.filePath(QStringLiteral("plain.qln"));
        ASSERT_TRUE(WriteFileBytes(path, plainBytes));
        CompoundStorage root;
        root.SetStream(QStringLiteral("Stale"), QByteArray("x"));
        QByteArray fileBytes;
        EXPECT_EQ(CCompoundFile::Read(path, root, &fileBytes, &error), CCompoundFile::ReadStatus::NotCompound);
        EXPECT_EQ(fileBytes, plainBytes);
        EXPECT_TRUE(root.streams.empty());
    }
    CompoundStorage root;
    EXPECT_EQ(CCompoundFile::Read(dir.filePath(QStringLiteral("missing.qln")), root, nullptr, &error),
              CCompoundFile::ReadStatus::CannotOpen);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(CCompoundFile::Read(dir.path(), root, nullptr, &error), CCompoundFile::ReadStatus::CannotOpen);
}

TEST(CompoundFile, TruncatedFilesAreRefused)
{
    QByteArray image;
    QString error;
    ASSERT_TRUE(CCompoundFile::ToBytes(SampleDocument(), image, &error));
    for (qsizetype length : {qsizetype(8), qsizetype(100), qsizetype(511), qsizetype(512), qsizetype(1000),
                             image.size() / 2, image.size() - 512, image.size() - 1}) {
        CompoundStorage root;
        error.clear();
        EXPECT_EQ(CCompoundFile::FromBytes(image.left(length), root, &error), CCompoundFile::ReadStatus::Damaged)
            << length;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(root.streams.empty() && root.storages.empty());
    }
}

TEST(CompoundFile, DamagedFilesNeverCrashTheReader)
{
    QByteArray image;
    ASSERT_TRUE(CCompoundFile::ToBytes(SampleDocument(), image, nullptr));
    // The header's sector shift, allocation table and directory start made impossible.
    struct Damage {
        qsizetype at;
        QByteArray bytes;
    };
    const Damage refused[] = {
        {0x1E, QByteArray("\x20\x00", 2)},         // sector shift 32
        {0x2C, QByteArray("\xFF\xFF\xFF\x7F", 4)}, // allocation sectors beyond the file
        {0x30, QByteArray("\x00\x00\x00\x70", 4)}, // directory beyond the file
        {0x4C, QByteArray("\x00\x00\x00\x70", 4)}, // first allocation sector beyond the file
    };
    for (const Damage& damage : refused) {
        QByteArray bad = image;
        bad.replace(damage.at, damage.bytes.size(), damage.bytes);
        CompoundStorage root;
        QString error;
        EXPECT_EQ(CCompoundFile::FromBytes(bad, root, &error), CCompoundFile::ReadStatus::Damaged) << damage.at;
        EXPECT_FALSE(error.isEmpty());
    }
    // Bytes overwritten all over the tables and the directory: the reader answers
    // every time (a changed stream body is the archive's to find).
    std::mt19937 random(7);
    int damaged = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray bad = image;
        // The header, then the last sectors (allocation table and directory), then anywhere.
        const qsizetype at = round < 128   ? round * 4
                             : round < 256 ? image.size() - 2048 + (round - 128) * 16
                                           : qsizetype(random() % image.size());
        for (int i = 0; i < 4 && at + i < bad.size(); ++i)
            bad[at + i] = static_cast<char>(random());
        CompoundStorage root;
        QString error;
        const auto status = CCompoundFile::FromBytes(bad, root, &error);
        EXPECT_TRUE(status == CCompoundFile::ReadStatus::Ok || status == CCompoundFile::ReadStatus::Damaged ||
                    status == CCompoundFile::ReadStatus::NotCompound);
        if (status != CCompoundFile::ReadStatus::Ok) {
            EXPECT_FALSE(error.isEmpty());
            ++damaged;
        }
    }
    EXPECT_GT(damaged, 0);
}

TEST(CompoundFile, BadNamesAreRefusedBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.qln"));
    ASSERT_TRUE(CCompoundFile::Write(path, SampleDocument(), nullptr));
    const QByteArray old = ReadFileBytes(path);

    const auto contents = [](const QString& name) {
        CompoundStorage root;
        root.SetStream(name, QByteArray("x"));
        return root;
    };
    CompoundStorage twice;
    twice.SetStream(QStringLiteral("Contents"), QByteArray("x"));
    twice.AddStorage(QStringLiteral("CONTENTS"));
    CompoundStorage deep;
    deep.AddStorage(QStringLiteral("Embedding 1")).SetStream(QString(32, QLatin1Char('n')), QByteArray());
    for (const CompoundStorage& bad : {contents(QString()), contents(QString(32, QLatin1Char('n'))),
                                       contents(QStringLiteral("a/b")), twice, deep}) {
        QString error;
        EXPECT_FALSE(CCompoundFile::Write(path, bad, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ReadFileBytes(path), old);
    }
    EXPECT_TRUE(CCompoundFile::Write(path, contents(QString(31, QLatin1Char('n'))), nullptr));
}

// A write that fails half-way (the file-size limit, which binds root too) or cannot
// start (the folder is a regular file) reports the failure and keeps the old file.
TEST(CompoundFile, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.qln"));
    CompoundStorage small;
    small.SetStream(QStringLiteral("Contents"), QByteArray("old"));
    ASSERT_TRUE(CCompoundFile::Write(path, small, nullptr));
    const QByteArray old = ReadFileBytes(path);

    CompoundStorage large;
    large.SetStream(QStringLiteral("Contents"), Pattern(200000, 9));
    testsupport::WithFileSizeLimit(16384, [&] {
        QString error;
        EXPECT_FALSE(CCompoundFile::Write(path, large, &error));
        EXPECT_FALSE(error.isEmpty());
    });
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.qln")});
    // A small file, which fits the write buffer whole, fails as surely (at its flush).
    CompoundStorage modest;
    modest.SetStream(QStringLiteral("Contents"), QByteArray("new"));
    testsupport::WithFileSizeLimit(512, [&] {
        QString error;
        EXPECT_FALSE(CCompoundFile::Write(path, modest, &error));
        EXPECT_FALSE(error.isEmpty());
    });
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.qln")});

    QString error;
    EXPECT_FALSE(CCompoundFile::Write(path + QStringLiteral("/inside.qln"), large, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadFileBytes(path), old);
}
