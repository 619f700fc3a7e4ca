// Command targets, the routing of commands and update passes along the active chain, and
// the actions of the command ids.
#include "platform/CommandRouting.h"

#include "platform/Prompts.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <new>

namespace platform {

namespace {

const char* const COMMAND_ID_PROPERTY = "kivraCommandId";
const char* const ATTACHED_ROUTER_PROPERTY = "kivraCommandRouter";

// Every router of the process (UI thread only), so that a target going away is forgotten.
std::vector<CCommandRouter*>& Routers()
{
    static std::vector<CCommandRouter*> routers;
    return routers;
}

// A menu text without the shortcut that may follow a tab.
QString MenuLabel(const QString& text)
{
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return tab >= 0 ? text.left(tab) : text;
}

// The latest registered entry that covers id (it takes precedence), or null.
template <typename Entry>
const Entry* LatestCovering(const std::vector<Entry>& entries, unsigned id)
{
    const auto it = std::find_if(entries.rbegin(), entries.rend(), [id](const Entry& e) { return e.Covers(id); });
    return it == entries.rend() ? nullptr : &*it;
}

} // namespace

// --- CCommandTarget --------------------------------------------------------

CCommandTarget::~CCommandTarget()
{
    for (CCommandRouter* router : Routers())
        router->Forget(this);
}

void CCommandTarget::AddCommand(unsigned id, CommandHandler handler)
{
    m_commands.push_back({id, id, [handler = std::move(handler)](unsigned) { handler(); }});
}

void CCommandTarget::AddCommandRange(unsigned first, unsigned last, RangeHandler handler)
{
    m_commands.push_back({first, last, std::move(handler)});
}

void CCommandTarget::AddUpdate(unsigned id, UpdateHandler handler)
{
    m_updates.push_back({id, id, std::move(handler)});
}

void CCommandTarget::AddUpdateRange(unsigned first, unsigned last, UpdateHandler handler)
{
    m_updates.push_back({first, last, std::move(handler)});
}

bool CCommandTarget::HasCommandHandler(unsigned id) const { return LatestCovering(m_commands, id) != nullptr; }

bool CCommandTarget::HasUpdateHandler(unsigned id) const { return LatestCovering(m_updates, id) != nullptr; }

bool CCommandTarget::OnCmdMsg(unsigned id)
{
    const auto* entry = LatestCovering(m_commands, id);
    if (!entry)
        return false;
    // A copy: the handler may destroy this target (closing a document).
    const RangeHandler handler = entry->handler;
    handler(id);
    return true;
}

bool CCommandTarget::OnUpdateCmdMsg(CCmdUI& cmdUI)
{
    const auto* entry = LatestCovering(m_updates, cmdUI.m_nID);
    if (!entry)
        return false;
    const UpdateHandler handler = entry->handler;
    handler(cmdUI);
    return true;
}

// --- CCommandRouter --------------------------------------------------------

CCommandRouter::CCommandRouter(QObject* parent) : QObject(parent)
{
    Routers().push_back(this);
    connect(&m_idleTimer, &QTimer::timeout, this, &CCommandRouter::UpdateAll);
}

CCommandRouter::~CCommandRouter()
{
    auto& routers = Routers();
    routers.erase(std::remove(routers.begin(), routers.end(), this), routers.end());
}

void CCommandRouter::SetActiveView(CCommandTarget* view) { m_view = view; }
void CCommandRouter::SetActiveDocument(CCommandTarget* document) { m_document = document; }
void CCommandRouter::SetFrame(CCommandTarget* frame) { m_frame = frame; }
void CCommandRouter::SetApplication(CCommandTarget* application) { m_application = application; }

void CCommandRouter::Forget(CCommandTarget* target)
{
    for (CCommandTarget** slot : {&m_view, &m_document, &m_frame, &m_application}) {
        if (*slot == target)
            *slot = nullptr;
    }
}

std::vector<CCommandTarget*> CCommandRouter::Chain() const
{
    std::vector<CCommandTarget*> chain;
    for (CCommandTarget* target : {m_view, m_document, m_frame, m_application}) {
        if (target && std::find(chain.begin(), chain.end(), target) == chain.end())
            chain.push_back(target);
    }
    return chain;
}

CCmdUI CCommandRouter::QueryState(unsigned id) const
{
    CCmdUI state(id);
    const std::vector<CCommandTarget*> chain = Chain();
    for (CCommandTarget* target : chain) {
        if (target->OnUpdateCmdMsg(state))
            break;
    }
    if (!state.EnableChanged()) {
        state.Enable(std::any_of(chain.begin(), chain.end(),
                                 [id](const CCommandTarget* t) { return t->HasCommandHandler(id); }));
    }
    return state;
}

bool CCommandRouter::OnCommand(unsigned id)
{
    // A command that became disabled since its item was last updated is not run.
    if (!QueryState(id).IsEnabled())
        return false;
    for (CCommandTarget* target : Chain()) {
        if (target->OnCmdMsg(id))
            return true;
    }
    return false;
}

void CCommandRouter::OnTriggered(unsigned id)
{
    QPointer<CCommandRouter> self(this);
    // A command that runs out of memory (an open, an import, an export or a paste of a
    // large file) has let go of what it built on the way out; the user is told and the
    // program goes on with its documents.
    try {
        OnCommand(id);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(qobject_cast<QWidget*>(parent()));
    }
    // The handler may have closed the frame that owns this router. Qt toggled the check
    // mark of a checkable action on its own; the update pass shows the true state again.
    if (self)
        UpdateCommand(id);
}

QAction* CCommandRouter::CreateAction(unsigned id, const QString& text, const QKeySequence& shortcut)
{
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    QKeySequence keys = shortcut;
    if (tab >= 0 && keys.isEmpty())
        keys = QKeySequence::fromString(text.mid(tab + 1), QKeySequence::PortableText);
    auto* action = new QAction(MenuLabel(text), this);
    action->setShortcut(keys);
    action->setProperty(COMMAND_ID_PROPERTY, id);
    m_actions.emplace(id, action);
    connect(action, &QAction::triggered, this, [this, id] { OnTriggered(id); });
    connect(action, &QObject::destroyed, this, [this, action] {
        for (auto it = m_actions.begin(); it != m_actions.end();) {
            it = it->second == action ? m_actions.erase(it) : std::next(it);
        }
    });
    return action;
}

QAction* CCommandRouter::AddToMenu(QMenu* menu, unsigned id, const QString& text, const QKeySequence& shortcut)
{
    const QString label = MenuLabel(text);
    QAction* action = nullptr;
    for (QAction* existing : Actions(id)) {
        if (existing->text() == label) {
            action = existing;
            break;
        }
    }
    if (!action)
        action = CreateAction(id, text, shortcut);
    menu->addAction(action);
    return action;
}

QAction* CCommandRouter::Action(unsigned id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

QList<QAction*> CCommandRouter::Actions(unsigned id) const
{
    QList<QAction*> actions;
    const auto range = m_actions.equal_range(id);
    for (auto it = range.first; it != range.second; ++it)
        actions.append(it->second);
    return actions;
}

unsigned CCommandRouter::CommandId(const QAction* action)
{
    return action ? action->property(COMMAND_ID_PROPERTY).toUInt() : 0;
}

void CCommandRouter::ApplyState(QAction* action, const CCmdUI& state)
{
    action->setEnabled(state.IsEnabled());
    if (state.CheckChanged()) {
        action->setCheckable(true);
        action->setChecked(state.Check() != 0);
    }
    if (state.TextChanged())
        action->setText(state.Text());
}

void CCommandRouter::UpdateCommand(unsigned id)
{
    const QList<QAction*> actions = Actions(id);
    if (actions.isEmpty())
        return;
    const CCmdUI state = QueryState(id);
    for (QAction* action : actions)
        ApplyState(action, state);
}

void CCommandRouter::UpdateMenu(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        const unsigned id = CommandId(action);
        if (id != 0 && action->parent() == this)
            ApplyState(action, QueryState(id));
    }
}

void CCommandRouter::UpdateAll()
{
    std::vector<unsigned> ids;
    for (const auto& entry : m_actions) {
        if (ids.empty() || ids.back() != entry.first)
            ids.push_back(entry.first);
    }
    for (unsigned id : ids)
        UpdateCommand(id);
}

void CCommandRouter::AttachMenu(QMenu* menu)
{
    if (!menu)
        return;
    // Connected once per menu, however often it is attached.
    const QVariant attached = menu->property(ATTACHED_ROUTER_PROPERTY);
    if (!attached.isValid() || attached.value<QObject*>() != this) {
        menu->setProperty(ATTACHED_ROUTER_PROPERTY, QVariant::fromValue<QObject*>(this));
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
    }
    for (QAction* action : menu->actions())
        AttachMenu(action->menu());
}

void CCommandRouter::StartIdleUpdates(int intervalMs) { m_idleTimer.start(qMax(1, intervalMs)); }

void CCommandRouter::StopIdleUpdates() { m_idleTimer.stop(); }

} // namespace platform
