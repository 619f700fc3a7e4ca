// The View Options sheet: its pages, the exchange of their values as pages change and
// on OK, and the page remembered for the next opening.
#include "dialogs/DlgOptionsView.h"

#include "dialogs/DialogButtons.h"
#include "dialogs/PageOptionsViewAnnotations.h"
#include "dialogs/PageOptionsViewFonts.h"
#include "dialogs/PageOptionsViewGeneral.h"
#include "dialogs/PageOptionsViewGraph.h"
#include "dialogs/PageOptionsViewLine.h"

#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

// The index is shared by every instance during one run of the program and starts at the first
// page.
int CDlgOptionsView::s_nLastActivePage = 0;

CDlgOptionsView::CDlgOptionsView(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IDD_OPTIONS_VIEW"));
    setWindowTitle(QStringLiteral("View Options"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("IDC_TABS"));
    m_general = new CPageOptionsViewGeneral(m_tabs);
    m_fonts = new CPageOptionsViewFonts(m_tabs);
    m_graph = new CPageOptionsViewGraph(m_tabs);
    m_line = new CPageOptionsViewLine(m_tabs);
    m_annotations = new CPageOptionsViewAnnotations(m_tabs);
    // Tab order follows this list, and each tab takes its title from the page's windowTitle. The
    // indices used by Page() and s_nLastActivePage depend on this order.
    for (COptionsPage* page : std::initializer_list<COptionsPage*>{m_general, m_fonts, m_graph, m_line, m_annotations})
        m_tabs->addTab(page, page->windowTitle());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    AddOkCancelHelpButtons(*this, *layout);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CDlgOptionsView::OnPageChanged);
}

CDlgOptionsView::~CDlgOptionsView() = default;

COptionsPage* CDlgOptionsView::Page(int index) const
{
    return static_cast<COptionsPage*>(m_tabs->widget(index));
}

void CDlgOptionsView::showEvent(QShowEvent* event)
{
    // The work is done only on the first show. Showing the sheet again later neither reloads the
    // pages nor moves the tab.
    if (!m_bShown) {
        m_bShown = true;
        for (int i = 0; i < m_tabs->count(); ++i)
            Page(i)->UpdateControls();
        // The blocker stops setCurrentIndex from running OnPageChanged, which would make page 0
        // take its values from controls just filled. m_nActive is set to the target page first.
        const QSignalBlocker blocker(m_tabs);
        // A stored index outside 0..count-1 falls back to the first page.
        m_nActive = s_nLastActivePage >= 0 && s_nLastActivePage < m_tabs->count() ? s_nLastActivePage : 0;
        m_tabs->setCurrentIndex(m_nActive);
    }
    QDialog::showEvent(event);
}

void CDlgOptionsView::OnPageChanged(int index)
{
    // Nothing needs taking when the signal reports the page already held as active.
    if (index == m_nActive)
        return;
    if (!Page(m_nActive)->UpdateValues()) {
        // The revert is blocked so that it does not run OnPageChanged again for the page being
        // restored.
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(m_nActive);
        return;
    }
    m_nActive = index;
}

void CDlgOptionsView::accept()
{
    // Only the current page is taken here; the other pages' values were taken when the user left
    // them.
    if (!Page(m_tabs->currentIndex())->UpdateValues())
        return;
    QDialog::accept();
}

void CDlgOptionsView::done(int result)
{
    // QDialog's accept and reject both end in done, so the page is remembered after OK and after
    // Cancel alike.
    s_nLastActivePage = m_tabs->currentIndex();
    QDialog::done(result);
}
