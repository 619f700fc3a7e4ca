// The element table and its ".tbl" file: 8-bit text, CR LF line ends, a header line and
// one line of 13 tab-separated fields per record, "-" for an empty field.
#include "acquisition/ElementTable.h"

#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "platform/TextFile.h"
#include "platform/UiBridge.h"
#include "settings/SettingsTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace {

// String resource numbers passed to platform::LoadStringResource. The two message texts have "%1"
// replaced in Load. The third is the default file name used when the settings hold none.
constexpr unsigned IDS_ELEMENT_TABLE_OPEN_FAILED = 113;
constexpr unsigned IDS_ELEMENT_TABLE_FOLDER_MISSING = 62801;
constexpr unsigned IDS_DEFAULT_ELEMENT_TABLE = 131;
// The key under SECTION_AES_ELEMENT_TABLE that GetFileNameSetting reads and SetFileNameSetting
// writes.
const QString kFileNameKey = QStringLiteral("aes_element_table_file_name");

// The two search cursors, shared by every table of the process.
std::atomic<size_t> g_rangeCursor{0};
// Each cursor holds the index just after the last hit. A search with first set starts it at 0. A
// miss parks it at the record count, so further calls return nullptr until the next reset.
std::atomic<size_t> g_baseCursor{0};

// A record's fields in the file's order: name, the eleven numbers, comment.
QString ElementRecord::* const kFields[ElementRecord::FIELD_COUNT] = {
    &ElementRecord::name,         &ElementRecord::peak,         &ElementRecord::diffPeak,
    &ElementRecord::lowerEnergy,  &ElementRecord::upperEnergy,  &ElementRecord::backgroundE1,
    &ElementRecord::backgroundE2, &ElementRecord::evPerStep,    &ElementRecord::sweeps,
    &ElementRecord::sens3,        &ElementRecord::sens5,        &ElementRecord::sens10,
    &ElementRecord::comment,
};

// CR and LF end a field as a tab does, so a line end still in the text cannot become part of the
// last field.
bool IsSeparator(QChar c) { return c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

} // namespace

// ---- ElementRecord ----------------------------------------------------------------------------

QString& ElementRecord::Field(int index) { return this->*kFields[index]; }
// The index must lie in 0..FIELD_COUNT-1. It picks a member through kFields without a range check.
const QString& ElementRecord::Field(int index) const { return this->*kFields[index]; }

// Field 0 is the name (12) and field 12 the comment (32); the eleven numbers in between are 12
// wide.
int ElementRecord::FieldWidth(int index)
{
    if (index == 0)
        return NAME_WIDTH;
    if (index == FIELD_COUNT - 1)
        return COMMENT_WIDTH;
    return NUMBER_WIDTH;
}

// left() keeps the first width characters. For example, a 40-character comment is stored as its
// first 32.
void ElementRecord::SetField(int index, const QString& text) { Field(index) = text.left(FieldWidth(index)); }

float ElementRecord::ToNumber(const QString& text)
{
    bool ok = false;
    // Leading and trailing blanks are removed before parsing, so " 1.5 " gives 1.5. The text "abc"
    // or an empty field fails the parse and gives 0.
    const float value = text.trimmed().toFloat(&ok);
    return ok ? value : 0.0f;
}

// ---- Settings and folder ----------------------------------------------------------------------

QString CElementTable::GetFileNameSetting()
{
    // The settings file is re-read and the tree is shared: on the UI thread only.
    QString name;
    // The lambda fills name by reference, and name is returned right after the call.
    platform::RunOnUiThread([&name] {
        CSettingsTree& tree = GetSettingsTree();
        // The settings are reloaded before the read, so the name comes from the file as it is now.
        tree.LoadSettings();
        name = tree.GetSetting(SECTION_AES_ELEMENT_TABLE, kFileNameKey,
                               platform::LoadStringResource(IDS_DEFAULT_ELEMENT_TABLE));
    });
    return name;
}

void CElementTable::SetFileNameSetting(const QString& name)
{
    platform::RunOnUiThread([&name] {
        CSettingsTree& tree = GetSettingsTree();
        tree.SetSetting(SECTION_AES_ELEMENT_TABLE, kFileNameKey, name);
        // Saved at once, so the reload at the start of GetFileNameSetting finds the new name in
        // the file.
        tree.SaveSettings();
    });
}

bool CElementTable::IsBareFileName(const QString& name)
{
    // "." and ".." would name the folder or its parent once appended to it.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Both slash kinds are refused on every platform, as is an embedded NUL. For example,
    // "elem_aes.tbl" passes and "../x.tbl" fails.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

void CElementTable::GetFolderPath(QString& path)
{
    // The trailing '/' lets Load append a bare name directly, as in folder + "elem_aes.tbl".
    path = GetSettingsFolder() + QLatin1Char('/') + QLatin1String(FOLDER_NAME) + QLatin1Char('/');
}

// ---- Construction, load and save --------------------------------------------------------------

CElementTable::CElementTable() { Load(GetFileNameSetting()); }

CElementTable::~CElementTable() = default;

bool CElementTable::Load(const QString& name)
{
    m_bLoaded = false;
    // Cleared first, so any failure below leaves Save refusing to write. The records are only
    // replaced once the file has been read.
    m_strPath.clear();
    QString folder;
    GetFolderPath(folder);
    // Only a bare name inside the folder is taken; the folder itself is not created.
    if (IsBareFileName(name) && QDir(folder).exists()) {
        const QString path = folder + name;
        QFile file(path);
        // Created when missing, never truncated.
        if (file.open(QIODevice::ReadWrite)) {
            const QByteArray bytes = file.readAll();
            // A read error keeps the previous records and fails the load.
            if (file.error() == QFileDevice::NoError) {
                // ReadRecords always succeeds, so any readable file loads. An empty or newly
                // created file loads with no records.
                m_bLoaded = ReadRecords(bytes);
                if (m_bLoaded)
                    m_strPath = path;
            }
        }
    }
    // The setting and the current name change only here. After a failure the setting still names
    // the previous file.
    if (m_bLoaded) {
        SetFileNameSetting(name);
        m_strFileName = name;
        return true;
    }
    // Without the folder itself, the disk is not what the user has to look at: the box
    // names the missing folder first.
    QString text = platform::LoadStringResource(IDS_ELEMENT_TABLE_OPEN_FAILED);
    text.replace(QStringLiteral("%1"), name);
    // When the folder is missing, the text becomes the folder message, a line break, then the
    // open-failed message. A bad name inside an existing folder shows only the second message.
    if (!QFileInfo(folder).isDir()) {
        QString missing = platform::LoadStringResource(IDS_ELEMENT_TABLE_FOLDER_MISSING);
        missing.replace(QStringLiteral("%1"), QDir::toNativeSeparators(QDir::cleanPath(folder)));
        text = missing + QLatin1Char('\n') + text;
    }
    // The box is shown on every failure, also for the load done by the constructor.
    platform::AppMessageBox(nullptr, text, platform::MB_OK | platform::MB_ICONINFORMATION);
    return false;
}

// On success, the default name also becomes the setting.
bool CElementTable::LoadDefaultTable() { return Load(QString::fromLatin1(DEFAULT_FILE_NAME)); }

bool CElementTable::ReadRecords(const QByteArray& bytes)
{
    // The records are cleared first, so the file's records replace the present ones rather than
    // add to them.
    m_records.clear();
    platform::CTextFile file;
    file.SetContents(bytes);
    QString line;
    for (;;) {
        const platform::CTextFile::ReadResult result = file.ReadLine(line, MAX_LINE_LENGTH);
        if (result == platform::CTextFile::ReadResult::EndOfFile)
            break;
        // Only the overlong line is dropped; reading goes on with the next one.
        if (result == platform::CTextFile::ReadResult::LineTooLong)
            continue;
        auto record = std::make_unique<ElementRecord>();
        // The header line fails ParseLine because its first field holds '#'. Blank and short lines
        // fail too, all without notice.
        if (ParseLine(line, *record))
            m_records.push_back(std::move(record));
    }
    return true;
}

bool CElementTable::Save()
{
    // After a failed Load the path is empty, so nothing is written over a file that was never
    // read.
    if (!m_bLoaded || m_strPath.isEmpty())
        return false;
    platform::CTextFile file;
    // The header goes first. Reading the file back drops it through the '#' test in ParseLine.
    file.WriteLine(QString::fromLatin1(HEADER_LINE));
    for (const auto& record : m_records)
        file.WriteLine(FormatLine(*record));
    return file.SaveTo(m_strPath);
}

// ---- Lines ------------------------------------------------------------------------------------

QString CElementTable::FormatLine(const ElementRecord& record)
{
    QString line;
    for (int i = 0; i < ElementRecord::FIELD_COUNT; ++i) {
        if (i > 0)
            line += QLatin1Char('\t');
        // Cut again here because the public members can be set without SetField.
        const QString field = record.Field(i).left(ElementRecord::FieldWidth(i));
        // An empty field is written as "-", so it still counts as a field when read back. For
        // example, an empty comment makes the line end in "\t-".
        line += field.isEmpty() ? QStringLiteral("-") : field;
    }
    return line;
}

bool CElementTable::ParseLine(const QString& line, ElementRecord& record)
{
    // Runs of separators count as one, so an empty field has to be written "-".
    QStringList fields;
    // start is -1 while outside a field. The loop runs one past the end so that the last field is
    // closed.
    qsizetype start = -1;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        const bool separator = i == line.size() || IsSeparator(line.at(i));
        if (separator && start >= 0) {
            // For example, "Cu\t\t920" yields the two fields "Cu" and "920".
            fields << line.mid(start, i - start);
            start = -1;
        } else if (!separator && start < 0) {
            start = i;
        }
    }
    // Fields beyond the thirteenth are ignored. A '#' anywhere in the first field rejects the
    // line, not only a leading one.
    if (fields.size() < ElementRecord::FIELD_COUNT || fields.front().contains(QLatin1Char('#')))
        return false;
    for (int i = 0; i < ElementRecord::FIELD_COUNT; ++i)
        record.SetField(i, fields.at(i) == QLatin1String("-") ? QString() : fields.at(i));
    return true;
}

// ---- Searches ---------------------------------------------------------------------------------

ElementRecord* CElementTable::FindByName(const QString& name) const
{
    // Exact, case-sensitive comparison; the first match wins.
    for (const auto& record : m_records) {
        if (record->name == name)
            return record.get();
    }
    return nullptr;
}

ElementRecord* CElementTable::FindByBaseName(bool first, const QString& name)
{
    if (first)
        g_baseCursor = 0;
    const QString base = IElementLines::BaseName(name);
    // Suppose records 0 and 2 share the base of name. Then first=true returns record 0 (cursor 1),
    // the next call returns record 2 (cursor 3), and a third returns nullptr.
    for (size_t i = g_baseCursor; i < m_records.size(); ++i) {
        if (IElementLines::BaseName(m_records[i]->name) == base) {
            g_baseCursor = i + 1;
            return m_records[i].get();
        }
    }
    g_baseCursor = m_records.size();
    return nullptr;
}

ElementRecord* CElementTable::FindInRange(bool first, float low, float high)
{
    if (first)
        g_rangeCursor = 0;
    for (size_t i = g_rangeCursor; i < m_records.size(); ++i) {
        // An empty or unparsable DiffPeak counts as 0. Such a record therefore matches any range
        // that includes 0.
        const float diffPeak = ElementRecord::ToNumber(m_records[i]->diffPeak);
        // Both bounds are inclusive. For example, low 900 and high 950 match DiffPeak "920". With
        // both bounds 0, every record matches.
        if ((low == 0.0f && high == 0.0f) || (low <= diffPeak && diffPeak <= high)) {
            g_rangeCursor = i + 1;
            return m_records[i].get();
        }
    }
    g_rangeCursor = m_records.size();
    return nullptr;
}

ElementRecord* CElementTable::FindOrAdd(const QString& name, bool* existed)
{
    ElementRecord* record = FindByName(name);
    // existed is optional and is set only when a pointer is given.
    if (existed)
        *existed = record != nullptr;
    if (record)
        return record;
    auto added = std::make_unique<ElementRecord>();
    // The name is cut to 12 characters like any name; every other field stays empty.
    added->SetField(0, name);
    m_records.push_back(std::move(added));
    // Records live in unique_ptrs, so this pointer survives later push_backs. It stays valid until
    // Remove or ReadRecords destroys the record.
    return m_records.back().get();
}

bool CElementTable::Remove(const QString& name)
{
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if ((*it)->name == name) {
            // erase destroys the record, so pointers from earlier finds to it no longer hold.
            m_records.erase(it);
            return true;
        }
    }
    return false;
}

// ---- The element lines of the table -----------------------------------------------------------

namespace {

class ElementTableLines final : public IElementLines {
public:
    ElementTableLines()
    {
        // A table of its own loads the file named in the settings, including the UI-thread
        // settings reads and the failure box. The lines are copied and the table is then
        // destroyed, so later edits of the file are not seen.
        const CElementTable table;
        m_loaded = table.IsLoaded();
        for (const auto& record : table.Records()) {
            ElementLine line;
            line.name = record->name;
            // Only these five numbers are converted; unparsable texts become 0.
            line.peak = ElementRecord::ToNumber(record->peak);
            line.diffPeak = ElementRecord::ToNumber(record->diffPeak);
            line.lowerEnergy = ElementRecord::ToNumber(record->lowerEnergy);
            line.upperEnergy = ElementRecord::ToNumber(record->upperEnergy);
            line.sens3 = ElementRecord::ToNumber(record->sens3);
            m_lines.push_back(line);
        }
    }
    // A failed load also leaves no lines; IsLoaded tells that case from a loaded empty file.
    bool IsEmpty() const override { return m_lines.empty(); }
    bool IsLoaded() const override { return m_loaded; }
    const ElementLine* FindByName(const QString& name) const override
    {
        for (const ElementLine& line : m_lines) {
            // The pointer stays valid for the object's life, since m_lines is only filled in the
            // constructor.
            if (line.name == name)
                return &line;
        }
        return nullptr;
    }
    std::vector<ElementLine> FindByBaseName(const QString& name) const override
    {
        // Copies of every matching line, in file order.
        const QString base = BaseName(name);
        std::vector<ElementLine> found;
        for (const ElementLine& line : m_lines) {
            if (BaseName(line.name) == base)
                found.push_back(line);
        }
        return found;
    }

private:
    bool m_loaded = false;
    std::vector<ElementLine> m_lines;
};

} // namespace

// Each call rereads the settings and the file into a new snapshot.
std::unique_ptr<IElementLines> OpenElementTableLines() { return std::make_unique<ElementTableLines>(); }
