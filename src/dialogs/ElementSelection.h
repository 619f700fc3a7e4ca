// The element selection that the dialogs picking elements reach (the settings dialogs'
// Add and the marker selection's Edit Element Table): the AES element table dialog, run
// modally, handing back the records of the chosen names.
#pragma once

#include "acquisition/ElementTable.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

// Runs the selection owned by parent; initialName (empty for none) is preselected when the
// table holds it. On IDOK chosen holds copies of the records of the selected names, in
// list order (empty when none was selected); on IDCANCEL chosen is empty. A table that
// cannot be loaded answers IDCANCEL after its message.
int SelectElements(QWidget* parent, const QString& initialName, std::vector<ElementRecord>& chosen);

// The selection in use: the program's dialog, or the one set here (tests); null restores
// the dialog.
using ElementSelectionDialog =
    std::function<int(QWidget* parent, const QString& initialName, std::vector<ElementRecord>& chosen)>;
void SetElementSelectionDialog(ElementSelectionDialog dialog);
