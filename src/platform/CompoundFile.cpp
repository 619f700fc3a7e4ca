// Compound files through libgsf: the storage tree to and from a file image, the file
// written through a temporary file and a rename. The library (with the GLib object
// system and the libraries it brings) is opened at the first compound-file read or
// write, not at the program's start, which opens no file.
#include "platform/CompoundFile.h"

#include "platform/TextFile.h"

#include <QFile>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

// Deepest nesting of storages and most entries read from one file: a damaged
// directory cannot make the reader recurse or allocate without end.
constexpr int MAX_DEPTH = 64;
constexpr int MAX_ENTRIES = 100000;

const char SIGNATURE[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};

// The library's functions this file calls, found when the library is opened.
#define KIVRA_GSF_FUNCTIONS(X)                                                                          \
    X(gsf_init)                                                                                         \
    X(gsf_infile_child_by_index)                                                                        \
    X(gsf_infile_get_type)                                                                              \
    X(gsf_infile_msole_get_class_id)                                                                    \
    X(gsf_infile_msole_new)                                                                             \
    X(gsf_infile_name_by_index)                                                                         \
    X(gsf_infile_num_children)                                                                          \
    X(gsf_input_memory_new)                                                                             \
    X(gsf_input_read)                                                                                   \
    X(gsf_input_size)                                                                                   \
    X(gsf_input_stdio_new_FILE)                                                                         \
    X(gsf_outfile_msole_new)                                                                            \
    X(gsf_outfile_msole_set_class_id)                                                                   \
    X(gsf_outfile_new_child)                                                                            \
    X(gsf_output_close)                                                                                 \
    X(gsf_output_error)                                                                                 \
    X(gsf_output_memory_get_bytes)                                                                      \
    X(gsf_output_memory_new)                                                                            \
    X(gsf_output_size)                                                                                  \
    X(gsf_output_stdio_new_FILE)                                                                        \
    X(gsf_output_write)                                                                                 \
    X(g_error_free)                                                                                     \
    X(g_log_set_handler)                                                                                \
    X(g_object_unref)                                                                                   \
    X(g_type_check_instance_is_a)

struct GsfLibrary {
#define KIVRA_GSF_POINTER(name) decltype(&::name) name = nullptr;
    KIVRA_GSF_FUNCTIONS(KIVRA_GSF_POINTER)
#undef KIVRA_GSF_POINTER
};

GsfLibrary g_gsf;
QString g_gsfProblem; // why the library could not be opened; empty once it is

void DropLibraryWarning(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// Opens and starts libgsf once, whichever thread comes first; false (with the reason in
// *error) when it cannot be opened. Its complaints about damaged files (the compound-file
// reader checks blocks with assertions that return) are dropped: the reader reports the
// damage itself.
bool InitGsf(QString* error)
{
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = ::dlopen(KIVRA_GSF_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        const auto missing = [](const char* what) {
            g_gsfProblem = QStringLiteral("The compound-file library %1 could not be loaded: %2")
                               .arg(QString::fromLatin1(KIVRA_GSF_LIBRARY), QString::fromLocal8Bit(what));
        };
        if (!library) {
            missing(::dlerror());
            return;
        }
        GsfLibrary found;
#define KIVRA_GSF_FIND(name)                                                                            \
    found.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name));                         \
    if (!found.name) {                                                                                  \
        missing(#name);                                                                                 \
        return;                                                                                         \
    }
        KIVRA_GSF_FUNCTIONS(KIVRA_GSF_FIND)
#undef KIVRA_GSF_FIND
        g_gsf = found;
        g_gsf.gsf_init();
        const auto levels = GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO);
        g_gsf.g_log_set_handler("libgsf", levels, DropLibraryWarning, nullptr);
        g_gsf.g_log_set_handler("libgsf:msole", GLogLevelFlags(levels | G_LOG_LEVEL_CRITICAL), DropLibraryWarning,
                                nullptr);
    });
    if (!g_gsfProblem.isEmpty() && error)
        *error = g_gsfProblem;
    return g_gsfProblem.isEmpty();
}

struct GObjectUnref {
    void operator()(void* object) const
    {
        if (object)
            g_gsf.g_object_unref(object);
    }
};
template <typename T>
using GsfRef = std::unique_ptr<T, GObjectUnref>;

// A library object as one of its derived kinds, for an object known to be one (the
// library's checked casts would need its type functions at link time).
template <typename To, typename From>
To* As(From* object)
{
    return reinterpret_cast<To*>(object);
}

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString TakeGError(GError* err)
{
    if (!err)
        return QString();
    QString text = QString::fromUtf8(err->message);
    g_gsf.g_error_free(err);
    return text;
}

bool CheckName(const QString& name, QString* error)
{
    static const QString forbidden = QStringLiteral("/\\:!");
    bool bad = name.isEmpty() || name.size() > CCompoundFile::MAX_NAME_LENGTH;
    for (QChar c : name)
        bad = bad || forbidden.contains(c) || c.isNull();
    if (bad)
        SetError(error, QStringLiteral("\"%1\" cannot name a stream or storage.").arg(name));
    return !bad;
}

// Checks every name of one storage (no repeats, compared as the format compares them)
// and then its child storages.
bool CheckStorage(const CompoundStorage& storage, QString* error)
{
    std::vector<QString> names;
    for (const CompoundStream& stream : storage.streams)
        names.push_back(stream.name);
    for (const CompoundStorage& child : storage.storages)
        names.push_back(child.name);
    for (size_t i = 0; i < names.size(); ++i) {
        if (!CheckName(names[i], error))
            return false;
        for (size_t j = 0; j < i; ++j) {
            if (names[i].compare(names[j], Qt::CaseInsensitive) == 0) {
                SetError(error, QStringLiteral("\"%1\" is used twice in one storage.").arg(names[i]));
                return false;
            }
        }
    }
    for (const CompoundStorage& child : storage.storages) {
        if (!CheckStorage(child, error))
            return false;
    }
    return true;
}

bool WriteStorage(GsfOutfile* outfile, const CompoundStorage& storage, QString* error)
{
    if (!storage.classId.IsNull() &&
        !g_gsf.gsf_outfile_msole_set_class_id(As<GsfOutfileMSOle>(outfile), storage.classId.bytes.data())) {
        SetError(error, QStringLiteral("The class id could not be written."));
        return false;
    }
    for (const CompoundStream& stream : storage.streams) {
        GsfRef<GsfOutput> child(g_gsf.gsf_outfile_new_child(outfile, stream.name.toUtf8().constData(), FALSE));
        bool ok = child && g_gsf.gsf_output_write(child.get(), stream.bytes.size(),
                                                  reinterpret_cast<const guint8*>(stream.bytes.constData()));
        ok = child && g_gsf.gsf_output_close(child.get()) && ok;
        if (!ok) {
            SetError(error, QStringLiteral("The stream \"%1\" could not be written.").arg(stream.name));
            return false;
        }
    }
    for (const CompoundStorage& sub : storage.storages) {
        GsfRef<GsfOutput> child(g_gsf.gsf_outfile_new_child(outfile, sub.name.toUtf8().constData(), TRUE));
        if (!child) {
            SetError(error, QStringLiteral("The storage \"%1\" could not be written.").arg(sub.name));
            return false;
        }
        bool ok = WriteStorage(As<GsfOutfile>(child.get()), sub, error);
        ok = g_gsf.gsf_output_close(child.get()) && ok;
        if (!ok) {
            if (error && error->isEmpty())
                SetError(error, QStringLiteral("The storage \"%1\" could not be written.").arg(sub.name));
            return false;
        }
    }
    return true;
}

class StorageReader {
public:
    StorageReader(qint64 fileSize, QString* error) : m_fileSize(fileSize), m_error(error) {}

    bool Read(GsfInfile* infile, CompoundStorage& storage, int depth)
    {
        if (depth > MAX_DEPTH)
            return Fail(QStringLiteral("Its storages are nested too deeply."));
        // A root without a class id leaves the id null, as it was written.
        g_gsf.gsf_infile_msole_get_class_id(As<GsfInfileMSOle>(infile), storage.classId.bytes.data());
        const int count = g_gsf.gsf_infile_num_children(infile);
        for (int i = 0; i < count; ++i) {
            if (++m_entries > MAX_ENTRIES)
                return Fail(QStringLiteral("It holds too many entries."));
            const char* rawName = g_gsf.gsf_infile_name_by_index(infile, i);
            GsfRef<GsfInput> child(g_gsf.gsf_infile_child_by_index(infile, i));
            const QString name = QString::fromUtf8(rawName ? rawName : "");
            if (!child || !rawName)
                return Fail(QStringLiteral("The entry \"%1\" cannot be read.").arg(name));
            const bool isStorage = g_gsf.g_type_check_instance_is_a(As<GTypeInstance>(child.get()),
                                                                    g_gsf.gsf_infile_get_type());
            if (isStorage && g_gsf.gsf_infile_num_children(As<GsfInfile>(child.get())) >= 0) {
                CompoundStorage& sub = storage.storages.emplace_back();
                sub.name = name;
                if (!Read(As<GsfInfile>(child.get()), sub, depth + 1))
                    return false;
            } else if (!ReadStream(child.get(), name, storage)) {
                return false;
            }
        }
        return true;
    }

    bool Fail(const QString& text)
    {
        SetError(m_error, text);
        return false;
    }

private:
    bool ReadStream(GsfInput* input, const QString& name, CompoundStorage& storage)
    {
        const gsf_off_t size = g_gsf.gsf_input_size(input);
        // No stream of a sound file is larger than the file that holds it.
        if (size < 0 || size > m_fileSize)
            return Fail(QStringLiteral("The stream \"%1\" has an impossible size.").arg(name));
        CompoundStream& stream = storage.streams.emplace_back();
        stream.name = name;
        stream.bytes.resize(static_cast<qsizetype>(size));
        if (size > 0 &&
            !g_gsf.gsf_input_read(input, static_cast<size_t>(size), reinterpret_cast<guint8*>(stream.bytes.data())))
            return Fail(QStringLiteral("The stream \"%1\" is cut short.").arg(name));
        return true;
    }

    qint64 m_fileSize;
    QString* m_error;
    int m_entries = 0;
};

// Where each stored byte of a class id stands in its text: the first three fields are
// stored little-endian, the rest in text order.
constexpr int CLASS_ID_TEXT_ORDER[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

bool ClassId::FromString(const QString& text)
{
    QString t = text;
    if (t.startsWith(QLatin1Char('{')) && t.endsWith(QLatin1Char('}')))
        t = t.mid(1, t.size() - 2);
    // 8-4-4-4-12 hexadecimal digits.
    if (t.size() != 36 || t[8] != QLatin1Char('-') || t[13] != QLatin1Char('-') || t[18] != QLatin1Char('-') ||
        t[23] != QLatin1Char('-'))
        return false;
    t.remove(QLatin1Char('-'));
    if (t.size() != 32)
        return false;
    std::array<uint8_t, 16> text16{};
    for (int i = 0; i < 16; ++i) {
        const int hi = HexValue(t[2 * i]);
        const int lo = HexValue(t[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        text16[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    for (int i = 0; i < 16; ++i)
        bytes[i] = text16[CLASS_ID_TEXT_ORDER[i]];
    return true;
}

QString ClassId::ToString() const
{
    QString out = QStringLiteral("{");
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += QLatin1Char('-');
        out += QStringLiteral("%1").arg(bytes[CLASS_ID_TEXT_ORDER[i]], 2, 16, QLatin1Char('0')).toUpper();
    }
    return out + QLatin1Char('}');
}

bool ClassId::IsNull() const
{
    for (uint8_t b : bytes) {
        if (b)
            return false;
    }
    return true;
}

const QByteArray* CompoundStorage::FindStream(const QString& streamName) const
{
    for (const CompoundStream& stream : streams) {
        if (stream.name.compare(streamName, Qt::CaseInsensitive) == 0)
            return &stream.bytes;
    }
    return nullptr;
}

const CompoundStorage* CompoundStorage::FindStorage(const QString& storageName) const
{
    for (const CompoundStorage& storage : storages) {
        if (storage.name.compare(storageName, Qt::CaseInsensitive) == 0)
            return &storage;
    }
    return nullptr;
}

void CompoundStorage::SetStream(const QString& streamName, const QByteArray& data)
{
    for (CompoundStream& stream : streams) {
        if (stream.name.compare(streamName, Qt::CaseInsensitive) == 0) {
            stream.bytes = data;
            return;
        }
    }
    streams.push_back({streamName, data});
}

CompoundStorage& CompoundStorage::AddStorage(const QString& storageName, const ClassId& id)
{
    CompoundStorage& child = storages.emplace_back();
    child.name = storageName;
    child.classId = id;
    return child;
}

bool CCompoundFile::HasSignature(const QByteArray& data)
{
    return data.size() >= qsizetype(sizeof SIGNATURE) && memcmp(data.constData(), SIGNATURE, sizeof SIGNATURE) == 0;
}

namespace {

// Writes the tree as a compound file into sink (which stays open).
bool WriteCompound(GsfOutput* sink, const CompoundStorage& root, QString* error)
{
    GsfRef<GsfOutfile> ole(sink ? g_gsf.gsf_outfile_msole_new(sink) : nullptr);
    if (!ole) {
        SetError(error, QStringLiteral("The compound file could not be started."));
        return false;
    }
    bool ok = WriteStorage(ole.get(), root, error);
    // Closing the root writes the directory and the allocation tables.
    ok = g_gsf.gsf_output_close(As<GsfOutput>(ole.get())) && ok;
    if (!ok) {
        if (error && error->isEmpty())
            SetError(error, QStringLiteral("The compound file could not be written."));
        return false;
    }
    return true;
}

// What every write begins with: the tree checked and the library opened, the error
// cleared before.
bool StartWriting(const CompoundStorage& root, QString* error)
{
    if (error)
        error->clear();
    return CheckStorage(root, error) && InitGsf(error);
}

} // namespace

bool CCompoundFile::ToBytes(const CompoundStorage& root, QByteArray& out, QString* error)
{
    out.clear();
    if (!StartWriting(root, error))
        return false;
    GsfRef<GsfOutput> sink(g_gsf.gsf_output_memory_new());
    if (!WriteCompound(sink.get(), root, error))
        return false;
    const gsf_off_t size = g_gsf.gsf_output_size(sink.get());
    const guint8* bytes = g_gsf.gsf_output_memory_get_bytes(As<GsfOutputMemory>(sink.get()));
    if (size <= 0 || !bytes) {
        SetError(error, QStringLiteral("The compound file could not be written."));
        return false;
    }
    out = QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    return true;
}

bool CCompoundFile::Write(const QString& path, const CompoundStorage& root, QString* error, ExistingFile existing,
                          QString* savedPath)
{
    if (!StartWriting(root, error))
        return false;
    // The compound file goes straight into the temporary file, its streams in the blocks
    // they are held in, rather than being built in memory first.
    return SaveFileAtomically(
        path,
        [&](int fd, QString* why) {
            const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            FILE* file = own >= 0 ? ::fdopen(own, "wb") : nullptr;
            if (!file) {
                if (own >= 0)
                    ::close(own);
                return false;
            }
            GsfRef<GsfOutput> sink(g_gsf.gsf_output_stdio_new_FILE(QFile::encodeName(path).constData(), file, TRUE));
            // Closing the compound file closes the sink too, which flushes the stream
            // and leaves it open.
            const bool ok = WriteCompound(sink.get(), root, why);
            // A failed write of the file is told by the system's reason, as when the whole
            // image was written at once.
            const GError* sinkError = sink ? g_gsf.gsf_output_error(sink.get()) : nullptr;
            int code = sinkError && sinkError->code > 0 ? sinkError->code : 0;
            if (std::fflush(file) != 0 || std::ferror(file))
                code = code ? code : (errno ? errno : EIO);
            if (std::fclose(file) != 0)
                code = code ? code : errno;
            if (code != 0 || (!ok && sinkError)) {
                why->clear();
                errno = code ? code : EIO;
                return false;
            }
            return ok;
        },
        existing, savedPath, error);
}

namespace {

// Reads the compound file behind input (of fileSize bytes, signature checked) into root.
CCompoundFile::ReadStatus ReadCompound(GsfInput* input, qint64 fileSize, CompoundStorage& root, QString* error)
{
    GError* err = nullptr;
    GsfRef<GsfInfile> ole(input ? g_gsf.gsf_infile_msole_new(input, &err) : nullptr);
    const QString why = TakeGError(err);
    if (!ole) {
        SetError(error, why.isEmpty() ? QStringLiteral("The compound file is damaged.")
                                      : QStringLiteral("The compound file is damaged: %1").arg(why));
        return CCompoundFile::ReadStatus::Damaged;
    }
    StorageReader reader(fileSize, error);
    if (!reader.Read(ole.get(), root, 0)) {
        root = CompoundStorage();
        if (error)
            *error = QStringLiteral("The compound file is damaged: %1").arg(*error);
        return CCompoundFile::ReadStatus::Damaged;
    }
    return CCompoundFile::ReadStatus::Ok;
}

} // namespace

CCompoundFile::ReadStatus CCompoundFile::FromBytes(const QByteArray& data, CompoundStorage& root, QString* error)
{
    root = CompoundStorage();
    if (!HasSignature(data)) {
        SetError(error, QStringLiteral("The file is not a compound file."));
        return ReadStatus::NotCompound;
    }
    if (!InitGsf(error))
        return ReadStatus::CannotOpen;
    GsfRef<GsfInput> input(
        g_gsf.gsf_input_memory_new(reinterpret_cast<const guint8*>(data.constData()), data.size(), FALSE));
    return ReadCompound(input.get(), data.size(), root, error);
}

CCompoundFile::ReadStatus CCompoundFile::Read(const QString& path, CompoundStorage& root, QByteArray* fileBytes,
                                              QString* error)
{
    root = CompoundStorage();
    if (fileBytes)
        fileBytes->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        SetError(error, file.errorString());
        return ReadStatus::CannotOpen;
    }
    QByteArray head(qsizetype(sizeof SIGNATURE), Qt::Uninitialized);
    const qint64 got = file.read(head.data(), head.size());
    if (got < 0 || file.error() != QFileDevice::NoError) {
        SetError(error, file.errorString());
        return ReadStatus::CannotOpen;
    }
    head.resize(qsizetype(got));
    if (!HasSignature(head)) {
        // Not a compound file: its bytes go to the caller whole.
        QByteArray data = head + file.readAll();
        if (file.error() != QFileDevice::NoError) {
            SetError(error, file.errorString());
            return ReadStatus::CannotOpen;
        }
        SetError(error, QStringLiteral("The file is not a compound file."));
        if (fileBytes)
            *fileBytes = std::move(data);
        return ReadStatus::NotCompound;
    }
    // A compound file is read from the file itself, each stream straight into its own
    // bytes, rather than through a copy of the whole file in memory.
    if (!InitGsf(error))
        return ReadStatus::CannotOpen;
    // A descriptor of its own, at the start of the file (the input counts from there).
    const int own = ::dup(file.handle());
    FILE* stream = own >= 0 && ::lseek(own, 0, SEEK_SET) == 0 ? ::fdopen(own, "rb") : nullptr;
    if (!stream) {
        if (own >= 0)
            ::close(own);
        SetError(error, QString::fromLocal8Bit(std::strerror(errno)));
        return ReadStatus::CannotOpen;
    }
    // The input owns the stream from here and closes it.
    GsfRef<GsfInput> input(g_gsf.gsf_input_stdio_new_FILE(QFile::encodeName(path).constData(), stream, FALSE));
    if (!input) {
        std::fclose(stream);
        SetError(error, QStringLiteral("The file cannot be read."));
        return ReadStatus::CannotOpen;
    }
    return ReadCompound(input.get(), file.size(), root, error);
}

} // namespace platform
