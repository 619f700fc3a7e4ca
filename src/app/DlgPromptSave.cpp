// The several-documents save question: a warning icon, the document's title and five
// buttons, each of which closes the dialog with its own id.
#include "app/DlgPromptSave.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CDlgPromptSave::CDlgPromptSave(const QString& title, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IDD_291"));
    setWindowTitle(QStringLiteral("s"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* message = new QHBoxLayout;
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("IDC_1689"));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize, iconSize));
    message->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = new QLabel(QStringLiteral("Save changes to ") + title, this);
    m_text->setObjectName(QStringLiteral("IDC_1690"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    message->addWidget(m_text, 1);
    layout->addLayout(message);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* yes = AddButton(QStringLiteral("&Yes"), "IDOK", ID_YES);
    buttons->addWidget(yes);
    buttons->addWidget(AddButton(QStringLiteral("&No"), "IDC_1691", ID_NO));
    buttons->addWidget(AddButton(QStringLiteral("Cancel"), "IDCANCEL", ID_CANCEL));
    buttons->addWidget(AddButton(QStringLiteral("Yes to A&ll"), "IDC_8", ID_YES_TO_ALL));
    buttons->addWidget(AddButton(QStringLiteral("No to All"), "IDC_9", ID_NO_TO_ALL));
    layout->addLayout(buttons);
    yes->setDefault(true);
    // 211 x 85 dialog units at the usual 6 x 13 pixel base unit of the dialog font.
    setMinimumSize(211 * 6 / 4, 85 * 13 / 8);
}

QPushButton* CDlgPromptSave::AddButton(const QString& text, const char* objectName, int result)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(objectName));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

int CDlgPromptSave::DoModal()
{
    const int result = exec();
    // Escape and the close box reject the dialog: that is Cancel.
    return result == QDialog::Rejected ? ID_CANCEL : result;
}

QString CDlgPromptSave::PromptText() const
{
    return m_text->text();
}
