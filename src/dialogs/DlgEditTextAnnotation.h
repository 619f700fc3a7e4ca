// The "Edit Annotation" dialog: the text of a text annotation, with Ctrl+Enter for a new
// line and Ctrl+Tab for a tab, and its font and colour from the font dialog. It works on
// its own copy of the annotation, which the caller takes back after OK.
#pragma once

#include "graph/TextAnnotation.h"
#include "instrument/DialogExt.h"

class QPlainTextEdit;

class CDlgEditTextAnnotation : public CDialogExt {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 202;

    explicit CDlgEditTextAnnotation(QWidget* parent = nullptr);
    ~CDlgEditTextAnnotation() override;

    // The dialog's copy: assigned before the run, taken back after OK. The font takes
    // effect here at once, also when the dialog is then cancelled.
    CTextAnnotation m_annotation{ANNOTATION_DEFAULT_X, ANNOTATION_DEFAULT_Y, QString()};

    // "&Font...": the font dialog with a colour button, on the annotation's font.
    void OnFont();
    // The edit's whole text becomes the annotation's, line breaks as CR LF.
    void accept() override;

    // The program's edit dialog of text annotations: runs this dialog owned by the main
    // window on the annotation and answers IDOK (the annotation replaced) or IDCANCEL.
    static int EditAnnotation(CTextAnnotation& annotation);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_text = nullptr;
};
