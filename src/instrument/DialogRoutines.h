// Routines every dialog and command shares: the range check of numeric fields with its
// one message, reading numbers from windows, display rounding, string-list copies, the
// common step of two energy steps, the technique name and opening a text file.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The one technique of the program (Auger electron spectroscopy).
constexpr int TECHNIQUE_AES = 0;

// The program's main window (the owner of the instrument's messages): the first
// top-level main window, else the active window; null when there is neither.
QWidget* ApplicationMainWindow();

// The window's text as the user sees it: a line edit's or spin box's text, a combo
// box's current text, a label's or button's text, else the window title.
QString GetWindowTextOf(const QWidget* window);

// Decimal text in the C form (optional white space, sign, digits, point and fraction,
// exponent) read from its start; text that does not start with a number reads as 0.
float ReadFloatFromText(const QString& text);

// The window's text, at most its first 63 characters, read as a number.
float GetWindowFloat(const QWidget* window);
// True when the text GetWindowFloat reads starts with a number (white space before it
// aside); false for an empty text or one that starts otherwise, which reads as 0.
bool WindowStartsWithNumber(const QWidget* window);

// Checks the number in edit against minimum .. maximum (bounds included). In range, the
// value is stored and the result is true. Out of range: the message "You have entered a
// value outside the range for <name>. Please enter a value between <min> and <max>."
// (bounds with "%g") under the application title, owned by the edit's parent; then the
// edit gets the focus with its whole text selected, value keeps its old content and the
// result is false.
bool ValidateEditRange(QWidget* edit, float& value, float minimum, float maximum, const QString& name = QString());
// The same check of a field that was given a stored value as the text shown (rounded,
// such as "%.2f"): while the field still holds exactly that text, the number checked is
// value itself, which stays as stored; so an unchanged field is neither refused nor
// changed by its rounding.
bool ValidateEditRange(QWidget* edit, float& value, float minimum, float maximum, const QString& name,
                       const QString& shown);
// The int form: the float check with the bounds as floats; an accepted value is stored
// truncated toward zero.
bool ValidateEditRange(QWidget* edit, int& value, int minimum, int maximum, const QString& name = QString());
// The double form: the field is read at float precision (so 0.1 stores
// 0.100000001490116) and checked against the bounds as floats.
bool ValidateEditRange(QWidget* edit, double& value, double minimum, double maximum, const QString& name = QString());

// The value printed with "%g" (six significant digits) and read back, so a stored value
// equals what the user sees.
double RoundToDisplayPrecision(float value);

// Replaces target with the strings of source, in order; an empty source leaves the
// target as it was and answers false.
bool CopyStringList(QStringList& target, const QStringList& source);

// The common step of two energy steps: the smaller one when the larger is a whole
// multiple of it, else the remainder step rounded to 0.01 (halves down).
float FloatRemainderStep(float a, float b);

// TECHNIQUE_AES sets text to "AES"; other codes leave it unchanged.
void GetTechniqueName(int technique, QString& text);

// Opens the text file with the desktop's default program, the path handed over whole.
// When it cannot be started: "Could not locate Notepad." (an information box owned by
// owner) and false.
bool OpenFileInNotepad(const QString& path, QWidget* owner = nullptr);
