// The program's main window: the document windows in a multiple-document area, the two main
// menus, the main and acquisition toolbars with the region and cycle selectors, the status
// bar with the message pane and status panes 1 and 2, the docking pane "Electron Gun
// Control", the 10 s emission read-out, and the message target and data endpoint through
// which workers, the automation run and the picoammeter program reach the window.
#pragma once

#include "app/CycleComboButton.h"
#include "app/RegionComboButton.h"
#include "app/ViewFrame.h"
#include "instrument/PaneElectronGunControl.h"
#include "platform/CommandRouting.h"
#include "platform/UiBridge.h"
#include "platform/WindowData.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <vector>

class CQuillonApp;
class CQuillonDoc;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace platform {
class CDocument;
}

class CMainFrame : public QMainWindow,
                   public platform::IMessageTarget,
                   public platform::CCommandTarget,
                   public IViewFrame {
    Q_OBJECT
public:
    static constexpr unsigned IDR_MAIN_TOOLBAR = 300;
    static constexpr unsigned IDR_ACQUISITION_TOOLBAR = 134;
    static constexpr unsigned ID_GUN_CONTROL_PANE = 376;
    static constexpr int EMISSION_TIMER_MS = 10000;
    static constexpr int SELECTOR_WIDTH = 72;
    static constexpr int GUN_PANE_WIDTH = 216;
    // A new document window's size where the area has room for it.
    static constexpr int DOCUMENT_FRAME_WIDTH = 600;
    static constexpr int DOCUMENT_FRAME_HEIGHT = 400;
    // String: the emission reading was over its limit.
    static constexpr unsigned IDS_EMISSION_OVER_LIMIT = 133;

    // Builds the window with its menus, bars and pane, starts the emission timer, opens the
    // window's data endpoint and becomes the program's main window target (SendToMainWindow)
    // for its life.
    explicit CMainFrame(CQuillonApp& app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The program's window messages; wParam and the answer as each handler says. Unknown
    // messages answer 0.
    platform::LRESULT HandleMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam) override;

    // WM_SET_MESSAGE_TEXT, WM_SET_STATUS_TEXT, WM_SET_INSTRUMENT_STATUS_TEXT: wParam points
    // to the QString to show (it lives on the sender's stack until the handler returns).
    void SetMessageText(const QString& text);          // pane 0
    void SetStatusText(const QString& text);           // pane 1
    void SetInstrumentStatusText(const QString& text); // pane 2
    QString MessageText() const;
    QString StatusText() const;
    QString InstrumentStatusText() const;

    // The emission read-out of every tick of the 10 s timer: with the filament on, the
    // controller's status reading (its cached value while an acquisition runs) in pane 2
    // as "%3f" (uA), and message 133 when the reading tripped the limit. With the filament
    // off nothing is read and pane 2 keeps its text.
    void OnTimer();
    QTimer& EmissionTimer() { return m_emissionTimer; }

    // The picoammeter program's reply and any other data message of the window: handed to
    // the record of the acquisition awaiting it, which takes only the awaited reply. 1.
    platform::LRESULT OnCopyData(const platform::CopyDataMessage& message);
    // Delivers the data messages waiting at the window's endpoint (from any thread); false
    // when none was there.
    bool PollCopyData();
    // Why the window's endpoint for data messages could not be registered; empty when it
    // was. Without it every request to another program's window fails.
    const QString& DataEndpointProblem() const { return m_dataEndpointProblem; }

    // A child window for the document in the document area, shown and made active. A
    // program document gets a view (with its information bar at the left), which the
    // document tells of its changes and which takes its initial update.
    QWidget* CreateDocumentFrame(platform::CDocument& document);
    // The document of the active child window, or null.
    platform::CDocument* GetActiveDocument() const;
    // The view of the active child window, or null.
    CQuillonView* GetActiveDocView() const;
    CQuillonView* GetActiveQuillonView() const override { return GetActiveDocView(); }
    // A new window on the document (the framework's New Window), whose view then shows the
    // region named (empty: the whole acquisition).
    void OpenRegionWindow(platform::CDocument& document, const QString& regionName);
    // Display All Regions: a window on the whole acquisition unless one shows it, one per
    // region that no window shows, then every window tiled one above the other.
    void OnDisplayAllRegions();

    // The toolbars and their selectors; null when absent.
    QToolBar* MainToolBar() const { return m_mainToolBar; }
    QToolBar* AcquisitionToolBar() const { return m_acquisitionToolBar; }
    CRegionComboButton* GetRegionCombo() const override;
    CCycleComboButton* GetCycleCombo() const override;
    // A toolbar's reset: the main toolbar (300) gets fresh region and cycle selectors in
    // place of the buttons of commands 33009 and 33010; other toolbars stay as loaded. 1.
    platform::LRESULT OnResetToolbar(unsigned toolbarId);

    // The docking pane "Electron Gun Control"; its panel locks (all controls disabled) while
    // the conditioning window runs and shows the standby after a conditioning that ends in it.
    CPaneElectronGunControl* GunControlPane() const { return m_gunPane; }
    void LockGunControlPane(bool lock);
    void SetGunPaneStandby(bool standby);

    // The menu in the menu bar: 127 while a document window is open, 126 otherwise.
    unsigned CurrentMenuId() const { return m_nMenuId; }
    QMdiArea* MdiArea() const { return m_mdiArea; }
    platform::CCommandRouter& Router() { return m_router; }
    platform::CCommandRouter* GetCommandRouter() override { return &m_router; }

protected:
    // Closing asks the application (a running sputter, automation or acquisition refuses,
    // documents may ask to be saved); a window that closes keeps its placement.
    void closeEvent(QCloseEvent* event) override;
    // Files dropped on the window are opened as documents.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBars();
    void CreateStatusBar();
    void CreateGunControlPane();
    void AddCommands();
    QToolBar* LoadToolBar(unsigned toolbarId, const QString& title, const std::vector<unsigned>& buttons);
    void ReplaceWithSelector(QToolBar* toolbar, unsigned commandId);

    // The active child window decides the routing chain's document and view, the menu and
    // the window title.
    void UpdateActiveTargets();
    // "Kivra - " and the active document's title ("Kivra - [title]" while its window is
    // maximised), or "Kivra" alone without one.
    void UpdateFrameTitle();
    void ApplyFrameTitle();
    QMdiSubWindow* ActiveChild() const;
    platform::CDocument* DocumentOfChild(const QMdiSubWindow* child) const;
    static CQuillonView* ViewOfChild(const QMdiSubWindow* child);
    CQuillonDoc* GetActiveQuillonDoc() const;
    void ShowMenu(unsigned menuId);

    void AddRecentFileItems(QMenu* fileMenu);
    void ShowRecentFileItems();
    void ShowWindowList(QMenu* windowMenu);
    void TileChildren(bool horizontally);
    void CascadeChildren();
    // The height of a child window's caption.
    static int CaptionHeight(const QMdiSubWindow& child);
    void ArrangeMinimizedChildren();
    // A new document window one caption lower and further right than the window opened
    // before it (the top-left corner when it would leave the area, or for the first),
    // never larger than the area.
    void PlaceNewDocumentFrame(QMdiSubWindow& frame);
    static void ToggleVisible(QWidget* widget);

    // WM_ACQUISITION_PROGRESS: wParam the document, lParam the progress code; the
    // document's completion step and its answer.
    platform::LRESULT OnAcquisitionProgress(platform::WPARAM document, platform::LPARAM progress);
    // WM_AUTOMATION_ACQUISITION_SAVED: wParam the document, closed outside every
    // conversation wait.
    platform::LRESULT OnAutomationAcquisitionSaved(platform::WPARAM document);
    void CloseAutomationDocument(platform::WPARAM document);

    CQuillonApp& m_app;
    platform::CCommandRouter m_router;
    QMdiArea* m_mdiArea = nullptr;
    QLabel* m_messagePane = nullptr;
    QLabel* m_statusPane = nullptr;
    QLabel* m_instrumentPane = nullptr;
    QList<QMenu*> m_noDocumentMenus;
    QList<QMenu*> m_documentMenus;
    unsigned m_nMenuId = 0;
    QToolBar* m_mainToolBar = nullptr;
    QToolBar* m_acquisitionToolBar = nullptr;
    QPointer<CRegionComboButton> m_regionCombo;
    QPointer<CCycleComboButton> m_cycleCombo;
    CPaneElectronGunControl* m_gunPane = nullptr;
    QPointer<CQuillonView> m_activeView; // the view told of its activation last
    QPointer<QMdiSubWindow> m_lastNewFrame; // the document window opened last
    QTimer m_emissionTimer;
    platform::CWindowDataEndpoint* m_dataEndpoint = nullptr;
    QString m_dataEndpointProblem; // why the endpoint could not be registered
};
