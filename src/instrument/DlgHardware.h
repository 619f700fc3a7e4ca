// The "Hardware Properties" sheet: its one page, CPageHardwareAES ("General"); Apply is
// active while the page has changes, and OK applies the page before the sheet closes.
#pragma once

#include "instrument/PropertySheet.h"

class CPageHardwareAES;
class CSystemControl;

class CDlgHardware : public CPropertySheet {
    Q_OBJECT
public:
    explicit CDlgHardware(CSystemControl& control, QWidget* parent = nullptr);
    ~CDlgHardware() override;

    CPageHardwareAES* Page() const { return m_page; }

    // The page last active in any hardware properties sheet.
    static int s_nLastActivePage;

protected:
    bool ApplyPages() override;

private:
    CPageHardwareAES* m_page;
};
