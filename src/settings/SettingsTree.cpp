// Typed access to the settings tree, its text forms, and loading and saving it as the
// settings file or as a copy.
#include "settings/SettingsTree.h"

#include "platform/AtomicFile.h"
#include "platform/NumberFormat.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/TextFile.h"
#include "settings/SettingsIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <boost/format.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <limits>

namespace {

constexpr unsigned IDS_SETTINGS_FILE_MISSING = 62100;
constexpr unsigned IDS_SETTINGS_FILE_UNREADABLE = 62101;
constexpr unsigned IDS_SETTINGS_FILE_REJECTED = 62102;
constexpr unsigned IDS_SETTINGS_FILE_NO_SECTIONS = 62103;
constexpr unsigned IDS_SETTINGS_RUNNING_ON_DEFAULTS = 62104;
constexpr unsigned IDS_SETTINGS_WRITE_FAILED = 62105;
constexpr unsigned IDS_SETTINGS_NOT_IMPORTED = 62106;

// The first name not yet taken of "<path>.bad", "<path>.bad.1", ...; empty when all are.
QString FreeRejectedFileName(const QString& path)
{
    const QString base = path + QStringLiteral(".bad");
    for (int n = 0; n < CSettingsTree::MAX_KEPT_REJECTED_FILES; ++n) {
        const QString name = n == 0 ? base : base + QStringLiteral(".%1").arg(n);
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
    return QString();
}

// The text between leading and trailing ASCII white space, when it is all ASCII.
std::optional<std::string> NumberText(const std::wstring& text)
{
    auto isSpace = [](wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    std::string out;
    out.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) {
        if (static_cast<unsigned long>(text[i]) > 127)
            return std::nullopt;
        out.push_back(static_cast<char>(text[i]));
    }
    return out;
}

// An optional sign (when allowed) and decimal digits, nothing else, within [min, max].
bool ParseWhole(const std::string& t, bool allowSign, long long min, long long max, long long& value)
{
    if (!allowSign && !t.empty() && (t[0] == '+' || t[0] == '-'))
        return false;
    long long v = 0;
    if (!platform::ParseIntegerStrict(t, v) || v < min || v > max)
        return false;
    value = v;
    return true;
}

// A decimal or exponent form: [sign] digits [. digits] [e [sign] digits], at least one
// mantissa digit. No "inf", "nan" or hexadecimal forms.
template <typename Real>
bool ParseReal(const std::string& t, Real& value)
{
    const size_t n = platform::DecimalNumberLength(t);
    if (n == 0 || n != t.size())
        return false;
    // from_chars takes no "+".
    const size_t start = t[0] == '+' ? 1 : 0;
    Real v{};
    const auto [ptr, ec] = std::from_chars(t.data() + start, t.data() + n, v, std::chars_format::general);
    if (ec != std::errc() || ptr != t.data() + n)
        return false;
    value = v;
    return true;
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

QString FilePathForMessage(const QString& path) { return QDir::toNativeSeparators(path); }

enum class ReadOutcome { Ok, Unchanged, Missing, Failed };

// Whether the file at path can be read and holds exactly bytes.
bool FileHolds(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != bytes.size())
        return false;
    const QByteArray held = file.readAll();
    return file.error() == QFileDevice::NoError && held == bytes;
}

// Reads and parses a settings file; on failure error says why. With parsed given, a file
// that holds those bytes is not parsed again (Unchanged, tree left as it is); bytesRead
// receives what the file held.
ReadOutcome ReadSettingsFile(const QString& path, boost::property_tree::wptree& tree, SettingsFileError& error,
                             const std::optional<QByteArray>& parsed = std::nullopt, QByteArray* bytesRead = nullptr)
{
    error = SettingsFileError();
    error.path = path;
    QFile file(path);
    if (!QFileInfo::exists(path)) {
        error.kind = SettingsFileError::Kind::Missing;
        return ReadOutcome::Missing;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error.kind = SettingsFileError::Kind::Unreadable;
        error.reason = file.errorString();
        return ReadOutcome::Failed;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error.kind = SettingsFileError::Kind::Unreadable;
        error.reason = file.errorString();
        return ReadOutcome::Failed;
    }
    if (bytesRead)
        *bytesRead = bytes;
    if (parsed && *parsed == bytes) {
        error = SettingsFileError();
        return ReadOutcome::Unchanged;
    }
    int line = 0;
    QString reason;
    if (!CSettingsIniFile::Read(bytes, tree, line, reason)) {
        error.kind = SettingsFileError::Kind::Rejected;
        error.line = line;
        error.reason = reason;
        return ReadOutcome::Failed;
    }
    error = SettingsFileError();
    return ReadOutcome::Ok;
}

CSettingsTree g_fallbackTree;
std::atomic<CSettingsTree*> g_settingsTree{nullptr};

} // namespace

// ---- Errors -----------------------------------------------------------------------

QString SettingsFileError::Message() const
{
    const QString file = FilePathForMessage(path);
    switch (kind) {
    case Kind::None:
        return QString();
    case Kind::Missing:
        return platform::LoadStringResource(IDS_SETTINGS_FILE_MISSING).arg(file);
    case Kind::Unreadable:
        return platform::LoadStringResource(IDS_SETTINGS_FILE_UNREADABLE).arg(file, reason);
    case Kind::Rejected:
        return platform::LoadStringResource(IDS_SETTINGS_FILE_REJECTED).arg(file).arg(line).arg(reason);
    case Kind::NoExpectedSections:
        return platform::LoadStringResource(IDS_SETTINGS_FILE_NO_SECTIONS).arg(file);
    }
    return QString();
}

// ---- Paths and the process's tree ---------------------------------------------------

QString GetSettingsFolder() { return platform::GetSettingsFolderPath(); }

QString GetSettingsFilePath()
{
    return GetSettingsFolder() + QLatin1Char('/') + QLatin1String(SETTINGS_INI_FILE_NAME);
}

CSettingsTree& GetSettingsTree()
{
    CSettingsTree* tree = g_settingsTree.load();
    return tree ? *tree : g_fallbackTree;
}

void SetSettingsTree(CSettingsTree* tree) { g_settingsTree.store(tree); }

// ---- Raw text under section.key ------------------------------------------------------

namespace {

using TreePath = boost::property_tree::wptree::path_type;

// The tree path "section.key"; none for a section id outside the table.
std::optional<TreePath> KeyPath(SettingsSection section, const QString& key)
{
    const wchar_t* name = SettingsSectionName(section);
    if (!name)
        return std::nullopt;
    return TreePath((boost::wformat(L"%1%.%2%") % name % key.toStdWString()).str(), L'.');
}

bool TreeHasSection(const boost::property_tree::wptree& tree, SettingsSection section)
{
    const wchar_t* name = SettingsSectionName(section);
    return name && tree.find(name) != tree.not_found();
}

} // namespace

std::optional<std::wstring> CSettingsTree::Text(SettingsSection section, const QString& key) const
{
    const auto path = KeyPath(section, key);
    if (!path)
        return std::nullopt;
    const auto value = m_tree.get_optional<std::wstring>(*path);
    if (!value)
        return std::nullopt;
    return *value;
}

void CSettingsTree::PutText(SettingsSection section, const QString& key, const std::wstring& text)
{
    const auto path = KeyPath(section, key);
    if (!path)
        return;
    // A key that holds the text already is left as it is, and the tree still holds what
    // the file it was read from holds.
    if (const auto held = m_tree.get_optional<std::wstring>(*path); held && *held == text)
        return;
    m_tree.put(*path, text);
    m_parsedFile.reset();
}

bool CSettingsTree::HasSection(SettingsSection section) const { return TreeHasSection(m_tree, section); }

// ---- Typed reads -------------------------------------------------------------------

namespace {

template <typename Int>
Int ReadWhole(const std::optional<std::wstring>& text, bool allowSign, long long min, long long max, Int fallback)
{
    if (!text)
        return fallback;
    const auto t = NumberText(*text);
    long long v = 0;
    if (!t || !ParseWhole(*t, allowSign, min, max, v))
        return fallback;
    return static_cast<Int>(v);
}

template <typename Real>
Real ReadReal(const std::optional<std::wstring>& text, Real fallback)
{
    if (!text)
        return fallback;
    const auto t = NumberText(*text);
    Real v{};
    if (!t || !ParseReal(*t, v))
        return fallback;
    return v;
}

} // namespace

int CSettingsTree::GetSetting(SettingsSection section, const QString& key, int defaultValue) const
{
    return ReadWhole<int>(Text(section, key), true, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max(), defaultValue);
}

long CSettingsTree::GetSetting(SettingsSection section, const QString& key, long defaultValue) const
{
    return ReadWhole<long>(Text(section, key), true, std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max(), defaultValue);
}

uint32_t CSettingsTree::GetSetting(SettingsSection section, const QString& key, uint32_t defaultValue) const
{
    return ReadWhole<uint32_t>(Text(section, key), false, 0, std::numeric_limits<uint32_t>::max(), defaultValue);
}

unsigned char CSettingsTree::GetSetting(SettingsSection section, const QString& key, unsigned char defaultValue) const
{
    return ReadWhole<unsigned char>(Text(section, key), true, 0, 255, defaultValue);
}

bool CSettingsTree::GetSetting(SettingsSection section, const QString& key, bool defaultValue) const
{
    const auto text = Text(section, key);
    if (!text)
        return defaultValue;
    const auto t = NumberText(*text);
    if (!t)
        return defaultValue;
    if (*t == "1" || *t == "true")
        return true;
    if (*t == "0" || *t == "false")
        return false;
    return defaultValue;
}

float CSettingsTree::GetSetting(SettingsSection section, const QString& key, float defaultValue) const
{
    return ReadReal<float>(Text(section, key), defaultValue);
}

double CSettingsTree::GetSetting(SettingsSection section, const QString& key, double defaultValue) const
{
    return ReadReal<double>(Text(section, key), defaultValue);
}

QString CSettingsTree::GetSetting(SettingsSection section, const QString& key, const QString& defaultValue) const
{
    const auto text = Text(section, key);
    return text ? QString::fromStdWString(*text) : defaultValue;
}

QString CSettingsTree::GetSetting(SettingsSection section, const QString& key, const char16_t* defaultValue) const
{
    return GetSetting(section, key, QString::fromUtf16(defaultValue ? defaultValue : u""));
}

QString CSettingsTree::GetSetting(SettingsSection section, const QString& key, const char* defaultValue) const
{
    return GetSetting(section, key, QString::fromUtf8(defaultValue ? defaultValue : ""));
}

// ---- Typed writes ------------------------------------------------------------------

void CSettingsTree::SetSetting(SettingsSection section, const QString& key, int value)
{
    PutText(section, key, Wide(platform::FormatC("%d", static_cast<int32_t>(value))));
}

void CSettingsTree::SetSetting(SettingsSection section, const QString& key, long value)
{
    // The stored form is 32 bits wide, as on the instrument's original platform.
    PutText(section, key, Wide(platform::FormatC("%d", static_cast<int32_t>(value))));
}

void CSettingsTree::SetSetting(SettingsSection section, const QString& key, uint32_t value)
{
    PutText(section, key, Wide(platform::FormatC("%u", static_cast<unsigned>(value))));
}

void CSettingsTree::SetSetting(SettingsSection section, const QString& key, unsigned char value)
{
    PutText(section, key, Wide(platform::FormatC("%u", static_cast<unsigned>(value))));
}

void CSettingsTree::SetSetting(SettingsSection section, const QString& key, bool value)
{
    PutText(section, key, value ? L"true" : L"false");
}

void CSettingsTree::SetSetting(SettingsSection section, const QString& key, float value)
{
    PutText(section, key, Wide(platform::FormatG(static_cast<double>(value), 9)));
}

void CSettingsTree::SetSetting(SettingsSection section, const QString& key, double value)
{
    PutText(section, key, Wide(platform::FormatG(value, 17)));
}

void CSettingsTree::SetSetting(SettingsSection section, const QString& key, const QString& value)
{
    PutText(section, key, value.toStdWString());
}

void CSettingsTree::SetSetting(SettingsSection section, const QString& key, const char16_t* value)
{
    SetSetting(section, key, QString::fromUtf16(value ? value : u""));
}

void CSettingsTree::SetSetting(SettingsSection section, const QString& key, const char* value)
{
    SetSetting(section, key, QString::fromUtf8(value ? value : ""));
}

// ---- Files ---------------------------------------------------------------------------

bool CSettingsTree::LoadSettings()
{
    // The program's parts re-read the file one after another at start-up: a file that
    // holds what the tree was read from, with the tree unchanged since, is not parsed again.
    boost::property_tree::wptree loaded;
    SettingsFileError error;
    QByteArray bytes;
    const ReadOutcome outcome = ReadSettingsFile(GetSettingsFilePath(), loaded, error, m_parsedFile, &bytes);
    m_parsedFile.reset();
    if (outcome != ReadOutcome::Unchanged)
        m_tree.swap(loaded);
    if (outcome == ReadOutcome::Ok || outcome == ReadOutcome::Unchanged)
        m_parsedFile = std::move(bytes);
    if (outcome == ReadOutcome::Failed) {
        // Run on defaults; keep the broken file until it is moved aside at the next save.
        m_tree.clear();
        const bool same = m_loadError.kind == error.kind && m_loadError.line == error.line &&
                          m_loadError.reason == error.reason && m_loadError.path == error.path;
        if (!same)
            m_loadErrorTaken = false;
        m_loadError = error;
        m_moveAsidePending = true;
        return false;
    }
    m_loadError = SettingsFileError();
    m_loadErrorTaken = false;
    m_moveAsidePending = false;
    return true;
}

QString CSettingsTree::TakeLoadErrorMessage()
{
    if (!m_loadError.IsSet() || m_loadErrorTaken)
        return QString();
    m_loadErrorTaken = true;
    return platform::LoadStringResource(IDS_SETTINGS_RUNNING_ON_DEFAULTS)
        .arg(m_loadError.Message(), FilePathForMessage(FreeRejectedFileName(GetSettingsFilePath())));
}

bool CSettingsTree::MoveRejectedFileAside()
{
    if (!m_moveAsidePending)
        return true;
    const QString path = GetSettingsFilePath();
    if (!QFileInfo::exists(path)) {
        m_moveAsidePending = false;
        return true;
    }
    // A name taken meanwhile is passed over: the rename never replaces a file.
    for (QString aside = FreeRejectedFileName(path); !aside.isEmpty(); aside = FreeRejectedFileName(path)) {
        if (QFile::rename(path, aside)) {
            m_moveAsidePending = false;
            return true;
        }
        if (!QFileInfo::exists(path) || !QFileInfo::exists(aside))
            return false; // the rename itself failed
    }
    return false;
}

bool CSettingsTree::SaveSettings()
{
    // A file the last load could not take is kept aside first; if that fails, nothing
    // is written so that it is not lost.
    if (!MoveRejectedFileAside())
        return false;
    return Save(CSettingsIniFile::Write(m_tree));
}

bool CSettingsTree::SaveSettingsIfChanged()
{
    if (!MoveRejectedFileAside())
        return false;
    // Most of these saves (every start and quit among them) change nothing, and each
    // write syncs the disk twice.
    const QByteArray bytes = CSettingsIniFile::Write(m_tree);
    if (FileHolds(GetSettingsFilePath(), bytes)) {
        // Nothing is written, but what a save killed earlier left beside the file goes.
        platform::RemoveStaleTemporaries(GetSettingsFilePath());
        return true;
    }
    return Save(bytes);
}

bool CSettingsTree::Save(const QByteArray& bytes)
{
    const QString path = GetSettingsFilePath();
    QString reason;
    if (platform::SaveFileAtomically(path, bytes, &reason)) {
        m_saveFailureTold = false;
        return true;
    }
    // Told once: the many writers of the settings would otherwise repeat it at every save.
    if (m_saveFailureReporter && !m_saveFailureTold.exchange(true))
        m_saveFailureReporter(
            platform::LoadStringResource(IDS_SETTINGS_WRITE_FAILED).arg(FilePathForMessage(path), reason));
    return false;
}

bool CSettingsTree::ExportSettings(const QString& path, QString* error) const
{
    QString reason;
    if (platform::SaveFileAtomically(path, CSettingsIniFile::Write(m_tree), &reason))
        return true;
    if (error)
        *error = platform::LoadStringResource(IDS_SETTINGS_WRITE_FAILED).arg(FilePathForMessage(path), reason);
    return false;
}

bool CSettingsTree::ImportSettings(const QString& path, QString* error,
                                   std::initializer_list<SettingsSection> requireAnyOf)
{
    boost::property_tree::wptree imported;
    SettingsFileError failure;
    if (ReadSettingsFile(path, imported, failure) == ReadOutcome::Ok && requireAnyOf.size() > 0 &&
        std::none_of(requireAnyOf.begin(), requireAnyOf.end(),
                     [&imported](SettingsSection section) { return TreeHasSection(imported, section); })) {
        failure.kind = SettingsFileError::Kind::NoExpectedSections;
        failure.path = path;
    }
    if (failure.IsSet()) {
        if (error)
            *error = failure.Message() + QLatin1Char('\n') + platform::LoadStringResource(IDS_SETTINGS_NOT_IMPORTED);
        return false;
    }
    m_tree.swap(imported);
    m_parsedFile.reset();
    return true;
}
