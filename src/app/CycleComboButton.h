// The main toolbar's cycle selector (command 33010), filled and read by the view.
#pragma once

#include "app/ToolBarComboBoxButton.h"

class CCycleComboButton : public CToolBarComboBoxButton {
    Q_OBJECT
public:
    using CToolBarComboBoxButton::CToolBarComboBoxButton;
};
