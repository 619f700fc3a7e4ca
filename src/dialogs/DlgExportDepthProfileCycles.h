// The "Enter Cycles to Export" dialog: the first and last cycle of a depth profile's cycle
// DIF export, typed as the cycle numbers the user sees (-p .. n - p - 1 for n cycles and
// p pre-sputter cycles).
#pragma once

#include "instrument/DialogExt.h"

class QLineEdit;

class CDlgExportDepthProfileCycles : public CDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 204;

    CDlgExportDepthProfileCycles(int cycles, int preSputterCycles, QWidget* parent = nullptr);
    ~CDlgExportDepthProfileCycles() override;

    // Handed back: the chosen cycles as indexes from 0.
    int m_nFirstCycle = 0;
    int m_nLastCycle = 0;

    // The starting cycle from -p to n - p - 2, then the ending one after it up to
    // n - p - 1; a refused number is told in an information box and the dialog stays.
    void accept() override;

    // The program's cycle choice: this dialog owned by the main window; IDOK with the first
    // and last index, or IDCANCEL.
    static int ChooseCycles(int cycles, int preSputterCycles, int* first, int* last);

private:
    const int m_nCycles;
    const int m_nPreSputterCycles;
    QLineEdit* m_pStart = nullptr; // 1219
    QLineEdit* m_pEnd = nullptr;   // 1221
};
