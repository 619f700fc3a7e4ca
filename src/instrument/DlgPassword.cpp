// The password prompt's layout and its check of what is typed.
#include "instrument/DlgPassword.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgPassword::CDlgPassword(const QString& passwordHash, QWidget* parent)
    : CDialogExt(IDD, parent), m_hash(passwordHash)
{
    setObjectName(QStringLiteral("IDD_303"));
    setWindowTitle(QStringLiteral("Enter Password"));

    m_prompt = new QLabel(QStringLiteral("Please enter the password:"), this);
    m_prompt->setObjectName(QStringLiteral("IDC_1759"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("IDC_1760"));
    m_password->setEchoMode(QLineEdit::Password);
    m_prompt->setBuddy(m_password);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("IDOK"));
    // OK starts disabled and only OnPasswordChanged turns it on, so the dialog cannot be accepted
    // until the typed text has matched the stored hash at least once.
    m_ok->setEnabled(false);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // textChanged fires on every edit, whether typed or pasted, so the hash is checked again after
    // each keystroke until a match is found.
    connect(m_password, &QLineEdit::textChanged, this, &CDlgPassword::OnPasswordChanged);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_password);
    layout->addWidget(buttons);
    m_password->setFocus();
}

CDlgPassword::~CDlgPassword() = default;

void CDlgPassword::SetPrompt(const QString& prompt)
{
    // An empty prompt leaves whatever text the label already shows.
    if (!prompt.isEmpty())
        m_prompt->setText(prompt);
}

QString CDlgPassword::PromptText() const { return m_prompt->text(); }

bool CDlgPassword::IsOkEnabled() const { return m_ok->isEnabled(); }

void CDlgPassword::OnPasswordChanged()
{
    // Once OK is on, the isEnabled test skips hashing, so later edits that no longer match leave
    // OK enabled.
    if (!m_ok->isEnabled() && m_hash.Matches(m_password->text()))
        m_ok->setEnabled(true);
}
