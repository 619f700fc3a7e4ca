// The base of the program's dialog panes (dialogs hosted in a docking pane): the same
// number reading and up-down stepping as the dialog base, and no state of its own.
#pragma once

#include "instrument/DialogNumberRoutines.h"

#include <QWidget>

class CPaneDialogExt : public QWidget, public CDialogNumberRoutines {
    Q_OBJECT
public:
    // templateId names the pane's layout, as the program's dialog ids do.
    explicit CPaneDialogExt(unsigned templateId, QWidget* parent = nullptr);
    ~CPaneDialogExt() override;

    unsigned TemplateId() const { return m_templateId; }

private:
    unsigned m_templateId;
};
