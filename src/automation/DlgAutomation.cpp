// The automation window.
#include "automation/DlgAutomation.h"

#include "automation/AutomationControl.h"
#include "automation/AutomationEventAcquisition.h"
#include "automation/AutomationEventSputter.h"
#include "instrument/DialogRoutines.h"
#include "platform/Messages.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "platform/UpDownControl.h"

#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The message OnRemoveAll shows to ask before every event is deleted.
constexpr unsigned IDS_CLEAR_ALL_EVENTS = 159;
// A typed sputter time must lie in this range, in minutes; OnAddSputter checks it before an event
// is added.
constexpr float kMinimumMinutes = 0.1f;
constexpr float kMaximumMinutes = 1440.0f;
// The spin arrows step by 0.1 minute and stop at 1 minute, which is above the 0.1 that may be
// typed.
constexpr float kSpinMinimumMinutes = 1.0f;
constexpr float kSpinStepMinutes = 0.1f;
// RefreshEntry cuts entry texts longer than this.
constexpr int kMaximumListText = 255;

// Auto-default is off, so a button that takes focus does not become the one Enter presses.
QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

// A null name leaves the object name unset; the text may be filled in later.
QLabel* Label(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QLatin1String(name));
    return label;
}

// The run buttons' pictures (our own drawings): a triangle, two bars and a square.
QIcon ControlIcon(int kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Kind 0 is the Run picture, 1 the Pause picture and any other value the Stop picture.
    if (kind == 0) {
        painter.setBrush(QColor(0, 140, 0));
        painter.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
    } else if (kind == 1) {
        painter.setBrush(QColor(0, 0, 160));
        painter.drawRect(4, 3, 3, 10);
        painter.drawRect(9, 3, 3, 10);
    } else {
        painter.setBrush(QColor(190, 0, 0));
        painter.drawRect(3, 3, 10, 10);
    }
    return QIcon(pixmap);
}

} // namespace

// ---- The list ---------------------------------------------------------------------------

void CAutomationEventListView::dropEvent(QDropEvent* event)
{
    // The dragged row is the current row, read before anything changes; a drop below the last
    // entry finds no item and passes -1, the end.
    const int drag = currentRow();
    const QListWidgetItem* target = itemAt(event->position().toPoint());
    // The drop is accepted with no action, so the list neither moves nor removes the entry itself;
    // onDrop does the move.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (onDrop && drag >= 0)
        onDrop(drag, target ? row(target) : -1);
}

void CAutomationEventListView::keyPressEvent(QKeyEvent* event)
{
    // Delete removes the selected event through onDelete and is not passed on; every other key,
    // and Delete when onDelete is empty, goes to the list.
    if (event->key() == Qt::Key_Delete && onDelete) {
        onDelete();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// ---- The window -------------------------------------------------------------------------

QIcon CDlgAutomation::EventImage(int index)
{
    // Indexes 0 to 2 draw a square, a circle and a triangle; 3 to 5 draw the same shapes lighter,
    // with a green tick.
    static const QColor colours[3] = {QColor(40, 90, 200), QColor(0, 150, 60), QColor(220, 120, 0)};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Index 4, for example, gives type 1 and done: a pale green circle with a tick.
    const int type = index % 3;
    const bool done = index >= 3;
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(done ? colours[type].lighter(160) : colours[type]);
    if (type == 0)
        painter.drawRect(2, 2, 11, 11);
    else if (type == 1)
        painter.drawEllipse(2, 2, 11, 11);
    else
        painter.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(14, 14), QPointF(2, 14)}));
    if (done) {
        painter.setPen(QPen(QColor(0, 110, 0), 2.2));
        painter.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(7, 12), QPointF(14, 3)}));
    }
    return QIcon(pixmap);
}

CDlgAutomation::CDlgAutomation(CAutomationControl* control, QWidget* parent)
    : CDialogExt(IDD, parent), m_pControl(control)
{
    setObjectName(QStringLiteral("IDD_273"));
    setWindowTitle(QStringLiteral("Automation"));
    // The window is modeless, and the constructor's last line shows it, so the caller needs no
    // exec or show.
    setModal(false);

    // The schedule.
    auto* scheduleGroup = new QGroupBox(QStringLiteral("&Event Schedule"), this);
    m_list = new CAutomationEventListView(scheduleGroup);
    m_list->setObjectName(QStringLiteral("IDC_1584"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIconSize(QSize(16, 16));
    m_list->setDragEnabled(true);
    // Dragging is on, but dropEvent makes the move itself through onDrop.
    m_list->setAcceptDrops(true);
    m_list->setDropIndicatorShown(true);
    m_list->setDragDropMode(QAbstractItemView::DragDrop);
    m_list->setDefaultDropAction(Qt::MoveAction);
    // Drops and the Delete key are handed to the window, which keeps the list and the control's
    // schedule in step.
    m_list->onDrop = [this](int drag, int drop) { DropDraggedItem(drag, drop); };
    m_list->onDelete = [this] { OnRemove(); };
    m_load = Button(scheduleGroup, "IDC_1289", QStringLiteral("&Load..."));
    m_save = Button(scheduleGroup, "IDC_1290", QStringLiteral("&Save..."));
    m_clone = Button(scheduleGroup, "IDC_1618", QStringLiteral("&Clone"));
    m_remove = Button(scheduleGroup, "IDC_1595", QStringLiteral("&Remove"));
    m_removeAll = Button(scheduleGroup, "IDC_1588", QStringLiteral("Remove &All"));
    auto* scheduleButtons = new QHBoxLayout;
    for (QPushButton* button : {m_load, m_save, m_clone, m_remove, m_removeAll})
        scheduleButtons->addWidget(button);
    auto* scheduleLayout = new QVBoxLayout(scheduleGroup);
    scheduleLayout->addWidget(m_list);
    scheduleLayout->addLayout(scheduleButtons);

    m_status = Label(this, "IDC_1308");
    m_status->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    // The selected event.
    m_selectedGroup = new QGroupBox(QStringLiteral("Selected Event"), this);
    m_selectedGroup->setObjectName(QStringLiteral("IDC_1597"));
    auto* commentLabel = Label(m_selectedGroup, "IDC_1598", QStringLiteral("&Comment:"));
    m_comment = new QLineEdit(m_selectedGroup);
    m_comment->setObjectName(QStringLiteral("IDC_1503"));
    commentLabel->setBuddy(m_comment);
    auto* detailsLabel = Label(m_selectedGroup, "IDC_1599", QStringLiteral("Details:"));
    m_details = Label(m_selectedGroup, "IDC_1594");
    m_details->setMinimumHeight(64);
    m_details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_saveNameGroup = new QGroupBox(QStringLiteral("Save &File Name"), m_selectedGroup);
    m_saveNameGroup->setObjectName(QStringLiteral("IDC_1617"));
    m_saveName = Label(m_saveNameGroup, "IDC_1600");
    m_options = Button(m_saveNameGroup, "IDC_1612", QStringLiteral("&Options..."));
    auto* saveNameLayout = new QHBoxLayout(m_saveNameGroup);
    saveNameLayout->addWidget(m_saveName, 1);
    saveNameLayout->addWidget(m_options);
    auto* selectedLayout = new QGridLayout(m_selectedGroup);
    selectedLayout->addWidget(commentLabel, 0, 0);
    selectedLayout->addWidget(m_comment, 0, 1);
    selectedLayout->addWidget(detailsLabel, 1, 0, Qt::AlignTop);
    selectedLayout->addWidget(m_details, 1, 1);
    selectedLayout->addWidget(m_saveNameGroup, 2, 0, 1, 2);

    // Adding events.
    m_addGroup = new QGroupBox(QStringLiteral("Add Events"), this);
    m_addGroup->setObjectName(QStringLiteral("IDC_1607"));
    m_addStage = Button(m_addGroup, "IDC_1590", QStringLiteral("Sta&ge"));
    m_addAcquisition = Button(m_addGroup, "IDC_1591", QStringLiteral("&Acquisition"));
    m_addSputter = Button(m_addGroup, "IDC_1592", QStringLiteral("S&putter"));
    // The sputter time field starts at one minute.
    m_minutes = new QLineEdit(QStringLiteral("1"), m_addGroup);
    m_minutes->setObjectName(QStringLiteral("IDC_1601"));
    m_minutesSpin = new platform::CUpDownControl(m_addGroup);
    m_minutesSpin->setObjectName(QStringLiteral("IDC_1602"));
    // The spin control's notifications go to OnSputterSpin, which writes the new time into the
    // minutes field.
    m_minutesSpin->SetHandler([this](NMUPDOWN& notify) { OnSputterSpin(notify); });
    m_minutesLabel = Label(m_addGroup, "IDC_1608", QStringLiteral("mins."));
    auto* addLayout = new QHBoxLayout(m_addGroup);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_addStage, m_addAcquisition, m_addSputter, m_minutes,
                                                           m_minutesSpin, m_minutesLabel})
        addLayout->addWidget(widget);

    // The run.
    auto* controlGroup = new QGroupBox(QStringLiteral("Control"), this);
    m_run = Button(controlGroup, "IDC_1585", QStringLiteral("&Run"));
    m_run->setIcon(ControlIcon(0));
    // The pause button shows only its picture, so its name is given as a tool tip.
    m_pause = Button(controlGroup, "IDC_1483", QString());
    m_pause->setIcon(ControlIcon(1));
    m_pause->setToolTip(QStringLiteral("Pause"));
    m_stopNow = Button(controlGroup, "IDC_1596", QStringLiteral("Stop &Now"));
    m_stopNow->setIcon(ControlIcon(2));
    auto* controlLayout = new QHBoxLayout(controlGroup);
    controlLayout->addWidget(m_run);
    controlLayout->addWidget(m_pause);
    controlLayout->addWidget(m_stopNow);

    m_viewLog = Button(this, "IDC_1593", QStringLiteral("View &Log"));
    auto* close = Button(this, "IDCANCEL", QStringLiteral("Close"));
    auto* help = Button(this, "IDHELP", QStringLiteral("&Help"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(controlGroup);
    bottom->addStretch(1);
    bottom->addWidget(m_viewLog);
    bottom->addWidget(close);
    bottom->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scheduleGroup, 1);
    layout->addWidget(m_status);
    layout->addWidget(m_selectedGroup);
    layout->addWidget(m_addGroup);
    layout->addLayout(bottom);

    connect(m_load, &QPushButton::clicked, this, [this] { OnLoad(); });
    connect(m_save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_clone, &QPushButton::clicked, this, [this] { OnClone(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_removeAll, &QPushButton::clicked, this, [this] { OnRemoveAll(); });
    connect(m_options, &QPushButton::clicked, this, [this] { OnOptions(); });
    connect(m_addStage, &QPushButton::clicked, this, [this] { OnAddStage(); });
    connect(m_addAcquisition, &QPushButton::clicked, this, [this] { OnAddAcquisition(); });
    connect(m_addSputter, &QPushButton::clicked, this, [this] { OnAddSputter(); });
    connect(m_run, &QPushButton::clicked, this, [this] { OnRun(); });
    connect(m_pause, &QPushButton::clicked, this, [this] { OnPause(); });
    connect(m_stopNow, &QPushButton::clicked, this, [this] { OnStopNow(); });
    connect(m_viewLog, &QPushButton::clicked, this, [this] { OnViewLog(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    // textEdited fires only for the user's typing, not for setText, so filling or resetting the
    // field in code does not call OnCommentChange again.
    connect(m_comment, &QLineEdit::textEdited, this, [this](const QString& text) { OnCommentChange(text); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { OnItemChanged(); });

    // The first state follows the control, so a window opened during a run enables only Pause and
    // Stop Now.
    SetRunState(m_pControl && m_pControl->IsRunning() ? RunState::Running : RunState::Idle);
    show();
}

CDlgAutomation::~CDlgAutomation()
{
    // ClearDialog tells the control that this window is going.
    if (m_pControl)
        m_pControl->ClearDialog(this);
}

// ---- Enabling ---------------------------------------------------------------------------

void CDlgAutomation::SetRunState(RunState state)
{
    // Every state change goes through here, so the enabling of all controls follows it.
    m_runState = state;
    EnableRunControls();
}

void CDlgAutomation::EnableRunControls()
{
    const bool running = m_runState == RunState::Running;
    // While a stopped run is still ending, nothing that edits the schedule is offered.
    const bool idle = m_runState == RunState::Idle;
    // In Stopping neither set is on: Pause and Stop Now need Running, and the rest needs Idle.
    m_pause->setEnabled(running);
    m_stopNow->setEnabled(running);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_run, m_load, m_save, m_removeAll, m_addStage, m_addAcquisition,
                                                           m_addSputter, m_minutes, m_minutesSpin, m_addGroup,
                                                           m_minutesLabel, m_viewLog})
        widget->setEnabled(idle);
    EnableEventControls();
}

void CDlgAutomation::EnableEventControls()
{
    // The event controls need an idle run and a selected event; the save-file name and its Options
    // button also need that event to be an acquisition.
    const bool selected = m_runState == RunState::Idle && m_pSelectedEvent;
    for (QWidget* widget : std::initializer_list<QWidget*>{m_selectedGroup, m_comment, m_details, m_remove, m_clone})
        widget->setEnabled(selected);
    const bool acquisition = selected && m_pSelectedEvent->GetType() == AUTOMATION_EVENT_ACQUISITION;
    for (QWidget* widget : std::initializer_list<QWidget*>{m_saveNameGroup, m_saveName, m_options})
        widget->setEnabled(acquisition);
}

// ---- Entries ----------------------------------------------------------------------------

int CDlgAutomation::RowOf(const CAutomationEvent* event) const
{
    // A linear search for the entry whose stored pointer equals event; -1 when no entry holds it.
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->data(Qt::UserRole).value<void*>() == event)
            return row;
    }
    return -1;
}

void CDlgAutomation::RefreshEntry(int row)
{
    // A row outside the list, such as -1 from RowOf, finds no item and changes nothing.
    QListWidgetItem* item = m_list->item(row);
    if (!item)
        return;
    auto* event = static_cast<CAutomationEvent*>(item->data(Qt::UserRole).value<void*>());
    QString text;
    event->GetListText(text);
    item->setText(text.left(kMaximumListText));
    // The image index is the event type, plus 3 once the event is done; a finished event of type 2
    // shows image 5. The index is kept under IMAGE_ROLE as well as drawn.
    const int image = event->GetType() + (event->m_bDone ? 3 : 0);
    item->setData(IMAGE_ROLE, image);
    item->setIcon(EventImage(image));
}

void CDlgAutomation::RefreshAllEntries()
{
    for (int row = 0; row < m_list->count(); ++row)
        RefreshEntry(row);
}

void CDlgAutomation::InsertEntry(CAutomationEvent* event, int row)
{
    auto* item = new QListWidgetItem;
    // The entry keeps only a pointer to the event; the list does not own the event and does not
    // delete it with the entry.
    item->setData(Qt::UserRole, QVariant::fromValue<void*>(event));
    item->setFlags(item->flags() | Qt::ItemIsDragEnabled);
    // Any row outside 0 to count, including the default -1, appends the entry.
    if (row < 0 || row > m_list->count())
        row = m_list->count();
    m_list->insertItem(row, item);
    RefreshEntry(row);
    // Selecting the new entry fires the selection signal, so OnItemChanged shows the new event.
    SelectRow(row);
}

void CDlgAutomation::SelectRow(int row)
{
    // Clearing first keeps one entry selected at most; a row with no item leaves none selected.
    m_list->clearSelection();
    if (QListWidgetItem* item = m_list->item(row)) {
        m_list->setCurrentItem(item);
        item->setSelected(true);
        m_list->scrollToItem(item);
    }
}

void CDlgAutomation::ShowSelectedEvent()
{
    // m_pSelectedEvent must be set. Only acquisitions have a save-file name; for other events the
    // name field is emptied.
    QString details;
    m_pSelectedEvent->GetDetailsText(details);
    m_details->setText(details);
    m_comment->setText(m_pSelectedEvent->m_strComment);
    auto* acquisition = dynamic_cast<CAutomationEventAcquisition*>(m_pSelectedEvent);
    m_saveName->setText(acquisition ? acquisition->GetSaveFileName() : QString());
}

void CDlgAutomation::ClearSelectedEvent()
{
    m_pSelectedEvent = nullptr;
    m_comment->clear();
    m_details->clear();
    m_saveName->clear();
}

void CDlgAutomation::OnItemChanged()
{
    // An entry being taken out says nothing of the selection.
    if (m_bFilling)
        return;
    // With single selection, the first selected entry is the only one.
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        ClearSelectedEvent();
    } else {
        m_pSelectedEvent = static_cast<CAutomationEvent*>(selected.front()->data(Qt::UserRole).value<void*>());
        ShowSelectedEvent();
    }
    EnableEventControls();
}

// ---- Handlers ---------------------------------------------------------------------------

void CDlgAutomation::OnLoad()
{
    // When the control loads no file, the list keeps its entries.
    if (!m_pControl->LoadScheduleFile())
        return;
    m_list->clear();
    CAutomationEventList& schedule = m_pControl->Schedule();
    // The list is rebuilt in the order of the control's schedule; each InsertEntry selects its
    // row, so the selection is cleared once all entries are in.
    for (int i = 0; i < schedule.GetCount(); ++i)
        InsertEntry(schedule.GetAt(i));
    m_list->clearSelection();
    ClearSelectedEvent();
    EnableEventControls();
}

void CDlgAutomation::OnSave() { m_pControl->SaveScheduleFile(); }

void CDlgAutomation::OnRemoveAll()
{
    // Answering No leaves both the list and the schedule untouched.
    if (platform::AppMessageBox(this, IDS_CLEAR_ALL_EVENTS, platform::MB_YESNO | platform::MB_ICONEXCLAMATION) ==
        platform::IDNO)
        return;
    // The entries go before the control deletes the events their pointers refer to.
    m_list->clear();
    m_pControl->DeleteAllEvents();
    ClearSelectedEvent();
    EnableEventControls();
}

void CDlgAutomation::OnAddAcquisition()
{
    platform::FileDialogRequest request;
    request.open = true;
    request.owner = CAutomationControl::OwnerWindow();
    request.title = QStringLiteral("Quillon Acquisition");
    request.filter = QStringLiteral("Quillon Files (*.qln)|*.qln||");
    request.overwritePrompt = true;
    request.kind = platform::FileKind::Documents;
    // A cancelled dialog or an empty name adds nothing, and so does a null event from the control.
    if (!platform::ShowFileDialog(request) || request.fileName.isEmpty())
        return;
    if (CAutomationEvent* event = m_pControl->AddAcquisitionEvent(request.fileName))
        InsertEntry(event);
}

void CDlgAutomation::OnAddSputter()
{
    float minutes = 1.0f;
    // A time outside 0.1 to 1440 minutes is refused, and no event is added.
    if (!ValidateEditRange(m_minutes, minutes, kMinimumMinutes, kMaximumMinutes, QStringLiteral("SputterTime")))
        return;
    InsertEntry(m_pControl->AddSputterEvent(minutes));
}

void CDlgAutomation::OnSputterSpin(NMUPDOWN& notify)
{
    // The new time is worked out from the field's present value and written back, so the field,
    // not the spin control, holds the time.
    const float minutes =
        SpinStep(notify, GetControlFloat(m_minutes), kSpinStepMinutes, kSpinMinimumMinutes, kMaximumMinutes);
    m_minutes->setText(platform::QFormatG(minutes));
}

void CDlgAutomation::OnClone()
{
    const int row = RowOf(m_pSelectedEvent);
    // Nothing is cloned without a selected event that has an entry.
    if (!m_pSelectedEvent || row < 0)
        return;
    if (CAutomationEvent* copy = m_pControl->CloneEvent(m_pSelectedEvent)) {
        // The copy goes right after the original: cloning the entry in row 2 puts the copy in row
        // 3 and moves the later entries down one.
        InsertEntry(copy, row + 1);
        // The copy's numbering moved the ones after it.
        RefreshAllEntries();
    }
}

void CDlgAutomation::OnRemove()
{
    const int row = RowOf(m_pSelectedEvent);
    // Removal is allowed only when idle; the Delete key also reaches here through onDelete.
    if (!m_pSelectedEvent || row < 0 || m_runState != RunState::Idle)
        return;
    // The control removes the event first, and the selection pointer is cleared before the entry
    // goes.
    m_pControl->RemoveEvent(m_pSelectedEvent);
    m_pSelectedEvent = nullptr;
    // m_bFilling makes OnItemChanged ignore the selection signal caused by taking the item out.
    m_bFilling = true;
    delete m_list->takeItem(row);
    m_bFilling = false;
    RefreshAllEntries();
    // The entry that now holds the removed one's place is selected; after the last
    // entry there is none.
    if (row < m_list->count()) {
        SelectRow(row);
        OnItemChanged();
    } else {
        m_list->clearSelection();
        ClearSelectedEvent();
        EnableEventControls();
    }
}

void CDlgAutomation::OnOptions()
{
    auto* acquisition = dynamic_cast<CAutomationEventAcquisition*>(m_pSelectedEvent);
    // Only acquisitions have options; when EditSaveFileOptions returns false, nothing is redrawn.
    if (!acquisition || !m_pControl->EditSaveFileOptions(acquisition, this))
        return;
    m_saveName->setText(acquisition->GetSaveFileName());
    // All entries and the selected event's fields are redrawn from the changed options.
    RefreshAllEntries();
    ShowSelectedEvent();
}

void CDlgAutomation::OnCommentChange(const QString& text)
{
    if (!m_pSelectedEvent)
        return;
    if (!m_pControl->SetEventComment(m_pSelectedEvent, text, this)) {
        // The refused text goes; the event keeps its comment.
        m_comment->setText(m_pSelectedEvent->m_strComment);
        return;
    }
    // After an accepted comment, the details, the entry text and the save-file name are redrawn,
    // since the comment is one of the save-file name's components.
    QString details;
    m_pSelectedEvent->GetDetailsText(details);
    m_details->setText(details);
    RefreshEntry(RowOf(m_pSelectedEvent));
    auto* acquisition = dynamic_cast<CAutomationEventAcquisition*>(m_pSelectedEvent);
    m_saveName->setText(acquisition ? acquisition->GetSaveFileName() : QString());
}

void CDlgAutomation::OnRun()
{
    // A run starts only from idle.
    if (m_runState != RunState::Idle)
        return;
    m_bPause = false;
    // The first entry is selected and the list focused, so the highlight starts at the first event
    // and OnEventDone moves it down.
    SelectRow(0);
    m_list->setFocus();
    // Running is set before StartRun, so editing is off while the run starts; when StartRun fails,
    // the state comes from whether the control is running.
    SetRunState(RunState::Running);
    if (!m_pControl->StartRun())
        SetRunState(m_pControl->IsRunning() ? RunState::Running : RunState::Idle);
}

void CDlgAutomation::OnStopNow()
{
    // Any pending pause is dropped, since the run is stopped anyway.
    m_bPause = false;
    m_pControl->StopNow();
    m_list->clearSelection();
    // Idle again once the run thread has ended (OnRunEnded).
    SetRunState(RunState::Stopping);
}

void CDlgAutomation::OnViewLog() { m_pControl->ViewLog(); }

void CDlgAutomation::DropDraggedItem(int dragIndex, int dropIndex)
{
    // Drops are taken only when idle and for a dragged row inside the list; dropping an entry on
    // its own row does nothing.
    if (m_runState != RunState::Idle || dragIndex < 0 || dragIndex >= m_list->count() || dragIndex == dropIndex)
        return;
    QListWidgetItem* item = m_list->item(dragIndex);
    auto* event = static_cast<CAutomationEvent*>(item->data(Qt::UserRole).value<void*>());
    m_bFilling = true;
    // The entry is taken out under m_bFilling, so the selection signal does not change
    // m_pSelectedEvent in the meantime.
    delete m_list->takeItem(dragIndex);
    m_bFilling = false;
    // The drop index is clamped against the shortened list. With four entries, dragging row 0 onto
    // row 3 leaves three entries, so 3 means the end; dragging row 3 onto row 0 puts it first.
    if (dropIndex < 0 || dropIndex > m_list->count())
        dropIndex = m_list->count();
    // The control moves the event to the same index, so the schedule and the list keep one order;
    // then all entries are redrawn with their new numbers.
    m_pControl->MoveEvent(event, dropIndex);
    InsertEntry(event, dropIndex);
    RefreshAllEntries();
}

// ---- The run's messages -----------------------------------------------------------------

platform::LRESULT CDlgAutomation::HandleMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM /*lParam*/)
{
    // wParam carries the event or status pointer of the message; a message not listed here returns
    // 0.
    switch (message) {
    case platform::WM_AUTOMATION_EVENT_DONE:
        return OnEventDone(reinterpret_cast<CAutomationEvent*>(wParam));
    case platform::WM_AUTOMATION_SCHEDULE_DONE:
        OnScheduleDone();
        return 1;
    case platform::WM_AUTOMATION_STATUS: {
        const auto* text = reinterpret_cast<const QString*>(wParam);
        // A null status text empties the status line.
        OnStatus(text ? *text : QString());
        return 1;
    }
    case platform::WM_AUTOMATION_RUN_ENDED:
        OnRunEnded();
        return 1;
    default:
        return 0;
    }
}

platform::LRESULT CDlgAutomation::OnEventDone(CAutomationEvent* event)
{
    // The finished event's entry gets its done image and loses its highlight.
    const int row = RowOf(event);
    if (row >= 0) {
        RefreshEntry(row);
        m_list->item(row)->setSelected(false);
    }
    // A pending pause is taken here, between events: the window goes to Stopping and answers 0
    // instead of 1.
    if (m_bPause) {
        m_bPause = false;
        SetRunState(RunState::Stopping);
        return 0;
    }
    // Otherwise the next entry is highlighted; after the last entry, none is.
    if (row >= 0 && row + 1 < m_list->count()) {
        SelectRow(row + 1);
        m_list->setFocus();
    }
    return 1;
}

void CDlgAutomation::OnScheduleDone()
{
    // The whole schedule is done, but editing is offered again only after OnRunEnded.
    m_bPause = false;
    SetRunState(RunState::Stopping);
}

void CDlgAutomation::OnStatus(const QString& text) { m_status->setText(text); }

void CDlgAutomation::OnRunEnded()
{
    m_bPause = false;
    // A reason the run could not go on stays shown.
    const QString reason = m_pControl->TakeRunFailure();
    if (!reason.isEmpty())
        m_status->setText(reason);
    // The window returns to idle only here; the entries are redrawn so their done images show how
    // far the run got.
    SetRunState(RunState::Idle);
    RefreshAllEntries();
}
