// The element selection in use: the element table dialog unless a test set another.
#include "dialogs/ElementSelection.h"

#include "dialogs/DlgAESElementSelect.h"

namespace {

ElementSelectionDialog& Override()
{
    static ElementSelectionDialog dialog;
    return dialog;
}

} // namespace

void SetElementSelectionDialog(ElementSelectionDialog dialog) { Override() = std::move(dialog); }

int SelectElements(QWidget* parent, const QString& initialName, std::vector<ElementRecord>& chosen)
{
    chosen.clear();
    if (Override())
        return Override()(parent, initialName, chosen);
    return CDlgAESElementSelect::Select(parent, initialName, chosen);
}
