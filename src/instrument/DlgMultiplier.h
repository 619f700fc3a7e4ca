// The "Multiplier Properties" sheet: its one page, CPageMultiplierAES ("AES"); OK closes
// it only when every field passes its check.
#pragma once

#include "instrument/PropertySheet.h"

class CPageMultiplierAES;
class CSystemControl;

class CDlgMultiplier : public CPropertySheet {
    Q_OBJECT
public:
    explicit CDlgMultiplier(CSystemControl& control, QWidget* parent = nullptr);
    ~CDlgMultiplier() override;

    CPageMultiplierAES* Page() const { return m_page; }

    // The page last active in any multiplier properties sheet.
    static int s_nLastActivePage;

protected:
    bool ApplyPages() override;

private:
    CPageMultiplierAES* m_page;
};
