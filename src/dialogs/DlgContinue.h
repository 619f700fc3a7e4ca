// The continue dialogs: how many more sweeps, cycles or minutes a finished acquisition
// acquires. Each has one field checked on Acquire (OK) within its bounds; a refused field
// keeps the dialog open with the field focused.
#pragma once

#include "acquisition/ContinueEditDialogs.h"
#include "instrument/DialogExt.h"

class QLineEdit;

namespace platform {
class CUpDownControl;
}

// The whole-number continue dialog: a field with an up-down control beside it.
class CDlgContinueCount : public CDialogExt {
    Q_OBJECT
public:
    int m_nValue;
    const int m_nMinimum;
    const int m_nMaximum;

    void accept() override;

protected:
    CDlgContinueCount(unsigned templateId, const char* caption, const char* label, int editId, int spinId,
                      int value, int minimum, int maximum, QWidget* parent);

private:
    QLineEdit* m_edit = nullptr;
};

class CDlgSurveyContinue : public CDlgContinueCount {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 142;
    explicit CDlgSurveyContinue(QWidget* parent = nullptr);
};

class CDlgMultiplexContinue : public CDlgContinueCount {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 195;
    explicit CDlgMultiplexContinue(QWidget* parent = nullptr);
};

class CDlgProfileContinueCycles : public CDlgContinueCount {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 185;
    explicit CDlgProfileContinueCycles(QWidget* parent = nullptr);
};

// The continue dialog of a continuous depth profile: additional minutes.
class CDlgProfileContinueTime : public CDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 186;
    explicit CDlgProfileContinueTime(QWidget* parent = nullptr);

    float m_fValue = 10.0f;
    const float m_fMinimum = 1.0f;
    const float m_fMaximum = 600.0f;

    void accept() override;

private:
    QLineEdit* m_edit = nullptr;
};

// The program's continue dialog of kind, owned by the main window, from value; on IDOK
// value holds the amount entered. IDOK or IDCANCEL.
int RunContinueDialogOf(ContinueKind kind, float& value);
