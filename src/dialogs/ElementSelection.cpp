// The element selection in use.
#include "dialogs/ElementSelection.h"

#include "platform/Prompts.h"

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
    return platform::IDCANCEL;
}
