// The three energy rows the edit dialogs share: "&Lower Limit:" (1001), "&Upper Limit:"
// (1008) and "&Shift Survey:" (1009), each with its label and the unit "eV".
#pragma once

#include <QList>

class QGridLayout;
class QLineEdit;
class QWidget;

struct EnergyEditRows {
    QLineEdit* lower = nullptr;
    QLineEdit* upper = nullptr;
    QLineEdit* shift = nullptr;
    // The two limit edits with their labels and units (1812, 1813, 1816, 1817), enabled
    // only without a shift.
    QList<QWidget*> limitControls;
    // The shift edit with its label and unit (1814, 1818).
    QList<QWidget*> shiftControls;
};

// Adds the rows to grid from its first row on, the widgets owned by parent.
EnergyEditRows AddEnergyEditRows(QWidget& parent, QGridLayout& grid);
