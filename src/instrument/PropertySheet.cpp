// The instrument's property sheets: their tabs, buttons and remembered page.
#include "instrument/PropertySheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

CPropertySheet::CPropertySheet(const QString& caption, int& lastActivePage, QWidget* parent)
    : QDialog(parent), m_lastActivePage(lastActivePage)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("IDC_TAB_CONTROL"));
    layout->addWidget(m_tabs);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto addButton = [&](const QString& text, const char* id) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(id));
        buttons->addWidget(button);
        return button;
    };
    m_ok = addButton(QStringLiteral("OK"), "IDOK");
    QPushButton* cancel = addButton(QStringLiteral("Cancel"), "IDCANCEL");
    m_apply = addButton(QStringLiteral("&Apply"), "ID_APPLY_NOW");
    // Apply stays disabled until a page calls SetModified(true).
    m_apply->setEnabled(false);
    // Help is answered as handled and does nothing.
    addButton(QStringLiteral("Help"), "IDHELP");
    layout->addLayout(buttons);

    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CPropertySheet::accept);
    connect(cancel, &QPushButton::clicked, this, &CPropertySheet::reject);
    // Apply runs the same ApplyPages as OK, ignores its result, keeps the sheet open and does not
    // disable the button itself.
    connect(m_apply, &QPushButton::clicked, this, [this] { ApplyPages(); });
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(QWidget* page) { m_tabs->addTab(page, page->windowTitle()); }

void CPropertySheet::SelectLastActivePage()
{
    // The stored index is held to the tabs that exist: 5 with three tabs selects tab 2. With no
    // tabs the upper bound stays 0, so clamp's bounds never cross.
    m_tabs->setCurrentIndex(std::clamp(m_lastActivePage, 0, std::max(m_tabs->count() - 1, 0)));
}

void CPropertySheet::SetModified(bool modified) { m_apply->setEnabled(modified); }

bool CPropertySheet::ApplyPages() { return true; }

// The widget's own visibility, past the dialog's, which would also leave its event loop.
void CPropertySheet::HideDuringRun() { QWidget::setVisible(false); }

void CPropertySheet::ShowAfterRun()
{
    QWidget::setVisible(true);
    activateWindow();
}

void CPropertySheet::accept()
{
    // A failed apply returns before QDialog::accept, so the modal run goes on.
    if (!ApplyPages())
        return;
    QDialog::accept();
}

void CPropertySheet::done(int result)
{
    // OK, Cancel and Escape all end here, so the current tab is remembered however the sheet
    // closes.
    m_lastActivePage = m_tabs->currentIndex();
    QDialog::done(result);
}
