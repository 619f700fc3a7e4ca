// The second reference of bench_startup: a plain Qt Widgets main window built as the
// program's is at its start, with none of the program's own code, shown and left at its
// first paint (FirstPaintQuit.cpp). It has the program's two menu sets (their titles
// and items taken from the program's menu tables when the build is configured,
// SkeletonMenus.inc), one of them on the menu bar; the two toolbars with as many
// buttons, separators and selectors, and the same images from the program's toolbar
// resource; a docking pane on the right holding a small form; a status bar of the same
// three panes; and an MDI area with one child window: an information bar beside a
// widget that draws a line of text. What is left between the program and this is the
// program's own work at start: settings, the instrument, the commands and the document.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstddef>
#include <vector>

namespace {

struct MenuEntry {
    enum Kind { Popup, Command, Separator, End } kind;
    const char16_t* text;
};

#include "SkeletonMenus.inc" // NO_DOCUMENT_MENU and DOCUMENT_MENU

// A toolbar's items in order: an image name of the toolbar resource, "" for a button
// without an image, "|" for a separator and "selector" for a selector.
const std::vector<const char*> MAIN_TOOLBAR = {
    "file_new", "file_open", "file_save", "|", "edit_copy", "edit_paste", "|", "file_print", "|",
    "selector", "selector", "|", "app_about",
};
const std::vector<const char*> ACQUISITION_TOOLBAR = {
    "acquisition_start", "acquisition_stop_at_end", "acquisition_stop_now", "acquisition_continue", "|",
    "acquisition_settings", "", "|", "view_zoom", "view_restore", "|", "edit_mark_track", "", "|", "", "",
};

constexpr int SELECTOR_WIDTH = 72;
constexpr int PANE_WIDTH = 216;
constexpr int STATUS_PANE_WIDTH = 240;

// Fills menu with the entries from at up to the end of its popup; returns the index after
// that end.
std::size_t FillMenu(QMenu* menu, const std::vector<MenuEntry>& entries, std::size_t at)
{
    while (at < entries.size()) {
        const MenuEntry& entry = entries[at++];
        if (entry.kind == MenuEntry::End)
            return at;
        if (entry.kind == MenuEntry::Popup) {
            at = FillMenu(menu->addMenu(QString::fromUtf16(entry.text)), entries, at);
        } else if (entry.kind == MenuEntry::Separator) {
            menu->addSeparator();
        } else {
            const QString text = QString::fromUtf16(entry.text);
            const qsizetype tab = text.indexOf(QLatin1Char('\t'));
            QAction* action = menu->addAction(text.left(tab));
            if (tab >= 0)
                action->setShortcut(QKeySequence(text.mid(tab + 1)));
        }
    }
    return at;
}

// The menu bar's menus of a table, each of its top-level entries a popup.
QList<QMenu*> BuildMenus(const std::vector<MenuEntry>& entries, QWidget* parent)
{
    QList<QMenu*> menus;
    for (std::size_t at = 0; at < entries.size();) {
        menus.append(new QMenu(QString::fromUtf16(entries[at].text), parent));
        at = FillMenu(menus.back(), entries, at + 1);
    }
    return menus;
}

QToolBar* BuildToolBar(QMainWindow& window, const QString& title, const std::vector<const char*>& items)
{
    auto* toolbar = new QToolBar(title, &window);
    toolbar->setIconSize(QSize(16, 16));
    for (const QString item : items) {
        if (item == QLatin1String("|")) {
            toolbar->addSeparator();
        } else if (item == QLatin1String("selector")) {
            auto* selector = new QComboBox;
            selector->setFixedWidth(SELECTOR_WIDTH);
            toolbar->addWidget(selector);
        } else {
            QIcon icon;
            if (!item.isEmpty()) {
                const QString base = QStringLiteral(":/toolbar/") + item;
                icon.addFile(base + QStringLiteral(".png"), QSize(16, 16), QIcon::Normal);
                icon.addFile(base + QStringLiteral("_disabled.png"), QSize(16, 16), QIcon::Disabled);
            }
            // A button without an image shows its command's text.
            toolbar->addAction(new QAction(icon, item.isEmpty() ? QStringLiteral("Command") : item, toolbar));
        }
    }
    window.addToolBar(Qt::TopToolBarArea, toolbar);
    return toolbar;
}

// A group of labelled fields with buttons, as a control pane holds.
QGroupBox* FieldGroup(const QString& title, int rows)
{
    auto* group = new QGroupBox(title);
    auto* grid = new QGridLayout(group);
    for (int row = 0; row < rows; ++row) {
        grid->addWidget(new QLabel(QStringLiteral("Value %1").arg(row + 1)), row, 0);
        grid->addWidget(new QLineEdit(QStringLiteral("0")), row, 1);
        grid->addWidget(new QPushButton(QStringLiteral("Set")), row, 2);
    }
    return group;
}

class TextView final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No data acquired"));
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setObjectName(QStringLiteral("mainFrame"));
    window.setWindowTitle(QStringLiteral("Skeleton"));

    auto* mdiArea = new QMdiArea(&window);
    window.setCentralWidget(mdiArea);

    const QList<QMenu*> noDocumentMenus = BuildMenus(NO_DOCUMENT_MENU, &window);
    const QList<QMenu*> documentMenus = BuildMenus(DOCUMENT_MENU, &window);
    (void)noDocumentMenus;
    for (QMenu* menu : documentMenus)
        window.menuBar()->addMenu(menu);

    BuildToolBar(window, QStringLiteral("Main"), MAIN_TOOLBAR);
    BuildToolBar(window, QStringLiteral("Acquisition"), ACQUISITION_TOOLBAR);

    auto* message = new QLabel(QStringLiteral("Ready"));
    auto* status = new QLabel;
    status->setFixedWidth(STATUS_PANE_WIDTH);
    auto* instrument = new QLabel(QStringLiteral("Controller connected"));
    window.statusBar()->addWidget(message, 1);
    window.statusBar()->addPermanentWidget(status);
    window.statusBar()->addPermanentWidget(instrument);

    auto* pane = new QDockWidget(QStringLiteral("Control"), &window);
    auto* form = new QWidget;
    auto* formLayout = new QVBoxLayout(form);
    formLayout->addWidget(FieldGroup(QStringLiteral("First"), 2));
    formLayout->addWidget(FieldGroup(QStringLiteral("Second"), 3));
    formLayout->addWidget(FieldGroup(QStringLiteral("Third"), 2));
    formLayout->addStretch();
    pane->setWidget(form);
    window.addDockWidget(Qt::RightDockWidgetArea, pane);
    window.resizeDocks({pane}, {PANE_WIDTH}, Qt::Horizontal);

    auto* content = new QWidget;
    auto* contentLayout = new QHBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    auto* infoBar = new QLabel(QStringLiteral("Region\nCycle"));
    infoBar->setFrameShape(QFrame::StyledPanel);
    contentLayout->addWidget(infoBar);
    contentLayout->addWidget(new TextView, 1);
    QMdiSubWindow* child = mdiArea->addSubWindow(content);
    child->setWindowTitle(QStringLiteral("Document1"));
    child->resize(600, 400);
    child->show();

    window.resize(1000, 700);
    window.show();
    return application.exec();
}
