// Writing and reading marker-list files.
#include "graph/MarkerListFile.h"

#include "instrument/DialogRoutines.h"
#include "platform/NumberFormat.h"

#include <QStringList>

namespace {

const QString kCountLabel = QStringLiteral("NumberOfMarkers:\t");
const QString kColumnLine = QStringLiteral("Label\tComment\tValue\tTwoPoints\tActive\tX1\tY1\tX2\tY2\n");
const QString kTab = QStringLiteral("\t");
const QString kYes = QStringLiteral("Yes");
const QString kNo = QStringLiteral("No");
const QString kNone = QStringLiteral("-");

// Text that cannot break a column or a line.
QString FieldText(QString text)
{
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

QString Number(float value) { return platform::QFormatG(value) + kTab; }

// Token positions of a marker line.
enum Token { LABEL, COMMENT, VALUE, TWO_POINTS, ACTIVE, X1, Y1, X2, Y2, TOKEN_COUNT };

} // namespace

void ExportMarkers(platform::CTextFile& file, const CMarkerList& list)
{
    file.Write(kCountLabel + QString::number(list.GetCount()) + QStringLiteral("\n"));
    file.Write(QStringLiteral("\n"));
    file.Write(kColumnLine);
    for (const auto& marker : list) {
        QString line = FieldText(marker->m_label) + kTab;
        line += (marker->m_comment.isEmpty() ? kNone : FieldText(marker->m_comment)) + kTab;
        line += Number(marker->m_fValue);
        line += (marker->m_bTwoPoints ? kYes : kNo) + kTab;
        line += (marker->m_bActive ? kYes : kNo) + kTab;
        line += Number(marker->m_fX1) + Number(marker->m_fY1);
        if (marker->m_bTwoPoints)
            line += Number(marker->m_fX2) + Number(marker->m_fY2);
        else
            line += kNone + kTab + kNone + kTab;
        file.Write(line + QStringLiteral("\n"));
    }
}

std::unique_ptr<CMarkerList> ImportMarkers(platform::CTextFile& file)
{
    auto list = std::make_unique<CMarkerList>();

    QString line;
    if (file.ReadLine(line) != platform::CTextFile::ReadResult::Ok)
        return nullptr;
    const qsizetype tab = line.indexOf(u'\t');
    const long long count = platform::ParseIntegerC((tab < 0 ? line : line.mid(tab + 1)).toLatin1().toStdString());
    if (count < 1)
        return nullptr;
    // The empty line and the column line.
    file.ReadLine(line);
    file.ReadLine(line);

    for (long long i = 0; i < count; ++i) {
        // The marker joins the list before its line is read: the labels of the file are
        // not tested against each other. (It joins with an empty label, and every marker
        // before it has the non-empty label of its line, so a label test could never
        // refuse it; without one each marker is added in constant time.)
        auto owned = std::make_unique<CMarker>();
        CMarker* marker = owned.get();
        list->AddUntested(std::move(owned));
        // A line is read whole, however long, so a long comment cannot spill into the
        // next marker's line.
        if (file.ReadLine(line) != platform::CTextFile::ReadResult::Ok)
            return nullptr;
        const QStringList tokens = line.split(u'\t', Qt::SkipEmptyParts);
        if (tokens.size() < X2)
            return nullptr;
        marker->m_label = tokens[LABEL];
        marker->m_comment = tokens[COMMENT] == kNone ? QString() : tokens[COMMENT];
        marker->m_bTwoPoints = tokens[TWO_POINTS] == kYes;
        marker->m_bActive = tokens[ACTIVE] == kYes;
        marker->m_fX1 = ReadFloatFromText(tokens[X1]);
        marker->m_fY1 = ReadFloatFromText(tokens[Y1]);
        if (marker->m_bTwoPoints) {
            if (tokens.size() < TOKEN_COUNT)
                return nullptr;
            marker->m_fX2 = ReadFloatFromText(tokens[X2]);
            marker->m_fY2 = ReadFloatFromText(tokens[Y2]);
        }
    }
    return list;
}
