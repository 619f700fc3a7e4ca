// The button row of the option dialogs: OK, Cancel and a Help button that does nothing.
#pragma once

class QBoxLayout;
class QDialog;

// Adds the row to layout; OK accepts and Cancel rejects the dialog.
void AddOkCancelHelpButtons(QDialog& dialog, QBoxLayout& layout);
