// What a view asks of the main window: the toolbar's region and cycle selectors and
// which view is the active one.
#pragma once

class QComboBox;
class CQuillonView;

class IViewFrame {
public:
    virtual ~IViewFrame() = default;
    // Null when the toolbar has no such selector.
    virtual QComboBox* GetRegionCombo() const = 0;
    virtual QComboBox* GetCycleCombo() const = 0;
    // The view of the active child window, or null.
    virtual CQuillonView* GetActiveQuillonView() const = 0;
};
