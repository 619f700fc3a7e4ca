// The save-file options, their settings and the save-file name.
#include "automation/AutomationSaveFileOptions.h"

#include "platform/NumberFormat.h"
#include "settings/SettingsTree.h"

#include <clocale>
#include <locale.h>
#include <time.h>

namespace {

// Indexed by component type; type 6, for example, gives the key
// "automation_save_file_include_sample_index" through SaveFileIncludeKey.
const char* const kIncludeKeySuffix[SAVE_FILE_COMPONENT_COUNT] = {
    "base_file_name", "index",          "comment",      "customer_id", "customer_name", "sample_id",
    "sample_index",   "sample_comment", "sample_angle", "date",        "time",
};

const QString kCustomerIdKey = QStringLiteral("automation_save_file_customer_id");
const QString kCustomerNameKey = QStringLiteral("automation_save_file_customer_name");
const QString kSampleIdKey = QStringLiteral("automation_save_file_sample_id");

// The longest name whose file (with ".qln") fits a file-system name of 255 bytes.
constexpr qsizetype kMaximumFileNameBytes = 255;
// The bytes of ".qln", added to the name's UTF-8 size when checking the limit.
constexpr qsizetype kExtensionBytes = 4;

QString CutToFileNameLength(const QString& name)
{
    QString cut = name;
    // The name is re-encoded on each pass and one character comes off the end, so a 300-character
    // ASCII name ends at 251 characters; a name that already fits, including an empty one, is
    // returned unchanged.
    while (cut.toUtf8().size() + kExtensionBytes > kMaximumFileNameBytes) {
        qsizetype end = cut.size() - 1;
        // A surrogate pair goes as one character.
        if (end > 0 && cut.at(end).isLowSurrogate() && cut.at(end - 1).isHighSurrogate())
            --end;
        cut.truncate(end);
    }
    return cut;
}

} // namespace

CAutomationSaveFileOptions::CAutomationSaveFileOptions()
{
    // The order of m_components is the order in which parts appear in the name; by default only
    // the base file name and acquisition index, which are added last, are included.
    for (int type : {SAVE_FILE_COMPONENT_DATE, SAVE_FILE_COMPONENT_TIME, SAVE_FILE_COMPONENT_CUSTOMER_ID,
                     SAVE_FILE_COMPONENT_CUSTOMER_NAME, SAVE_FILE_COMPONENT_SAMPLE_ID, SAVE_FILE_COMPONENT_SAMPLE_INDEX,
                     SAVE_FILE_COMPONENT_SAMPLE_COMMENT, SAVE_FILE_COMPONENT_SAMPLE_ANGLE, SAVE_FILE_COMPONENT_COMMENT})
        m_components.emplace_back(type, false);
    m_components.emplace_back(SAVE_FILE_COMPONENT_BASE_FILE_NAME, true);
    m_components.emplace_back(SAVE_FILE_COMPONENT_ACQUISITION_INDEX, true);
}

// Copies only the components and the customer and sample IDs; the target keeps its own sample
// index, angle and comment.
CAutomationSaveFileOptions& CAutomationSaveFileOptions::operator=(const CAutomationSaveFileOptions& other)
{
    if (this == &other)
        return *this;
    m_components = other.m_components;
    m_strCustomerID = other.m_strCustomerID;
    m_strCustomerName = other.m_strCustomerName;
    m_strSampleID = other.m_strSampleID;
    return *this;
}

// Matches by display name and changes the first component of that type; returns false when no
// component has the name.
bool CAutomationSaveFileOptions::SetComponentInclude(const QString& name, bool include)
{
    for (CAutomationSaveFileComponent& component : m_components) {
        if (SaveFileComponentTypeToName(component.m_nType) == name) {
            component.m_bInclude = include;
            return true;
        }
    }
    return false;
}

const CAutomationSaveFileComponent* CAutomationSaveFileOptions::FindComponent(int type) const
{
    for (const CAutomationSaveFileComponent& component : m_components) {
        if (component.m_nType == type)
            return &component;
    }
    return nullptr;
}

QString SaveFileIncludeKey(int type)
{
    if (type < 0 || type >= SAVE_FILE_COMPONENT_COUNT)
        return QString();
    return QStringLiteral("automation_save_file_include_") + QString::fromLatin1(kIncludeKeySuffix[type]);
}

void CAutomationSaveFileOptions::LoadSaveFileOptions()
{
    // The settings are loaded first, and each stored value overrides the current one, which serves
    // as the default when nothing is stored.
    CSettingsTree& settings = GetSettingsTree();
    settings.LoadSettings();
    for (CAutomationSaveFileComponent& component : m_components)
        component.m_bInclude = settings.GetSetting(SECTION_AUTOMATION_CONTROL, SaveFileIncludeKey(component.m_nType),
                                                   component.m_bInclude);
    m_strCustomerName = settings.GetSetting(SECTION_AUTOMATION_CONTROL, kCustomerNameKey, m_strCustomerName);
    m_strCustomerID = settings.GetSetting(SECTION_AUTOMATION_CONTROL, kCustomerIdKey, m_strCustomerID);
    m_strSampleID = settings.GetSetting(SECTION_AUTOMATION_CONTROL, kSampleIdKey, m_strSampleID);
}

void CAutomationSaveFileOptions::StoreSaveFileOptions() const
{
    CSettingsTree& settings = GetSettingsTree();
    // Every include flag and the three texts are set before SaveSettings writes them out.
    for (const CAutomationSaveFileComponent& component : m_components)
        settings.SetSetting(SECTION_AUTOMATION_CONTROL, SaveFileIncludeKey(component.m_nType), component.m_bInclude);
    settings.SetSetting(SECTION_AUTOMATION_CONTROL, kCustomerNameKey, m_strCustomerName);
    settings.SetSetting(SECTION_AUTOMATION_CONTROL, kCustomerIdKey, m_strCustomerID);
    settings.SetSetting(SECTION_AUTOMATION_CONTROL, kSampleIdKey, m_strSampleID);
    settings.SaveSettings();
}

QString GetBaseFileName(const QString& templatePath)
{
    // Uses the last dot anywhere in the path and only '/' as separator: "/data/sample.qln" gives
    // "sample", and a path with no dot gives an empty name.
    const qsizetype dot = templatePath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString beforeDot = templatePath.left(dot);
    return beforeDot.mid(beforeDot.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FormatLocalTimeC(std::time_t t, const char* format)
{
    struct tm local {};
    localtime_r(&t, &local);
    // The C locale is created once and reused, so the month and day digits do not depend on the
    // user's locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char buffer[256];
    // strftime_l returns 0 when the text does not fit in the buffer, which gives an empty string.
    const size_t length = strftime_l(buffer, sizeof buffer, format, &local, cLocale);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(length));
}

QString BuildSaveFileName(const CAutomationSaveFileOptions& options, const QString& templatePath,
                          const QString& comment, int acquisitionIndex, std::time_t now)
{
    QString name;
    bool first = true;
    // Included parts are joined with " - " in list order; an included part with empty text still
    // adds its separator, e.g. "sample -  - 007".
    for (const CAutomationSaveFileComponent& component : options.m_components) {
        if (!component.m_bInclude)
            continue;
        if (!first)
            name += QStringLiteral(" - ");
        first = false;
        switch (component.m_nType) {
        case SAVE_FILE_COMPONENT_BASE_FILE_NAME: name += GetBaseFileName(templatePath); break;
        // E.g. index 7 gives "007"; an index above 999 keeps all its digits.
        case SAVE_FILE_COMPONENT_ACQUISITION_INDEX: name += platform::QFormatC("%03d", acquisitionIndex); break;
        case SAVE_FILE_COMPONENT_COMMENT: name += comment; break;
        case SAVE_FILE_COMPONENT_CUSTOMER_ID: name += options.m_strCustomerID; break;
        case SAVE_FILE_COMPONENT_CUSTOMER_NAME: name += options.m_strCustomerName; break;
        case SAVE_FILE_COMPONENT_SAMPLE_ID: name += options.m_strSampleID; break;
        case SAVE_FILE_COMPONENT_SAMPLE_INDEX: name += platform::QFormatC("%d", options.m_nSampleIndex); break;
        case SAVE_FILE_COMPONENT_SAMPLE_COMMENT: name += options.m_strSampleComment; break;
        case SAVE_FILE_COMPONENT_SAMPLE_ANGLE: name += platform::QFormatG(options.m_fSampleAngle); break;
        // Date is two-digit month, two-digit day and four-digit year with no separators; time is
        // hours and minutes joined by a comma.
        case SAVE_FILE_COMPONENT_DATE: name += FormatLocalTimeC(now, "%m%d%Y"); break;
        case SAVE_FILE_COMPONENT_TIME: name += FormatLocalTimeC(now, "%H,%M"); break;
        default: break;
        }
    }
    // Runs after joining, so reserved characters in comments, IDs or names also become '_', e.g.
    // "a/b" becomes "a_b".
    for (QChar& c : name) {
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    // The cut runs last, so the replaced characters count toward the limit.
    return CutToFileNameLength(name);
}
