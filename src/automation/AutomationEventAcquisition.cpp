// The acquisition event: texts, schedule lines and copies.
#include "automation/AutomationEventAcquisition.h"

#include "automation/AutomationScheduleFields.h"
#include "platform/Clock.h"
#include "platform/TextFile.h"

#include <QFileInfo>

CAutomationEventAcquisition::CAutomationEventAcquisition(const QString& templatePath) : m_strTemplatePath(templatePath)
{
    // The options start from those last stored in the settings, so a new event takes the user's
    // most recent choices.
    m_options.LoadSaveFileOptions();
    BuildSaveFileName();
}

QString CAutomationEventAcquisition::BuildSaveFileName()
{
    // The name is built outside the lock from the present calendar time, so two calls can give
    // different names; the mutex only guards the stored copy that GetSaveFileName reads, possibly
    // from another thread.
    const QString name = ::BuildSaveFileName(m_options, m_strTemplatePath, m_strComment, m_nAcquisitionIndex,
                                             platform::Clock().CalendarTime());
    std::lock_guard<std::mutex> lock(m_nameLock);
    m_strSaveFileName = name;
    return name;
}

QString CAutomationEventAcquisition::GetSaveFileName() const
{
    std::lock_guard<std::mutex> lock(m_nameLock);
    return m_strSaveFileName;
}

QString CAutomationEventAcquisition::GetTemplateTitle() const
{
    // Only the file name part of the template path is shown, cut to at most 254 characters.
    return QFileInfo(m_strTemplatePath).fileName().left(254);
}

void CAutomationEventAcquisition::GetDetailsText(QString& text)
{
    // Each of the texts rebuilds the name first, so it shows the current options, comment and
    // time.
    const QString name = BuildSaveFileName();
    text = QStringLiteral("Acquisition Event:\n");
    if (!m_strComment.isEmpty())
        text += m_strComment + QLatin1Char('\n');
    text += name + QStringLiteral("\nTemplate: ") + GetTemplateTitle();
}

void CAutomationEventAcquisition::GetLogText(QString& text)
{
    const QString name = BuildSaveFileName();
    text = QStringLiteral("Acquisition Event:\n");
    if (!m_strComment.isEmpty())
        text += m_strComment + QLatin1Char('\n');
    text += name;
}

void CAutomationEventAcquisition::GetCompletionText(QString& text)
{
    // The path the acquisition was saved under, as the log's completion line shows it.
    text = QStringLiteral("Save File Name: ") + m_strSavedFilePath;
}

void CAutomationEventAcquisition::GetListText(QString& text)
{
    const QString name = BuildSaveFileName();
    text = QStringLiteral("Acquisition: ");
    if (!m_strComment.isEmpty())
        text += m_strComment + QStringLiteral(", ");
    text += name;
}

QString CAutomationEventAcquisition::FormatSaveFileOptions() const
{
    QString field;
    // Each component becomes "name:Yes" or "name:No" and a comma; "*" then marks the end of the
    // list, and the three customer texts follow by position, e.g. "X:Yes,Y:No,*,17,Lab,S3,".
    for (const CAutomationSaveFileComponent& component : m_options.m_components)
        field += SaveFileComponentTypeToName(component.m_nType) + QLatin1Char(':') +
                 (component.m_bInclude ? QStringLiteral("Yes") : QStringLiteral("No")) + QLatin1Char(',');
    field += QStringLiteral("*,");
    field += m_options.m_strCustomerID + QLatin1Char(',') + m_options.m_strCustomerName + QLatin1Char(',') +
             m_options.m_strSampleID + QLatin1Char(',');
    return field;
}

void CAutomationEventAcquisition::ParseSaveFileOptions(const QString& field)
{
    // The old components are dropped first; without a "*" part the customer id, name and sample id
    // keep their earlier values.
    m_options.m_components.clear();
    CScheduleFields fields(field);
    QString part;
    while (fields.Next(part)) {
        if (part == QStringLiteral("*")) {
            // The customer id, customer name and sample id follow by position, so an empty
            // one keeps its place.
            QString rest;
            const QStringList texts = fields.Rest(rest) ? rest.split(QLatin1Char(',')) : QStringList();
            m_options.m_strCustomerID = texts.value(0);
            m_options.m_strCustomerName = texts.value(1);
            m_options.m_strSampleID = texts.value(2);
            return;
        }
        // A part without a colon gets an empty name and the whole part as its value; only an exact
        // "Yes" includes the component.
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        const QString name = colon < 0 ? QString() : part.left(colon);
        const QString value = colon < 0 ? part : part.mid(colon + 1);
        m_options.m_components.emplace_back(SaveFileComponentNameToType(name), value == QStringLiteral("Yes"));
    }
}

void CAutomationEventAcquisition::WriteToSchedule(platform::CTextFile& file)
{
    file.WriteLine(QStringLiteral("Acquisition"));
    // The data line is ",path,comment,options", which is why a comma cannot appear in the path or
    // in the comment.
    file.WriteLine(QLatin1Char(',') + m_strTemplatePath + QLatin1Char(',') + m_strComment + QLatin1Char(',') +
                   FormatSaveFileOptions());
}

void CAutomationEventAcquisition::ReadScheduleData(platform::CTextFile& file)
{
    QString line;
    if (!ReadDataLine(file, line))
        return;
    CScheduleFields fields(line);
    QString path;
    if (!fields.Next(path))
        return;
    m_strTemplatePath = path;
    // The event counts as valid once the path is read; the comment and the options may be missing.
    m_bValid = true;
    QString rest;
    if (!fields.Rest(rest))
        return;
    QString options;
    bool hasOptions = false;
    // Three cases: a rest starting with a comma has an empty comment; "note,X:Yes,*,..." gives the
    // comment "note" and the options after the first comma; a rest with no comma is all comment
    // and leaves the options as loaded.
    if (rest.startsWith(QLatin1Char(','))) {
        options = rest.mid(1);
        hasOptions = true;
    } else if (rest.contains(QLatin1Char(',')) && rest.size() > 1) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        m_strComment = rest.left(comma);
        options = rest.mid(comma + 1);
        hasOptions = true;
    } else {
        m_strComment = rest;
    }
    if (hasOptions)
        ParseSaveFileOptions(options);
}

CAutomationEvent* CAutomationEventAcquisition::Clone() const
{
    // Only the template, comment, options and acquisition index are copied; the valid, done and
    // cancel flags and the saved path start fresh in the copy.
    auto* copy = new CAutomationEventAcquisition();
    copy->m_strTemplatePath = m_strTemplatePath;
    copy->m_strComment = m_strComment;
    copy->m_options = m_options;
    copy->m_nAcquisitionIndex = m_nAcquisitionIndex;
    copy->BuildSaveFileName();
    return copy;
}
