// The element selection in use.
#include "dialogs/ElementSelection.h"

namespace {
ElementSelection& Selection()
{
    static ElementSelection selection;
    return selection;
}
} // namespace

bool SelectElements(QWidget* owner, std::vector<ElementRecord>& chosen)
{
    chosen.clear();
    const ElementSelection& selection = Selection();
    return selection ? selection(owner, chosen) : false;
}

void SetElementSelection(ElementSelection selection)
{
    Selection() = std::move(selection);
}
