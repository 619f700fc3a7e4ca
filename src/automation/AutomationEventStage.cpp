// The stage kinds and the sputter event: texts, schedule lines and copies.
#include "automation/AutomationEventSputter.h"
#include "automation/AutomationEventStageIndex.h"
#include "automation/AutomationEventStageLS.h"

#include "automation/AutomationSaveFileOptions.h"
#include "automation/AutomationScheduleFields.h"
#include "platform/NumberFormat.h"
#include "platform/TextFile.h"

using platform::QFormatG;

// ---- Stage LS ---------------------------------------------------------------------------

void CAutomationEventStageLS::ReadScheduleData(platform::CTextFile& file)
{
    QString line;
    // When no data line is read, the comment and validity flag are left as they were.
    if (!ReadDataLine(file, line))
        return;
    m_strComment = line;
    m_bValid = true;
}

// ---- Stage index ------------------------------------------------------------------------

CAutomationEventStageIndex::CAutomationEventStageIndex(int position, float angle, const QString& comment)
    : m_nPosition(position), m_fAngle(angle)
{
    m_strComment = comment;
}

// Builds e.g. "Stage Event:\nPosition: 3,  Angle: " followed by QFormatG's text of the angle; with
// a comment, the comment takes its own line and the label is always "Position: ", so the argument
// is used only without a comment.
QString CAutomationEventStageIndex::StageText(const QString& positionWithoutComment) const
{
    const QString values = QString::number(m_nPosition) + QStringLiteral(",  Angle: ") + QFormatG(m_fAngle);
    if (!m_strComment.isEmpty())
        return QStringLiteral("Stage Event:\n") + m_strComment + QStringLiteral("\nPosition: ") + values;
    return QStringLiteral("Stage Event:\n") + positionWithoutComment + values;
}

// The details without a comment spell the position "Posistion", as the window always showed it.
void CAutomationEventStageIndex::GetDetailsText(QString& text) { text = StageText(QStringLiteral("Posistion: ")); }

void CAutomationEventStageIndex::GetLogText(QString& text) { text = StageText(QStringLiteral("Position: ")); }

void CAutomationEventStageIndex::GetListText(QString& text)
{
    // E.g. position 3 with comment "left" gives "Stage: left, 3, " followed by the angle text;
    // without a comment, only the two values.
    const QString values = QString::number(m_nPosition) + QStringLiteral(", ") + QFormatG(m_fAngle);
    if (!m_strComment.isEmpty())
        text = QStringLiteral("Stage: ") + m_strComment + QStringLiteral(", ") + values;
    else
        text = QStringLiteral("Stage: ") + values;
}

void CAutomationEventStageIndex::WriteToSchedule(platform::CTextFile& file)
{
    file.WriteLine(QStringLiteral("Stage Index"));
    // The comment is written last, so ReadScheduleData can take it with Rest even when it holds
    // commas.
    file.WriteLine(QString::number(m_nPosition) + QLatin1Char(',') + QFormatG(m_fAngle) + QLatin1Char(',') + m_strComment);
}

void CAutomationEventStageIndex::ReadScheduleData(platform::CTextFile& file)
{
    QString line;
    if (!ReadDataLine(file, line))
        return;
    // Fields are taken in order; if the position or the angle is missing, the method returns with
    // nothing changed and the event not marked valid.
    CScheduleFields fields(line);
    QString position;
    QString angle;
    if (!fields.Next(position) || !fields.Next(angle))
        return;
    m_nPosition = static_cast<int>(platform::ParseIntegerC(position.toStdString()));
    m_fAngle = static_cast<float>(platform::ParseDoubleC(angle));
    QString comment;
    // A line with only two fields leaves an empty comment.
    m_strComment = fields.Rest(comment) ? comment : QString();
    m_bValid = true;
}

CAutomationEvent* CAutomationEventStageIndex::Clone() const
{
    // Only the position, angle and comment are passed on to the copy.
    return new CAutomationEventStageIndex(m_nPosition, m_fAngle, m_strComment);
}

// These three values become the Sample Index, Sample Angle and Sample Comment parts of the
// save-file name of the acquisitions that follow.
void CAutomationEventStageIndex::ApplyToSaveOptions(CAutomationSaveFileOptions& options) const
{
    options.m_nSampleIndex = m_nPosition;
    options.m_fSampleAngle = m_fAngle;
    options.m_strSampleComment = m_strComment;
}

// ---- Sputter ----------------------------------------------------------------------------

CAutomationEventSputter::CAutomationEventSputter(float minutes, const QString& comment) : m_fMinutes(minutes)
{
    m_strComment = comment;
}

void CAutomationEventSputter::GetDetailsText(QString& text)
{
    // E.g. "Sputter Event:\nleft\nTime: " followed by the minutes and " mins."; without a comment,
    // the comment line is dropped.
    const QString time = QStringLiteral("Time: ") + QFormatG(m_fMinutes) + QStringLiteral(" mins.");
    if (!m_strComment.isEmpty())
        text = QStringLiteral("Sputter Event:\n") + m_strComment + QLatin1Char('\n') + time;
    else
        text = QStringLiteral("Sputter Event:\n") + time;
}

void CAutomationEventSputter::GetListText(QString& text)
{
    const QString minutes = QFormatG(m_fMinutes) + QStringLiteral(" mins.");
    if (!m_strComment.isEmpty())
        text = QStringLiteral("Sputter: ") + m_strComment + QStringLiteral(", ") + minutes;
    else
        text = QStringLiteral("Sputter: ") + minutes;
}

void CAutomationEventSputter::WriteToSchedule(platform::CTextFile& file)
{
    file.WriteLine(QStringLiteral("Sputter"));
    file.WriteLine(QLatin1Char(',') + QFormatG(m_fMinutes) + QLatin1Char(',') + m_strComment);
}

void CAutomationEventSputter::ReadScheduleData(platform::CTextFile& file)
{
    QString line;
    if (!ReadDataLine(file, line))
        return;
    // The first field is parsed as the minutes; everything after the next comma becomes the
    // comment.
    CScheduleFields fields(line);
    QString minutes;
    if (!fields.Next(minutes))
        return;
    m_fMinutes = static_cast<float>(platform::ParseDoubleC(minutes));
    QString comment;
    m_strComment = fields.Rest(comment) ? comment : QString();
    m_bValid = true;
}

CAutomationEvent* CAutomationEventSputter::Clone() const
{
    // Only the minutes and comment are passed on to the copy.
    return new CAutomationEventSputter(m_fMinutes, m_strComment);
}
