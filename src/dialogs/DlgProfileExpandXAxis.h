// The "Expand Depth Profile X - Axis" dialog: how many cycles a depth profile's graph
// spans, typed as cycles, as sputter time or as depth (each recomputes the other two), or
// reset to the profile's own cycles.
#pragma once

#include "instrument/DialogExt.h"

class CAESDepthProfile;
class QLineEdit;

class CDlgProfileExpandXAxis : public CDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 223;

    // axisCycles: the graph's cycle count; cycles and preSputterCycles: the profile's;
    // minutesPerCycle and depthPerCycle (angstroms) convert cycles to time and depth.
    CDlgProfileExpandXAxis(int axisCycles, int cycles, int preSputterCycles, float minutesPerCycle,
                           float depthPerCycle, QWidget* parent = nullptr);
    ~CDlgProfileExpandXAxis() override;

    int m_nExpandedCycles;  // in and out
    bool m_bReset = false;  // "&Reset to 1:1" was the last choice

    // The handlers, as typing, a spin click and the button run them.
    void OnCyclesEdited();
    void OnTimeEdited();
    void OnDepthEdited();
    void OnReset();
    // "Cycles" from 2 to 5000; then the dialog closes.
    void accept() override;

    // The program's x-axis editor: this dialog owned by the main window on the profile's
    // graph; OK sets the graph's cycle count (or its own extent after a reset). True when
    // it did.
    static bool EditXAxis(CAESDepthProfile& profile);

private:
    // A typed time or depth (typed, at perCycle a cycle): the cycles and the other amount
    // (other, at otherPerCycle) follow.
    void OnAmountEdited(QLineEdit* typed, float perCycle, QLineEdit* other, float otherPerCycle);
    // Time and depth from c cycles.
    void ShowTimeAndDepth(int cycles);
    // The cycles for a typed time or depth of value at perCycle a cycle; false when a
    // cycle covers none (the count is then left as it is).
    bool CyclesFor(float value, float perCycle, int& cycles) const;

    const int m_nCycles;
    const int m_nPreSputterCycles;
    const float m_fMinutesPerCycle;
    const float m_fDepthPerCycle;
    QLineEdit* m_pCycles = nullptr; // 1207
    QLineEdit* m_pTime = nullptr;   // 1204
    QLineEdit* m_pDepth = nullptr;  // 1002
};
