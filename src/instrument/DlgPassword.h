// The "Enter Password" prompt: a prompt text, a masked field and OK, which is enabled
// once the typed text matches the password's stored hash.
#pragma once

#include "instrument/DialogExt.h"
#include "instrument/DiagnosticsPassword.h"

class QLabel;
class QLineEdit;
class QPushButton;

class CDlgPassword : public CDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 303;

    // passwordHash: the stored hash the typed text must match (a malformed one matches
    // nothing, so OK stays disabled).
    explicit CDlgPassword(const QString& passwordHash, QWidget* parent = nullptr);
    ~CDlgPassword() override;

    // A non-empty prompt replaces the layout's "Please enter the password:".
    void SetPrompt(const QString& prompt);

    QString PromptText() const;
    bool IsOkEnabled() const;

private:
    // Every change of the field: OK is enabled when the text matches, and is not
    // disabled again by later changes.
    void OnPasswordChanged();

    CPasswordHash m_hash;
    QLabel* m_prompt = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
};
