// The base of the element selection dialogs: a dialog with the list of element lines.
#pragma once

#include "instrument/DialogExt.h"

class CElementListBox;

class CDlgElementSelect : public CDialogExt {
    Q_OBJECT
public:
    CDlgElementSelect(unsigned templateId, QWidget* parent = nullptr);
    ~CDlgElementSelect() override;

    CElementListBox* List() const { return m_list; }

protected:
    CElementListBox* m_list = nullptr; // list 1806
    int m_nCount = 0;                  // the number of lines last counted
};
