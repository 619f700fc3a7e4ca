// The option dialogs' button row.
#include "dialogs/DialogButtons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

void AddOkCancelHelpButtons(QDialog& dialog, QBoxLayout& layout)
{
    // Parented to the dialog, which owns and deletes it.
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("IDOK"));
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("IDCANCEL"));
    // Help is answered as handled and does nothing: the program has no help file.
    QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("IDHELP"));
    // Help never becomes the default button, so Enter does not go to it.
    help->setAutoDefault(false);
    // accept and reject are called on the dialog, so a subclass's overrides run and can refuse to
    // close it.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // OK is the default button, so Enter in a field presses it.
    ok->setDefault(true);
    layout.addWidget(buttons);
}

QPushButton* MakeDialogButton(const char* text, const char* objectName, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QLatin1String(objectName));
    // Not auto-default, so giving this button the focus never takes Enter away from OK.
    button->setAutoDefault(false);
    return button;
}
