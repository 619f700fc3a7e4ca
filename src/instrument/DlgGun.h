// The "Electron/Ion Gun Properties" sheet: one page, CPageGunAES, showing a gun
// properties record; OK takes the page's values, Apply stays disabled.
#pragma once

#include "instrument/PropertySheet.h"

class CAESGunProperties;
class CPageGunAES;

class CDlgGun : public CPropertySheet {
    Q_OBJECT
public:
    explicit CDlgGun(QWidget* parent = nullptr);
    ~CDlgGun() override;

    // Fills the page from the record.
    void SetProperties(const CAESGunProperties& properties);
    // Writes the page's six values into the record; the comment is not on the page.
    void GetProperties(CAESGunProperties& properties) const;
    // Shows the page's note that the values belong to this acquisition only.
    void SetAcquisitionOnly();

    CPageGunAES* Page() const { return m_page; }

    // The page last active in any gun properties sheet; the next one opens on it.
    static int s_nLastActivePage;

protected:
    // OK: the page's values are taken only when every field passes its check; otherwise
    // the sheet stays open on the refused field. The page never reports a change, so
    // Apply stays disabled.
    bool ApplyPages() override;

private:
    CPageGunAES* m_page;
};
