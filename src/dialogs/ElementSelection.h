// The element selection that the region settings dialogs' Add opens: a narrow seam that
// hands back the element records the user chose, in the order chosen. The element-table
// dialogs set it; tests script it. Without one the selection answers as cancelled.
#pragma once

#include "acquisition/ElementTable.h"

#include <functional>
#include <vector>

class QWidget;

// True on OK, with the chosen records in chosen; false when cancelled.
using ElementSelection = std::function<bool(QWidget* owner, std::vector<ElementRecord>& chosen)>;

bool SelectElements(QWidget* owner, std::vector<ElementRecord>& chosen);
// The selection in use; an empty function sets the cancelling one back.
void SetElementSelection(ElementSelection selection);
