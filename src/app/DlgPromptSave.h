// CDlgPromptSave: the question asked for each modified document while the main window
// closes with several of them: Yes, No, Cancel, Yes to All, No to All.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

class CDlgPromptSave : public QDialog {
    Q_OBJECT
public:
    // Results of DoModal: the id of the button that closed the dialog.
    static constexpr int ID_YES = 1;
    static constexpr int ID_NO = 1691;
    static constexpr int ID_CANCEL = 2;
    static constexpr int ID_YES_TO_ALL = 8;
    static constexpr int ID_NO_TO_ALL = 9;

    // title: the document's title, shown after "Save changes to ".
    explicit CDlgPromptSave(const QString& title, QWidget* parent = nullptr);

    // Shows the dialog modally and returns the id of the button that closed it (Cancel
    // for Escape or the window's close box).
    int DoModal();

    QString PromptText() const;

private:
    QPushButton* AddButton(const QString& text, const char* objectName, int result);

    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
};
