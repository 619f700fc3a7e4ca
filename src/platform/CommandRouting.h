// Command routing: numeric command ids bound to actions, handlers and update handlers
// offered by command targets and looked up along view, document, frame and application.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAction;
class QMenu;

namespace platform {

// What an update handler says about one command: enabled, checked, its text. Whatever the
// handler leaves unsaid keeps its present state, except enabled (see CCommandRouter).
class CCmdUI {
public:
    explicit CCmdUI(unsigned id) : m_nID(id) {}

    void Enable(bool on = true) { m_enabled = on; }
    void SetCheck(int check = 1) { m_check = check; } // 0 clear, 1 checked, 2 indeterminate (shown checked)
    void SetRadio(bool on = true) { m_check = on ? 1 : 0; }
    void SetText(const QString& text) { m_text = text; }

    bool EnableChanged() const { return m_enabled.has_value(); }
    bool IsEnabled() const { return m_enabled.value_or(false); }
    bool CheckChanged() const { return m_check.has_value(); }
    int Check() const { return m_check.value_or(0); }
    bool TextChanged() const { return m_text.has_value(); }
    QString Text() const { return m_text.value_or(QString()); }

    const unsigned m_nID;

private:
    std::optional<bool> m_enabled;
    std::optional<int> m_check;
    std::optional<QString> m_text;
};

// Something that handles commands: a view, a document, a frame or the application. Its
// handlers are registered by id (or id range); a later registration of an id takes
// precedence over an earlier one, so a derived class's constructor overrides its base's.
class CCommandTarget {
public:
    using CommandHandler = std::function<void()>;
    using RangeHandler = std::function<void(unsigned id)>;
    using UpdateHandler = std::function<void(CCmdUI& cmdUI)>;

    CCommandTarget() = default;
    virtual ~CCommandTarget(); // routers forget the target
    CCommandTarget(const CCommandTarget&) = delete;
    CCommandTarget& operator=(const CCommandTarget&) = delete;

    void AddCommand(unsigned id, CommandHandler handler);
    void AddCommandRange(unsigned first, unsigned last, RangeHandler handler);
    void AddUpdate(unsigned id, UpdateHandler handler);
    void AddUpdateRange(unsigned first, unsigned last, UpdateHandler handler);

    bool HasCommandHandler(unsigned id) const;
    bool HasUpdateHandler(unsigned id) const;

    // Runs this target's handler of id; false when it has none.
    virtual bool OnCmdMsg(unsigned id);
    // Runs this target's update handler of cmdUI's id; false when it has none.
    virtual bool OnUpdateCmdMsg(CCmdUI& cmdUI);

private:
    // A handler of the ids first..last.
    template <typename Handler>
    struct Entry {
        unsigned first;
        unsigned last;
        Handler handler;
        bool Covers(unsigned id) const { return id >= first && id <= last; }
    };
    std::vector<Entry<RangeHandler>> m_commands;
    std::vector<Entry<UpdateHandler>> m_updates;
};

// The router of one main frame: knows the chain view -> document -> frame -> application,
// owns the actions of the command ids and keeps their enabled, checked and text states up
// to date through update passes (when a menu is about to show, on an idle timer, after a
// command). Lives on the UI thread.
class CCommandRouter : public QObject {
    Q_OBJECT
public:
    explicit CCommandRouter(QObject* parent = nullptr);
    ~CCommandRouter() override;

    void SetActiveView(CCommandTarget* view);
    void SetActiveDocument(CCommandTarget* document);
    void SetFrame(CCommandTarget* frame);
    void SetApplication(CCommandTarget* application);
    CCommandTarget* ActiveView() const { return m_view; }
    CCommandTarget* ActiveDocument() const { return m_document; }
    CCommandTarget* Frame() const { return m_frame; }
    CCommandTarget* Application() const { return m_application; }
    // The targets present, in routing order.
    std::vector<CCommandTarget*> Chain() const;

    // A command from a menu, a toolbar, a shortcut or the program (WM_COMMAND): run unless
    // the update pass finds it disabled; the first target of the chain with a handler runs
    // it. True when a handler ran.
    bool OnCommand(unsigned id);
    // The update pass of one id: the first target with an update handler gives the state;
    // when it does not set the enabled state (or no target has an update handler), the
    // command is enabled exactly when some target has a handler for it.
    CCmdUI QueryState(unsigned id) const;

    // A new action for id; a text "&Open...\tCtrl+O" gives the shortcut after the tab when
    // none is given. Triggering the action sends the command.
    QAction* CreateAction(unsigned id, const QString& text, const QKeySequence& shortcut = QKeySequence());
    // Adds the action of id with this text to menu, reusing an action of id that has the
    // same text (so the same command in two menus is one action with one shortcut).
    QAction* AddToMenu(QMenu* menu, unsigned id, const QString& text, const QKeySequence& shortcut = QKeySequence());
    QAction* Action(unsigned id) const; // the first action of id, or null
    QList<QAction*> Actions(unsigned id) const;
    static unsigned CommandId(const QAction* action); // 0 for an action without a command

    void UpdateCommand(unsigned id); // every action of id
    void UpdateMenu(QMenu* menu);    // the command actions of menu
    void UpdateAll();                // every action of the router
    // Runs UpdateMenu whenever menu or one of its submenus is about to show.
    void AttachMenu(QMenu* menu);
    // The idle update pass for toolbars (and shortcuts): UpdateAll every intervalMs.
    void StartIdleUpdates(int intervalMs = 250);
    void StopIdleUpdates();
    bool IdleUpdatesRunning() const { return m_idleTimer.isActive(); }

private:
    friend class CCommandTarget;
    void Forget(CCommandTarget* target);
    void ApplyState(QAction* action, const CCmdUI& state);
    void OnTriggered(unsigned id);

    CCommandTarget* m_view = nullptr;
    CCommandTarget* m_document = nullptr;
    CCommandTarget* m_frame = nullptr;
    CCommandTarget* m_application = nullptr;
    std::multimap<unsigned, QAction*> m_actions;
    QTimer m_idleTimer;
};

} // namespace platform
