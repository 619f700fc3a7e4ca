// The energy rows of the edit dialogs.
#include "dialogs/EnergyEditRows.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

EnergyEditRows AddEnergyEditRows(QWidget& parent, QGridLayout& grid)
{
    EnergyEditRows rows;
    int row = 0;
    // Each call adds a row at the running row counter and advances it; the label is the edit's
    // buddy so its & mnemonic moves focus to the edit, and edit, label and unit are appended to
    // the given list.
    auto addRow = [&](const char* label, int editId, int labelId, int unitId, QList<QWidget*>& controls) {
        auto* edit = new QLineEdit(&parent);
        edit->setObjectName(QStringLiteral("IDC_%1").arg(editId));
        auto* caption = new QLabel(QLatin1String(label), &parent);
        caption->setObjectName(QStringLiteral("IDC_%1").arg(labelId));
        caption->setBuddy(edit);
        auto* unit = new QLabel(QStringLiteral("eV"), &parent);
        unit->setObjectName(QStringLiteral("IDC_%1").arg(unitId));
        grid.addWidget(caption, row, 0);
        grid.addWidget(edit, row, 1);
        grid.addWidget(unit, row, 2);
        ++row;
        controls << edit << caption << unit;
        return edit;
    };
    // Lower and upper fill rows 0 and 1 and go to the limit list; shift fills row 2 and goes to
    // the shift list.
    rows.lower = addRow("&Lower Limit:", 1001, 1812, 1816, rows.limitControls);
    rows.upper = addRow("&Upper Limit:", 1008, 1813, 1817, rows.limitControls);
    rows.shift = addRow("&Shift Survey:", 1009, 1814, 1818, rows.shiftControls);
    return rows;
}
