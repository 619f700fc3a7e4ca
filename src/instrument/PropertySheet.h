// A property sheet as the instrument's property dialogs show it: a dialog holding its
// pages as tabs, with OK, Cancel, Apply and Help; it opens on the page last active in
// sheets of its kind.
#pragma once

#include <QDialog>

class QPushButton;
class QTabWidget;

class CPropertySheet : public QDialog {
    Q_OBJECT
public:
    // lastActivePage is the process-wide index of the last active page of this kind of
    // sheet; it is stored when the sheet closes.
    CPropertySheet(const QString& caption, int& lastActivePage, QWidget* parent = nullptr);
    ~CPropertySheet() override;

    // Adds a page as a tab named by its window title.
    void AddPage(QWidget* page);
    // Opens on the remembered page (call after the pages are added).
    void SelectLastActivePage();

    // The Apply button is active while a page has changes not yet applied.
    void SetModified(bool modified);
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* ApplyButton() const { return m_apply; }

    // Takes the sheet off the screen while one of its pages runs a long step of its own
    // (the gain curve), and puts it back after; its modal run goes on all the while (a
    // dialog hidden the usual way would end it).
    void HideDuringRun();
    void ShowAfterRun();

    // OK: the pages' apply, and the sheet closes only when it succeeds.
    void accept() override;
    void done(int result) override;

protected:
    // The pages' apply (OK and Apply); false keeps the sheet open. By default true.
    virtual bool ApplyPages();

private:
    QTabWidget* m_tabs;
    QPushButton* m_ok;
    QPushButton* m_apply;
    int& m_lastActivePage;
};
