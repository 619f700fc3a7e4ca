// The element-table reader: any bytes give the records of the lines that parse; the
// records written in the table's own form read back to the same lines.
#include "FuzzTarget.h"

#include "acquisition/ElementTable.h"
#include "platform/TextFile.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::PrepareEnvironment();
    CElementTable table;
    table.ReadRecords(fuzzing::Bytes(data, size));
    platform::CTextFile written;
    written.WriteLine(QString::fromLatin1(CElementTable::HEADER_LINE));
    QStringList lines;
    for (const auto& record : table.Records()) {
        lines << CElementTable::FormatLine(*record);
        written.WriteLine(lines.back());
    }
    CElementTable again;
    again.ReadRecords(written.Bytes());
    QStringList linesAgain;
    for (const auto& record : again.Records())
        linesAgain << CElementTable::FormatLine(*record);
    fuzzing::Require(linesAgain == lines, "a written element table reads back different");
    return 0;
}
