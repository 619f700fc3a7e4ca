// What the dialog base and the dialog-pane base both offer: reading a float from a
// control and stepping a value with an up-down control within limits.
#pragma once

#include "platform/UpDownControl.h"

class QWidget;

class CDialogNumberRoutines {
public:
    // The control's whole text read as a number (text that does not start with one
    // reads as 0).
    static float GetControlFloat(const QWidget* control);
    // The window's text, at most its first 63 characters, read as a number.
    static float GetWindowFloat(const QWidget* window);

    // The current value stepped by the notification: value - iDelta x step, limited to
    // at most maximum and then to at least minimum (so the minimum wins when it lies
    // above the maximum). Sets the notification's result to 0.
    static float SpinStep(NMUPDOWN& notify, float value, float step, float minimum, float maximum);
    static double SpinStep(NMUPDOWN& notify, double value, double step, double minimum, double maximum);
};
