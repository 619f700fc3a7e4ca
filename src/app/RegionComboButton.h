// The main toolbar's region selector (command 33009), filled and read by the view.
#pragma once

#include "app/ToolBarComboBoxButton.h"

class CRegionComboButton : public CToolBarComboBoxButton {
    Q_OBJECT
public:
    using CToolBarComboBoxButton::CToolBarComboBoxButton;
};
