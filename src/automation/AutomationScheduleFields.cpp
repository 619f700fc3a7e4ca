// Schedule data-line fields.
#include "automation/AutomationScheduleFields.h"

bool CScheduleFields::Next(QString& field)
{
    // Runs of commas are skipped first, so ",,a" gives "a" and a line of only commas gives no
    // field.
    while (m_position < m_line.size() && m_line.at(m_position) == QLatin1Char(','))
        ++m_position;
    if (m_position >= m_line.size()) {
        m_endedByComma = false;
        return false;
    }
    const qsizetype comma = m_line.indexOf(QLatin1Char(','), m_position);
    const qsizetype end = comma < 0 ? m_line.size() : comma;
    field = m_line.mid(m_position, end - m_position);
    // Whether a comma closed this field decides Rest: in "a,b" the rest after "a" is "b", and
    // after "b" there is none.
    m_endedByComma = comma >= 0;
    m_position = comma < 0 ? m_line.size() : comma + 1;
    return true;
}

bool CScheduleFields::Rest(QString& rest) const
{
    if (!m_endedByComma || m_position >= m_line.size())
        return false;
    rest = m_line.mid(m_position);
    return true;
}
