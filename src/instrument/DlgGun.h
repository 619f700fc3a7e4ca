// The "Electron/Ion Gun Properties" sheet: one page, CPageGunAES, showing a gun
// properties record; OK takes the page's values, Apply stays disabled.
#pragma once

#include <QDialog>

class CAESGunProperties;
class CPageGunAES;
class QPushButton;
class QTabWidget;

class CDlgGun : public QDialog {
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

    // OK: the page's values are taken only when every field passes its check; otherwise
    // the sheet stays open on the refused field.
    void accept() override;
    void done(int result) override;

    // The page last active in any gun properties sheet; the next one opens on it.
    static int s_nLastActivePage;

private:
    QTabWidget* m_tabs;
    CPageGunAES* m_page;
};
