// The annotation edit dialog: its layout, the keys of the text field and the font dialog.
#include "dialogs/DlgEditTextAnnotation.h"

#include "dialogs/ColorButton.h"
#include "dialogs/DialogButtons.h"
#include "dialogs/PageOptionsViewFonts.h"
#include "instrument/DialogRoutines.h"
#include "platform/Prompts.h"

#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One tab stop every 20 dialog units; a horizontal dialog unit is a quarter of the
// average character width.
constexpr int kTabStopDialogUnits = 20;

} // namespace

// The text field is not filled here. showEvent fills it from m_annotation, which the caller
// assigns after construction.
CDlgEditTextAnnotation::CDlgEditTextAnnotation(QWidget* parent) : CDialogExt(IDD, parent)
{
    setObjectName(QStringLiteral("IDD_202"));
    setWindowTitle(QStringLiteral("Edit Annotation"));

    auto* label = new QLabel(QStringLiteral("&Text:"), this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("IDC_1005"));
    // No wrapping, so each line in the field is one line of the annotation as it will be drawn.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves the focus; Ctrl+Tab and Ctrl+Enter are taken by the key filter.
    m_text->setTabChangesFocus(true);
    // The filter sees the field's key presses before the field handles them; eventFilter below
    // uses this.
    m_text->installEventFilter(this);
    label->setBuddy(m_text);

    auto* font = new QPushButton(QStringLiteral("&Font..."), this);
    font->setObjectName(QStringLiteral("IDC_2203"));
    // Not an auto-default button, so Enter is handled only by the key filter.
    font->setAutoDefault(false);
    connect(font, &QPushButton::clicked, this, &CDlgEditTextAnnotation::OnFont);

    auto* hints = new QVBoxLayout;
    hints->addWidget(new QLabel(QStringLiteral("Use the Ctrl+Tab key to insert tabs into your text."), this));
    hints->addWidget(new QLabel(QStringLiteral("Use Ctrl+Enter to insert a new line into your text."), this));
    auto* fontRow = new QHBoxLayout;
    fontRow->addLayout(hints, 1);
    fontRow->addWidget(font);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_text);
    layout->addLayout(fontRow);
    AddOkCancelHelpButtons(*this, *layout);
}

CDlgEditTextAnnotation::~CDlgEditTextAnnotation() = default;

void CDlgEditTextAnnotation::showEvent(QShowEvent* event)
{
    // The tab stops are set from the field's own font at show time. For example, an average
    // character width of 8 px gives 20 × 8 / 4 = 40 px.
    m_text->setTabStopDistance(kTabStopDialogUnits * m_text->fontMetrics().averageCharWidth() / 4.0);
    // The field holds one paragraph a line; the annotation's lines end with CR LF.
    QString text = m_annotation.GetText();
    // The field is refilled from m_annotation on each show, with CR LF turned into the field's LF;
    // accept does the reverse.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(text);
    CDialogExt::showEvent(event);
}

bool CDlgEditTextAnnotation::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the text field are handled; all other events go to the base filter.
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool control = key->modifiers().testFlag(Qt::ControlModifier);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter) {
            // Enter is OK; Ctrl+Enter is a line break.
            if (control)
                m_text->insertPlainText(QStringLiteral("\n"));
            else
                accept();
            // The key is consumed, so the field never adds its own line break and the dialog's
            // default button is not pressed twice.
            return true;
        }
        // Plain Tab still moves the focus through setTabChangesFocus; only Ctrl+Tab inserts a tab
        // character.
        if (control && key->key() == Qt::Key_Tab) {
            m_text->insertPlainText(QStringLiteral("\t"));
            return true;
        }
    }
    return CDialogExt::eventFilter(watched, event);
}

void CDlgEditTextAnnotation::OnFont()
{
    platform::LOGFONT logFont;
    m_annotation.GetLogFont(&logFont, nullptr, true);
    // The same resolution is used to convert both ways, so the font's height comes back on the
    // same scale.
    const int dotsPerInch = CPageOptionsViewFonts::ScreenDotsPerInch();
    QFontDialog dialog(CPageOptionsViewFonts::FontFromLogFont(logFont, dotsPerInch), this);
    // Qt's own font dialog is used instead of the native one; the colour button is added to its
    // layout.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // The font dialog has no colour of its own: a colour button below its fields.
    auto* color = new CColorButton(&dialog);
    color->setObjectName(QStringLiteral("IDC_FONT_COLOR"));
    color->setText(QStringLiteral("&Color"));
    color->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    color->SetColor(m_annotation.GetColor());
    // With a grid layout the button goes in a new row below the last, in column 0; any other
    // layout gets it appended; without a layout it is placed nowhere, but its colour is still
    // read.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(color, grid->rowCount(), 0);
    else if (dialog.layout())
        dialog.layout()->addWidget(color);
    // Cancelling the font dialog leaves the font and colour as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const platform::LOGFONT chosen = CPageOptionsViewFonts::LogFontFromFont(dialog.selectedFont(), dotsPerInch);
    // The converted lfHeight is passed as the size, together with the button's colour at the time
    // the font dialog closed.
    m_annotation.SetFont(chosen, chosen.lfHeight, color->GetColor());
}

void CDlgEditTextAnnotation::accept()
{
    QString text = m_text->toPlainText();
    // The field's LF line breaks become CR LF. For example, "a\nb" is stored as "a\r\nb".
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    m_annotation.SetText(text);
    CDialogExt::accept();
}

int CDlgEditTextAnnotation::EditAnnotation(CTextAnnotation& annotation)
{
    CDlgEditTextAnnotation dialog(ApplicationMainWindow());
    // The annotation is assigned before exec, so the first showEvent already fills the field from
    // it.
    dialog.m_annotation = annotation;
    if (dialog.exec() != QDialog::Accepted)
        return platform::IDCANCEL;
    annotation = dialog.m_annotation;
    return platform::IDOK;
}
