// CDlgAutomation: the modeless window "Automation" (template 273), in which the user
// builds, edits, saves, loads and runs a schedule. It takes the run's messages (event
// done, schedule done, status, run ended) as a message target of the ui bridge, so a
// message that arrives after the window is gone is dropped.
#pragma once

#include "instrument/DialogExt.h"
#include "platform/UiBridge.h"

#include <QIcon>
#include <QListWidget>

#include <vector>

class CAutomationControl;
class CAutomationEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class CUpDownControl;
}

// The schedule list: a drop of an entry onto another is handed to the window, which
// moves the event (the list does not move entries by itself).
class CAutomationEventListView : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;
    std::function<void(int dragIndex, int dropIndex)> onDrop;
    std::function<void()> onDelete;

protected:
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class CDlgAutomation : public CDialogExt, public platform::IMessageTarget {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 273;
    static constexpr int IMAGE_ROLE = Qt::UserRole + 1; // the entry's image index

    // Builds and shows the window, owned by parent (the main window).
    explicit CDlgAutomation(CAutomationControl* control, QWidget* parent = nullptr);
    ~CDlgAutomation() override;

    platform::LRESULT HandleMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam) override;

    // The buttons and fields.
    void OnLoad();
    void OnSave();
    void OnRemoveAll();
    void OnAddStage() {}
    void OnAddAcquisition();
    void OnAddSputter();
    void OnSputterSpin(NMUPDOWN& notify);
    void OnClone();
    void OnRemove();
    void OnOptions();
    void OnCommentChange(const QString& text);
    void OnItemChanged();
    void OnRun();
    void OnPause() { m_bPause = true; }
    void OnStopNow();
    void OnViewLog();
    // Moves the dragged entry's event to the drop index (-1: the end).
    void DropDraggedItem(int dragIndex, int dropIndex);

    // The run's messages (UI thread).
    platform::LRESULT OnEventDone(CAutomationEvent* event);
    void OnScheduleDone();
    void OnStatus(const QString& text);
    void OnRunEnded();

    CAutomationEvent* SelectedEvent() const { return m_pSelectedEvent; }
    bool IsPausing() const { return m_bPause; }
    // The six entry images (our own drawings): stage, acquisition, sputter, then done.
    static QIcon EventImage(int index);

protected:
    // Close only hides the window.
    void reject() override { hide(); }

private:
    enum class RunState { Idle, Running, Stopping };
    void SetRunState(RunState state);
    void EnableRunControls();
    void EnableEventControls();
    // A new entry for the event at row (the end when -1), selected alone.
    void InsertEntry(CAutomationEvent* event, int row = -1);
    void SelectRow(int row);
    void RefreshEntry(int row);
    void RefreshAllEntries();
    void ShowSelectedEvent();
    void ClearSelectedEvent();
    int RowOf(const CAutomationEvent* event) const;

    CAutomationControl* m_pControl;
    CAutomationEvent* m_pSelectedEvent = nullptr;
    bool m_bPause = false;
    RunState m_runState = RunState::Idle;
    bool m_bFilling = false;

    CAutomationEventListView* m_list;
    QPushButton* m_load;
    QPushButton* m_save;
    QPushButton* m_clone;
    QPushButton* m_remove;
    QPushButton* m_removeAll;
    QLabel* m_status;
    QGroupBox* m_selectedGroup;
    QLineEdit* m_comment;
    QLabel* m_details;
    QGroupBox* m_saveNameGroup;
    QLabel* m_saveName;
    QPushButton* m_options;
    QGroupBox* m_addGroup;
    QPushButton* m_addStage;
    QPushButton* m_addAcquisition;
    QPushButton* m_addSputter;
    QLineEdit* m_minutes;
    platform::CUpDownControl* m_minutesSpin;
    QLabel* m_minutesLabel;
    QPushButton* m_run;
    QPushButton* m_pause;
    QPushButton* m_stopNow;
    QPushButton* m_viewLog;
};
