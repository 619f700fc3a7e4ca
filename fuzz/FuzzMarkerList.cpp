// The marker-list reader: any text gives a whole list or none; a list read is written
// again and reads back with the same labels (as the writer puts them down).
#include "FuzzTarget.h"

#include "graph/MarkerListFile.h"

#include <QStringList>

#include <algorithm>

namespace {

// The labels of the list as the writer puts them down: tabs and line ends as blanks.
QStringList Labels(const CMarkerList& list)
{
    QStringList labels;
    for (const auto& marker : list) {
        QString label = marker->m_label;
        for (QChar& c : label) {
            if (c == u'\t' || c == u'\r' || c == u'\n')
                c = u' ';
        }
        labels << label;
    }
    return labels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::PrepareEnvironment();
    platform::CTextFile file;
    file.SetContents(fuzzing::Bytes(data, size));
    const std::unique_ptr<CMarkerList> list = ImportMarkers(file);
    if (!list)
        return 0;
    platform::CTextFile written;
    ExportMarkers(written, *list);
    platform::CTextFile reread;
    reread.SetContents(written.Bytes());
    const std::unique_ptr<CMarkerList> again = ImportMarkers(reread);
    fuzzing::Require(again != nullptr, "a written marker list cannot be read back");
    // Each read adds at the head, so a list read back holds the markers in reverse.
    QStringList labels = Labels(*again);
    std::reverse(labels.begin(), labels.end());
    fuzzing::Require(labels == Labels(*list), "a written marker list reads back different");
    return 0;
}
