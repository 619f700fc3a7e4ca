// The annotation edit dialog driven through its controls: the keys of the text field,
// the font dialog with its colour, and what the caller gets back on OK and on Cancel.
#include "dialogs/ColorButton.h"
#include "dialogs/DlgEditTextAnnotation.h"
#include "platform/Prompts.h"
#include "support/Controls.h"
#include "support/ModalAnswerer.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QFontDialog>
#include <QPlainTextEdit>
#include <QTest>

namespace {

using testsupport::Child;
using testsupport::Click;

// Resetting the annotation defaults before each test keeps the results independent of test order.
struct EditAnnotationDialogTest : ::testing::Test {
    testsupport::ScopedPrompts prompts;
    void SetUp() override { ResetTextAnnotationDefaults(); }
};

// A font dialog answered with 14-point underlined text in green (the styles the
// offscreen fonts offer vary, the effects do not).
void ChooseGreenBoldFont(QFontDialog& dialog)
{
    // The font dialog's current font is changed to 14 points and underline. The colour is set only
    // when the colour button exists, and then the dialog is accepted.
    QFont font(dialog.currentFont());
    font.setPointSize(14);
    font.setUnderline(true);
    dialog.setCurrentFont(font);
    if (auto* color = Child<CColorButton>(dialog, "IDC_FONT_COLOR"))
        color->SetColor(platform::RGB(0, 128, 0));
    dialog.accept();
}

} // namespace

// Stored CRLF line breaks show as single newlines in the text field. Ctrl+Return adds a break and
// Ctrl+Tab a tab, while plain Return accepts the dialog, and the text comes back with CRLF breaks.
TEST_F(EditAnnotationDialogTest, CtrlEnterBreaksTheLineWithCrLfCtrlTabInsertsATabAndEnterIsOk)
{
    CDlgEditTextAnnotation dialog;
    dialog.m_annotation.SetText(QStringLiteral("Cu\r\nLMM"));
    dialog.show();
    EXPECT_EQ(dialog.objectName(), QStringLiteral("IDD_202"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Annotation"));
    auto* text = Child<QPlainTextEdit>(dialog, "IDC_1005");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Cu\nLMM"));
    EXPECT_GT(text->tabStopDistance(), 0);

    text->setFocus();
    text->moveCursor(QTextCursor::End);
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(text, QStringLiteral("Ni"));
    QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClicks(text, QStringLiteral("848"));
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_annotation.GetText(), QStringLiteral("Cu\r\nLMM\r\nNi\t848"));
}

// The same annotation is edited twice, first cancelled, then confirmed. Because Cancel must leave
// its appearance equal to the saved copy, the confirmed pass starts from the original state.
TEST_F(EditAnnotationDialogTest, AChosenFontAndColourAreTakenOnOkAndLeftOnCancel)
{
    CTextAnnotation annotation(1000, 2000, QStringLiteral("Auger"));
    const TextAppearance before = annotation.GetAppearance();
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        int fontDialogs = 0;
        // The answerer runs when the edit dialog opens modally. It nests a second answerer for the
        // font dialog that the font button opens.
        testsupport::ModalAnswerer<CDlgEditTextAnnotation> answerer([&](CDlgEditTextAnnotation& dialog) {
            testsupport::ModalAnswerer<QFontDialog> font([&](QFontDialog& d) {
                ++fontDialogs;
                ChooseGreenBoldFont(d);
            });
            Click(dialog, "IDC_2203");
            // The font is the dialog's at once, even before OK.
            EXPECT_EQ(dialog.m_annotation.GetSize(), 140);
            EXPECT_EQ(dialog.m_annotation.GetColor(), platform::RGB(0, 128, 0));
            Click(dialog, confirm ? "IDOK" : "IDCANCEL");
        });
        // EditAnnotation runs the dialog modally and returns the platform OK or Cancel code; the
        // text is never touched in either pass.
        const int result = CDlgEditTextAnnotation::EditAnnotation(annotation);
        EXPECT_EQ(fontDialogs, 1);
        EXPECT_EQ(annotation.GetText(), QStringLiteral("Auger"));
        if (!confirm) {
            EXPECT_EQ(result, platform::IDCANCEL);
            EXPECT_EQ(annotation.GetAppearance(), before);
            continue;
        }
        EXPECT_EQ(result, platform::IDOK);
        EXPECT_EQ(annotation.GetSize(), 140);
        EXPECT_EQ(annotation.IsUnderline(), 1);
        EXPECT_EQ(annotation.IsStrikeOut(), 0);
        EXPECT_EQ(annotation.GetColor(), platform::RGB(0, 128, 0));
        EXPECT_EQ(annotation.GetX(), 1000);
    }
}
