// The marker-list file (".mls"): a count line "NumberOfMarkers:\t<n>", an empty line,
// the column line and one tab-separated line per marker. The value column is written
// for the reader's eye and not read back.
#pragma once

#include "graph/MarkerList.h"

#include "platform/TextFile.h"

#include <memory>

// Writes the list, its head first. Tabs and line ends in a label or comment are
// written as blanks, so every line keeps its columns.
void ExportMarkers(platform::CTextFile& file, const CMarkerList& list);

// Reads a marker-list file into a new list (in the reverse of the file's order: each
// marker is added at the head); nullptr when the file announces no markers or does not
// hold them all, and nothing read is kept.
std::unique_ptr<CMarkerList> ImportMarkers(platform::CTextFile& file);
