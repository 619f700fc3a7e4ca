// The base of some of the program's dialogs: reading a float from a control and
// stepping a value with an up-down control within limits. It holds no state of its own.
#pragma once

#include "instrument/DialogNumberRoutines.h"

#include <QDialog>

class CDialogExt : public QDialog, public CDialogNumberRoutines {
    Q_OBJECT
public:
    // templateId names the dialog's layout, as the program's dialog ids do.
    explicit CDialogExt(unsigned templateId, QWidget* parent = nullptr);
    ~CDialogExt() override;

    unsigned TemplateId() const { return m_templateId; }

private:
    unsigned m_templateId;
};
