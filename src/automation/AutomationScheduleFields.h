// The field reading of schedule data lines: fields separated by ",", empty fields
// skipped, and the rest of a line after a field taken whole (it may hold commas).
#pragma once

#include <QString>

class CScheduleFields {
public:
    explicit CScheduleFields(const QString& line) : m_line(line) {}
    // The next non-empty field; false when none is left.
    bool Next(QString& field);
    // The text after the comma that ended the last field, to the line end; false when
    // there is none.
    bool Rest(QString& rest) const;

private:
    QString m_line;
    qsizetype m_position = 0;
    bool m_endedByComma = false;
};
