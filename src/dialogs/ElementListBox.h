// The list of element lines of the element and marker dialogs: one tab-separated line per
// element, kept sorted as the system's list box keeps it (as text, without regard to
// case), drawn in columns at its tab stops under a row of column heads.
#pragma once

#include <QListWidget>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QBoxLayout;
class QLabel;
class QPushButton;

class CElementListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CElementListBox(QWidget* parent = nullptr);

    // The columns: the x of each field after the first (pixels from the left edge).
    void SetTabStops(std::vector<int> stops);
    const std::vector<int>& TabStops() const { return m_tabStops; }
    // A row of column heads placed over the columns; heads[i] stands over field i, and a
    // head may hold a second line.
    QWidget* CreateHeader(const QStringList& heads, QWidget* parent);

    // Adds a line at its sorted place (after the lines that compare equal); its row.
    int AddSortedLine(const QString& line);
    // The first row, from the top, whose text begins with prefix compared without regard to
    // case (an empty prefix matches the first line); -1 when none.
    int FindLineStartingWith(const QString& prefix) const;
    // The first row whose field number field (0 the text before the first tab) equals
    // text exactly; -1 when none.
    int FindLineByField(int field, const QString& text) const;
    // Field number field of a line (empty when the line has fewer).
    static QString FieldOf(const QString& line, int field);
    // The rows of the selected lines, top to bottom.
    std::vector<int> SelectedRows() const;
    // The texts of every line, top to bottom.
    QStringList Lines() const;
    // Adds the lines in order, each with the differentiated peak (eV) it stands for, and
    // selects the one nearest energy by a search for its text: only a strictly closer
    // line replaces the nearest (from a distance of 32767), so the first found wins a tie.
    void AddLinesSelectingNearest(const std::vector<std::pair<QString, float>>& lines, float energy);

private:
    std::vector<int> m_tabStops;
};

// The controls the element-marker dialogs share, added to layout: "Energy:" with the
// energy text (1807), and the group "&Element" (1196) with the column heads, the list
// (1806, one line selectable) and "&Edit Element Table..." (1556).
struct ElementMarkerControls {
    QLabel* energy = nullptr;
    CElementListBox* list = nullptr;
    QPushButton* editTable = nullptr;
};
ElementMarkerControls AddElementMarkerControls(QWidget& parent, QBoxLayout& layout, const QStringList& heads,
                                               const std::vector<int>& tabStops);
