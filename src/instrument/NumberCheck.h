// The number check of a dialog field as the dialogs' data exchange makes it: the whole
// text must be one decimal number, else "Enter a number." and the field is selected.
#pragma once

#include <QString>

class QWidget;

// True when text, white space around it aside, is one decimal number in the C form
// (sign, digits, point and fraction, exponent); "inf", "nan" and hexadecimal forms are
// not numbers here.
bool IsNumberText(const QString& text);

// Checks the field's text with IsNumberText. When it is not a number: the message
// "Enter a number." under the application title, owned by the field's parent; then the
// field gets the focus with its whole text selected, and the result is false.
bool CheckNumberField(QWidget* edit);

// The integer check of a dialog field as the dialogs' data exchange makes it: the whole
// text must be one decimal integer ("Enter an integer.") within minimum..maximum ("Enter
// an integer between <minimum> and <maximum>."); a refused field gets the focus with its
// whole text selected and value keeps its old content.
bool CheckIntegerField(QWidget* edit, int& value, int minimum, int maximum);
// The number check of a dialog field with a range, as the dialogs' data exchange makes
// it: the whole text must be one decimal number ("Enter a number.") within
// minimum..maximum ("Enter a number between <minimum> and <maximum>.", bounds with
// "%g"); a refused field gets the focus with its whole text selected and value keeps its
// old content.
bool CheckNumberFieldRange(QWidget* edit, float& value, float minimum, float maximum);
