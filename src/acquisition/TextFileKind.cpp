// The first-line probes of the acquisition text forms and their order.
#include "acquisition/TextFileKind.h"

#include "acquisition/AcquisitionTypes.h"
#include "platform/TextFile.h"

#include <QString>

bool FirstLineNamesKind(platform::CTextFile& file, QLatin1String word, qsizetype maxChars)
{
    // The position is kept so that each probe reads the same line: DetectTextFileType runs up to
    // three probes one after another, and each must start where the first did.
    const qsizetype mark = file.Position();
    QString line;
    // Any read result other than Ok makes the probe answer false, though the position is still
    // restored below.
    const bool read = file.ReadLine(line, maxChars) == platform::CTextFile::ReadResult::Ok;
    file.Seek(mark);
    // For example, "Element Energy Counts" names a survey, but "XPS Element Energy" names nothing,
    // because of the "XPS" it holds.
    return read && line.contains(word) && !line.contains(QLatin1String("XPS"))
           && !line.contains(QLatin1String("SIMS"));
}

bool IsSurveyTextFile(platform::CTextFile& file)
{
    return FirstLineNamesKind(file, QLatin1String("Element"), SURVEY_TEXT_LINE_CHARS);
}

bool IsDepthProfileTextFile(platform::CTextFile& file)
{
    return FirstLineNamesKind(file, QLatin1String("Depth"), REGION_TEXT_FIRST_LINE_CHARS);
}

bool IsMultiplexTextFile(platform::CTextFile& file)
{
    return FirstLineNamesKind(file, QLatin1String("Cycles"), REGION_TEXT_FIRST_LINE_CHARS);
}

int DetectTextFileType(platform::CTextFile& file)
{
    if (IsSurveyTextFile(file))
        return ACQUISITION_TYPE_SURVEY;
    if (IsDepthProfileTextFile(file))
        return ACQUISITION_TYPE_DEPTH_PROFILE;
    if (IsMultiplexTextFile(file))
        return ACQUISITION_TYPE_MULTIPLEX;
    // A file whose first line holds none of the three words, or holds "XPS" or "SIMS", gets -1
    // from every probe.
    return -1;
}
