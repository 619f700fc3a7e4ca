// The "View Options" sheet: five pages (General, Fonts, Graph, Line Style, Annotations)
// on tabs, with OK, Cancel and Help. It opens on the page last active in this run.
#pragma once

#include <QDialog>

class COptionsPage;
class CPageOptionsViewAnnotations;
class CPageOptionsViewFonts;
class CPageOptionsViewGeneral;
class CPageOptionsViewGraph;
class CPageOptionsViewLine;
class QTabWidget;

class CDlgOptionsView : public QDialog {
    Q_OBJECT
public:
    explicit CDlgOptionsView(QWidget* parent = nullptr);
    ~CDlgOptionsView() override;

    // The pages, whose members the caller fills before the sheet is shown and reads
    // after OK.
    CPageOptionsViewGeneral& General() const { return *m_general; }
    CPageOptionsViewFonts& Fonts() const { return *m_fonts; }
    CPageOptionsViewGraph& Graph() const { return *m_graph; }
    CPageOptionsViewLine& Line() const { return *m_line; }
    CPageOptionsViewAnnotations& Annotations() const { return *m_annotations; }

    // OK takes the active page's values; a refused value keeps the sheet open on it.
    void accept() override;
    void done(int result) override;

    // The page last active in the sheet, for every opening in this run of the program.
    static int s_nLastActivePage;

protected:
    // Every page shows its members, and the sheet the remembered page.
    void showEvent(QShowEvent* event) override;

private:
    COptionsPage* Page(int index) const;
    // Another page chosen: the one left takes its values first, and stays when it refuses.
    void OnPageChanged(int index);

    QTabWidget* m_tabs = nullptr;
    CPageOptionsViewGeneral* m_general = nullptr;
    CPageOptionsViewFonts* m_fonts = nullptr;
    CPageOptionsViewGraph* m_graph = nullptr;
    CPageOptionsViewLine* m_line = nullptr;
    CPageOptionsViewAnnotations* m_annotations = nullptr;
    int m_nActive = 0;
    bool m_bShown = false;
};
