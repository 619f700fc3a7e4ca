// The floating list of elements near the tracking cursor, as the view sees it: the view
// makes it when tracking starts, moves it with the mouse, gives it the energy under the
// cursor and hands it the left-button release.
#pragma once

#include <QPoint>

#include <functional>

class CQuillonView;

class IFloatingMarkerDialog {
public:
    virtual ~IFloatingMarkerDialog() = default;

    virtual void Show() = 0;
    // Puts the dialog's top-left corner at a screen point (its size kept) and redraws it at once.
    virtual void MoveTopLeft(const QPoint& screenPoint) = 0;
    // The energy under the tracking cursor, in eV.
    virtual void SetEnergy(float energy) = 0;
    // The view's left button was released: the dialog comes to the front and takes the mouse.
    virtual void OnViewButtonUp() = 0;
    // Closes the window; the dialog then clears its view's pointer to it
    // (CQuillonView::ClearMarkerDialog) and deletes itself.
    virtual void DestroyWindow() = 0;
};

// Makes the floating dialog of a view, or null when it cannot come into being (its element
// table cannot be loaded).
using FloatingMarkerDialogFactory = std::function<IFloatingMarkerDialog*(CQuillonView& view)>;
