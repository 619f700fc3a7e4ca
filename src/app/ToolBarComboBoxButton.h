// A drop-down list on a toolbar that belongs to a command: it is enabled while its command
// is, and choosing an item sends the command; the view fills it and reads the choice.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QString>

class QAction;

class CToolBarComboBoxButton : public QComboBox {
    Q_OBJECT
public:
    // command: the router's action of the command (its enabled state is followed and a
    // choice triggers it); width in pixels.
    CToolBarComboBoxButton(QAction* command, int width, QWidget* parent = nullptr);

    unsigned CommandId() const { return m_id; }

    // What the view asks of a selector.
    void RemoveAllItems() { clear(); }
    void AddItem(const QString& text) { addItem(text); }
    // Selects the first item with exactly this text; false (selection unchanged) when none has it.
    bool SelectItem(const QString& text);
    int GetCurSel() const { return currentIndex(); } // -1 without a selection
    int GetCount() const { return count(); }
    QString GetItem(int index) const { return itemText(index); }

private:
    QPointer<QAction> m_command;
    unsigned m_id = 0;
};
