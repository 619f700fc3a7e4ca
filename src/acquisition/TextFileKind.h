// The kind of an acquisition text file, told by its first line: the probes of the survey,
// depth-profile and multiplex text forms and the order in which an import tries them.
#pragma once

#include <QLatin1String>
#include <QtGlobal>

namespace platform {
class CTextFile;
}

// The longest first line each probe reads; a longer one is not recognised.
inline constexpr qsizetype SURVEY_TEXT_LINE_CHARS = 511;
inline constexpr qsizetype REGION_TEXT_FIRST_LINE_CHARS = 1023;

// True when the file's first line (of at most maxChars characters) contains word and
// contains neither "XPS" nor "SIMS". The file position is left where it was.
bool FirstLineNamesKind(platform::CTextFile& file, QLatin1String word, qsizetype maxChars);

// A survey's first line holds "Element" (its header's first item).
bool IsSurveyTextFile(platform::CTextFile& file);
// A depth profile's first line holds "Depth".
bool IsDepthProfileTextFile(platform::CTextFile& file);
// A multiplex's first line holds "Cycles".
bool IsMultiplexTextFile(platform::CTextFile& file);

// The acquisition type (ACQUISITION_TYPE_SURVEY, _DEPTH_PROFILE or _MULTIPLEX) of a text
// file, trying the survey, depth-profile and multiplex probes in that order: a survey's
// header also holds "Depth" (in "Depth Cycle") and a depth profile's first line also holds
// "Cycles". -1 when no probe recognises the file. The file position is left where it was.
int DetectTextFileType(platform::CTextFile& file);
