// The element selection dialogs' base.
#include "dialogs/DlgElementSelect.h"

#include "dialogs/ElementListBox.h"

CDlgElementSelect::CDlgElementSelect(unsigned templateId, QWidget* parent) : CDialogExt(templateId, parent)
{
    // The list is created as a child of the dialog; no layout is given to it here.
    m_list = new CElementListBox(this);
    m_list->setObjectName(QStringLiteral("IDC_1806"));
}

CDlgElementSelect::~CDlgElementSelect() = default;
