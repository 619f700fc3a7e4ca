// What a view asks of the main window: the toolbar's region and cycle selectors, which
// view is the active one and the commands its context menu offers.
#pragma once

class QComboBox;
class CQuillonView;

namespace platform {
class CCommandRouter;
}

class IViewFrame {
public:
    virtual ~IViewFrame() = default;
    // Null when the toolbar has no such selector.
    virtual QComboBox* GetRegionCombo() const = 0;
    virtual QComboBox* GetCycleCombo() const = 0;
    // The view of the active child window, or null.
    virtual CQuillonView* GetActiveQuillonView() const = 0;
    // The router whose commands the view's context menu offers; null: no context menu.
    virtual platform::CCommandRouter* GetCommandRouter() { return nullptr; }
};
