// The button row of the option dialogs: OK, Cancel and a Help button that does nothing.
#pragma once

class QBoxLayout;
class QDialog;
class QPushButton;
class QWidget;

// Adds the row to layout; OK accepts and Cancel rejects the dialog.
void AddOkCancelHelpButtons(QDialog& dialog, QBoxLayout& layout);

// A push button of the dialog's own (not the default button) with its object name.
QPushButton* MakeDialogButton(const char* text, const char* objectName, QWidget* parent);
