// The View Options sheet and its pages driven through their controls: the remembered
// page and line item, the exchange of values as pages change and on OK, the refused
// fields with their messages, the line samples and the fonts.
#include "dialogs/DlgOptionsView.h"
#include "dialogs/LineStyleComboBox.h"
#include "dialogs/PageOptionsViewAnnotations.h"
#include "dialogs/PageOptionsViewFonts.h"
#include "dialogs/PageOptionsViewGeneral.h"
#include "dialogs/PageOptionsViewGraph.h"
#include "dialogs/PageOptionsViewLine.h"
#include "platform/Prompts.h"
#include "platform/UpDownControl.h"
#include "support/ModalAnswerer.h"
#include "support/Controls.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

using testsupport::Child;
using testsupport::Click;

// The sheet's pages sit in the tab widget IDC_TABS, and its current index is the active page.
QTabWidget* Tabs(const CDlgOptionsView& sheet) { return Child<QTabWidget>(sheet, "IDC_TABS"); }

// Returns the text of the line list's current item, or an empty string when no item is current.
QString SelectedLine(const CDlgOptionsView& sheet)
{
    const QListWidgetItem* item = Child<QListWidget>(sheet.Line(), "IDC_1614")->currentItem();
    return item ? item->text() : QString();
}

// Selects an item by exact name. If the name matches no item or several, the ASSERT fails the test
// and returns from this helper only.
void SelectLine(const CDlgOptionsView& sheet, const QString& name)
{
    auto* list = Child<QListWidget>(sheet.Line(), "IDC_1614");
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    list->setCurrentItem(found.front());
}

// The colour of an item's line sample: its first drawn point on the line's row.
QColor SampleColor(const CLineStyleComboBoxBase& combo, int index)
{
    // Renders the item's icon at the combo's icon size so that its pixels can be read.
    const QImage image = combo.itemIcon(index).pixmap(combo.iconSize()).toImage();
    // height − height / 2 rounds the midpoint up: 15 rows give row 8.
    const int y = image.height() - image.height() / 2;
    // Scans left to right for the first fully opaque pixel, which skips the transparent margin and
    // blended edges. An invalid QColor means no such pixel was found.
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y).alpha() == 255)
            return image.pixelColor(x, y);
    return QColor();
}

// Each test scripts its own prompts; no settings tree or host is needed for this sheet.
struct ViewOptionsTest : ::testing::Test {
    testsupport::ScopedPrompts prompts;
};

} // namespace

// First in this program: no sheet has been open yet.
TEST_F(ViewOptionsTest, TheFirstSheetOfARunOpensOnGeneralWithSurveyDataLines)
{
    // Relies on the run-wide statics s_nLastActivePage and s_strLastLineItem being at their
    // starting values. The other tests here set them back at their ends.
    CDlgOptionsView sheet;
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("View Options"));
    EXPECT_EQ(Tabs(sheet)->currentIndex(), 0);
    EXPECT_EQ(Tabs(sheet)->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(SelectedLine(sheet), QStringLiteral("Surveys: Data lines"));
    // Five pages in this order, each tab's widget named by its dialog id.
    const QStringList captions{"General", "Fonts", "Graph", "Line Style", "Annotations"};
    const QStringList ids{"IDD_266", "IDD_187", "IDD_188", "IDD_218", "IDD_226"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Tabs(sheet)->tabText(i), captions[i]);
        EXPECT_EQ(Tabs(sheet)->widget(i)->objectName(), ids[i]);
    }
}

TEST_F(ViewOptionsTest, ReopensOnTheLastPageAndLineItemOfTheRun)
{
    {
        CDlgOptionsView sheet;
        sheet.show();
        Tabs(sheet)->setCurrentIndex(3);
        SelectLine(sheet, QStringLiteral("Multiplexes: Grid"));
        // OK stores the active page and the selected line item in the statics, and the next sheet
        // opens with them.
        Click(sheet, "IDOK");
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    {
        CDlgOptionsView sheet;
        sheet.show();
        EXPECT_EQ(Tabs(sheet)->currentIndex(), 3);
        EXPECT_EQ(SelectedLine(sheet), QStringLiteral("Multiplexes: Grid"));
        // Cancel too leaves the page it was on for the next opening.
        Tabs(sheet)->setCurrentIndex(2);
        Click(sheet, "IDCANCEL");
    }
    CDlgOptionsView sheet;
    sheet.show();
    EXPECT_EQ(Tabs(sheet)->currentIndex(), 2);
    // Reset, so that later tests start from the first page and the first line entry.
    CDlgOptionsView::s_nLastActivePage = 0;
    CPageOptionsViewLine::s_strLastLineItem = QStringLiteral("Surveys: Data lines");
}

TEST_F(ViewOptionsTest, GeneralAndGraphPagesExchangeTheirMembers)
{
    CDlgOptionsView sheet;
    // Members set before show decide the controls' initial states.
    sheet.General().m_bRegionsOwnWindow = true;
    sheet.General().m_bDisplayPreviousSurveyData = false;
    sheet.Graph().m_bShowGrid = true;
    sheet.Graph().m_nDepthUnits = 0;
    sheet.Graph().m_nRegionOrder = 2;
    sheet.show();
    EXPECT_TRUE(Child<QCheckBox>(sheet.General(), "IDC_1301")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(sheet.General(), "IDC_1302")->isChecked());
    Click(sheet.General(), "IDC_1302");
    Tabs(sheet)->setCurrentIndex(2); // General's values are taken as it is left
    EXPECT_TRUE(sheet.General().m_bDisplayPreviousSurveyData);

    EXPECT_TRUE(Child<QCheckBox>(sheet.Graph(), "IDC_1306")->isChecked());
    // Depth units 0 and region order 2 appear as radio buttons 1276 and 1280.
    EXPECT_TRUE(Child<QRadioButton>(sheet.Graph(), "IDC_1276")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(sheet.Graph(), "IDC_1280")->isChecked());
    Click(sheet.Graph(), "IDC_1277"); // nm
    // Clicking 1277 and 1281 turns them into 1 and 3 once OK collects the Graph page.
    Click(sheet.Graph(), "IDC_1281");
    Click(sheet.Graph(), "IDC_1307");
    Click(sheet, "IDOK");
    EXPECT_EQ(sheet.Graph().m_nDepthUnits, 1);
    EXPECT_EQ(sheet.Graph().m_nRegionOrder, 3);
    EXPECT_TRUE(sheet.Graph().m_bShowTickMarks);
    CDlgOptionsView::s_nLastActivePage = 0;
}

TEST_F(ViewOptionsTest, AnnotationsTableControlsFollowTheirCheckAndTheTabWidthIsChecked)
{
    CDlgOptionsView sheet;
    CPageOptionsViewAnnotations& page = sheet.Annotations();
    page.m_bCreateAcTables = true;
    page.m_bDisplayAcOnMarkers = true;
    page.m_strTableHeading = QStringLiteral("AC");
    page.m_nDecimalPlaces = 2;
    sheet.show();
    Tabs(sheet)->setCurrentIndex(4);
    // With the tables option on, the four dependent controls start enabled.
    EXPECT_TRUE(Child<QCheckBox>(page, "IDC_1564")->isChecked());
    const char* dependent[] = {"IDC_1265", "IDC_1000", "IDC_1264", "IDC_1266"};
    for (const char* id : dependent)
        EXPECT_TRUE(Child<QWidget>(page, id)->isEnabled()) << id;
    // Clicking 1301 turns all four of them off.
    Click(page, "IDC_1301");
    for (const char* id : dependent)
        EXPECT_FALSE(Child<QWidget>(page, id)->isEnabled()) << id;

    struct Case {
        const char* text;
        QString message;
    };
    const Case refused[] = {
        {"51", QStringLiteral("Enter an integer between 1 and 50.")},
        {"0", QStringLiteral("Enter an integer between 1 and 50.")},
        {"abc", QStringLiteral("Enter an integer.")},
        {"2.5", QStringLiteral("Enter an integer.")},
    };
    auto* width = Child<QLineEdit>(page, "IDC_1262");
    // 51 and 0 fall outside 1 to 50; "abc" and "2.5" are not integers and get a different message.
    // Each refusal shows one message and keeps the sheet open.
    for (const Case& c : refused) {
        prompts.Clear();
        width->setText(QLatin1String(c.text));
        Click(sheet, "IDOK");
        ASSERT_EQ(prompts.MessageCount(), 1u) << c.text;
        EXPECT_EQ(prompts.LastMessage().text, c.message);
        EXPECT_TRUE(sheet.isVisible());
        // Another page is refused too: the sheet stays on this one.
        prompts.Clear();
        // Leaving the page checks the field too, so the tab change is refused with its own
        // message.
        Tabs(sheet)->setCurrentIndex(0);
        EXPECT_EQ(Tabs(sheet)->currentIndex(), 4);
        EXPECT_EQ(prompts.MessageCount(), 1u);
    }
    // 50 is the inclusive top of the range.
    width->setText(QStringLiteral("50"));
    Click(page, "IDC_1564");
    Click(sheet, "IDOK");
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(page.m_nTabCharacters, 50);
    EXPECT_FALSE(page.m_bCreateAcTables);
    EXPECT_TRUE(page.m_bDisplayAcOnMarkers); // disabled, and still taken as it stands
    EXPECT_EQ(page.m_strTableHeading, QStringLiteral("AC"));
    EXPECT_EQ(page.m_nDecimalPlaces, 1);
    CDlgOptionsView::s_nLastActivePage = 0;
}

TEST_F(ViewOptionsTest, TheLineStylePageEditsTheEntryOfTheSelectedName)
{
    const auto& names = CPageOptionsViewLine::EntryNames();
    // 34 entries: indexes 6 to 17 hold depth-profile regions 1 to 12, 20 onward the multiplex
    // regions, and 33 the multiplex grid.
    ASSERT_EQ(names.size(), 34u);
    EXPECT_EQ(names[0], QStringLiteral("Surveys: Data lines"));
    EXPECT_EQ(names[5], QStringLiteral("Alignments: Grid"));
    EXPECT_EQ(names[6], QStringLiteral("Depth Profiles: Region 1"));
    EXPECT_EQ(names[17], QStringLiteral("Depth Profiles: Region 12"));
    EXPECT_EQ(names[18], QStringLiteral("Depth Profiles: Graph axis"));
    EXPECT_EQ(names[20], QStringLiteral("Multiplexes: Region 1"));
    EXPECT_EQ(names[33], QStringLiteral("Multiplexes: Grid"));

    CDlgOptionsView sheet;
    CPageOptionsViewLine& page = sheet.Line();
    // Entries 0 and 2 get different styles, widths and colours, so a reload of the combos can be
    // told apart from what was left in them.
    page.m_lineStyles[0] = LineStyle(platform::PS_SOLID, 1, platform::RGB(0, 0, 255));
    page.m_lineStyles[2] = LineStyle(platform::PS_DOT, 3, platform::RGB(0, 128, 0));
    sheet.show();
    Tabs(sheet)->setCurrentIndex(3);
    auto* type = Child<CLineTypeComboBox>(page, "IDC_1233");
    auto* width = Child<CLineWidthComboBox>(page, "IDC_1236");
    auto* list = Child<QListWidget>(page, "IDC_1614");
    ASSERT_EQ(list->count(), 34);
    std::vector<int> types;
    for (int i = 0; i < type->count(); ++i)
        types.push_back(type->itemData(i).toInt());
    // The style values are listed in the order 0, 2, 1, 3, 4, so an index is not a value; the test
    // selects with findData.
    EXPECT_EQ(types, (std::vector<int>{0, 2, 1, 3, 4}));
    ASSERT_EQ(width->count(), 5);
    EXPECT_EQ(width->itemData(4).toInt(), 5);
    // Items carry a drawn sample and no text, coloured with the current entry's colour (blue from
    // entry 0).
    EXPECT_TRUE(type->itemText(0).isEmpty());
    EXPECT_EQ(SampleColor(*type, 0), QColor(0, 0, 255));

    // The survey data line made dashed and 4 wide, then the grid chosen.
    type->setCurrentIndex(type->findData(platform::PS_DASH));
    width->setCurrentIndex(width->findData(4));
    // Changing the selection writes the combos back into entry 0, the width into both width
    // fields. It then loads entry 2 into them, hence the dot style, width 3 and green.
    SelectLine(sheet, QStringLiteral("Surveys: Grid"));
    EXPECT_EQ(page.m_lineStyles[0].m_nStyle, platform::PS_DASH);
    EXPECT_EQ(page.m_lineStyles[0].m_nWidth, 4);
    EXPECT_EQ(page.m_lineStyles[0].m_nSecondWidth, 4);
    EXPECT_EQ(type->SelectedItemData(), platform::PS_DOT);
    EXPECT_EQ(width->SelectedItemData(), 3);
    EXPECT_EQ(SampleColor(*width, 0), QColor(0, 128, 0));

    // A colour chosen repaints both combos at once.
    testsupport::ModalAnswerer<QColorDialog> answerer([](QColorDialog& dialog) {
        dialog.setCurrentColor(QColor(200, 10, 20));
        dialog.accept();
    });
    // The colour button opens a QColorDialog; the colour accepted there recolours every sample in
    // both combos.
    Click(page, "IDC_1822");
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(type->GetColour(), platform::RGB(200, 10, 20));
    EXPECT_EQ(width->GetColour(), platform::RGB(200, 10, 20));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(SampleColor(*type, i), QColor(200, 10, 20)) << i;
        EXPECT_EQ(SampleColor(*width, i), QColor(200, 10, 20)) << i;
    }
    // OK stores the colour in the selected entry 2 with its style unchanged, and records the
    // selected name for the next sheet.
    Click(sheet, "IDOK");
    EXPECT_EQ(page.m_lineStyles[2].m_crColor, platform::RGB(200, 10, 20));
    EXPECT_EQ(page.m_lineStyles[2].m_nStyle, platform::PS_DOT);
    EXPECT_EQ(CPageOptionsViewLine::s_strLastLineItem, QStringLiteral("Surveys: Grid"));
    CDlgOptionsView::s_nLastActivePage = 0;
    CPageOptionsViewLine::s_strLastLineItem = QStringLiteral("Surveys: Data lines");
}

TEST_F(ViewOptionsTest, ARepeatCountOutsideOneToTwelveIsRefused)
{
    struct Case {
        const char* profile;
        const char* multiplex;
        const char* name;
    };
    // Each case has one bad field. "x" gets the same range message, not an integer message.
    const Case cases[] = {{"0", "8", "Depth Profile Repeat"}, {"8", "13", "Multiplex Repeat"},
                          {"x", "8", "Depth Profile Repeat"}, {"8", "-1", "Multiplex Repeat"}};
    for (const Case& c : cases) {
        prompts.Clear();
        CDlgOptionsView sheet;
        sheet.show();
        Tabs(sheet)->setCurrentIndex(3);
        Child<QLineEdit>(sheet.Line(), "IDC_1239")->setText(QLatin1String(c.profile));
        Child<QLineEdit>(sheet.Line(), "IDC_1241")->setText(QLatin1String(c.multiplex));
        Click(sheet, "IDOK");
        ASSERT_EQ(prompts.MessageCount(), 1u) << c.name;
        EXPECT_EQ(prompts.LastMessage().text,
                  QStringLiteral("You have entered a value outside the range for %1. Please enter a value between 1 "
                                 "and 12.")
                      .arg(QLatin1String(c.name)));
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(Tabs(sheet)->currentIndex(), 3);
        // A refused OK leaves both members at 3.
        EXPECT_EQ(sheet.Line().m_nProfileRepeat, 3);
        EXPECT_EQ(sheet.Line().m_nMultiplexRepeat, 3);
        // Cancel closes the sheet before the next case builds a new one.
        Click(sheet, "IDCANCEL");
    }
    CDlgOptionsView sheet;
    sheet.show();
    Tabs(sheet)->setCurrentIndex(3);
    // 12 and 1 are the inclusive ends of the range.
    Child<QLineEdit>(sheet.Line(), "IDC_1239")->setText(QStringLiteral("12"));
    Child<QLineEdit>(sheet.Line(), "IDC_1241")->setText(QStringLiteral("1"));
    Click(sheet, "IDOK");
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(sheet.Line().m_nProfileRepeat, 12);
    EXPECT_EQ(sheet.Line().m_nMultiplexRepeat, 1);
    CDlgOptionsView::s_nLastActivePage = 0;
}

TEST_F(ViewOptionsTest, TheFontsPageEditsTheSelectedFontInTheFontDialog)
{
    const platform::LOGFONT defaultFont = [] {
        platform::LOGFONT f;
        platform::SetFaceName(f, QStringLiteral("Arial"));
        f.lfHeight = 80;
        f.lfWeight = 700;
        return f;
    }();
    // 8 points at 96 dots per inch are 11 pixels; 12 points come back as 120 tenths.
    EXPECT_EQ(CPageOptionsViewFonts::FontFromLogFont(defaultFont, 96).pixelSize(), 11);
    EXPECT_EQ(CPageOptionsViewFonts::FontFromLogFont(defaultFont, 120).pixelSize(), 13);
    // A weight of 700 maps to QFont::Bold.
    EXPECT_EQ(CPageOptionsViewFonts::FontFromLogFont(defaultFont, 96).weight(), QFont::Bold);
    QFont twelve(QStringLiteral("Courier"));
    twelve.setPointSize(12);
    EXPECT_EQ(CPageOptionsViewFonts::LogFontFromFont(twelve, 96).lfHeight, 120);
    QFont pixels(QStringLiteral("Courier"));
    pixels.setPixelSize(16);
    // 16 pixels at 96 dpi are 16 × 72 / 96 = 12 points, so also 120.
    EXPECT_EQ(CPageOptionsViewFonts::LogFontFromFont(pixels, 96).lfHeight, 120);

    CDlgOptionsView sheet;
    CPageOptionsViewFonts& page = sheet.Fonts();
    page.m_axisTitleFont = defaultFont;
    page.m_axisLabelFont = defaultFont;
    page.m_axisLabelFont.lfWeight = 400;
    page.m_bAlignmentLargeFonts = true;
    sheet.show();
    Tabs(sheet)->setCurrentIndex(1);
    auto* list = Child<QListWidget>(page, "IDC_1616");
    // Row 0 is the axis label font, the one the font dialog below changes.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Graph Axis Labels"));
    EXPECT_EQ(list->currentRow(), 0);
    // 1302 shows m_bAlignmentLargeFonts. Clicking 1301 sets m_bVerticalMarkers at once, without
    // waiting for OK.
    EXPECT_TRUE(Child<QCheckBox>(page, "IDC_1302")->isChecked());
    Click(page, "IDC_1301");
    EXPECT_TRUE(page.m_bVerticalMarkers);

    {
        testsupport::ModalAnswerer<QFontDialog> answerer([](QFontDialog& dialog) {
            QFont chosen = dialog.currentFont();
            chosen.setPointSize(14);
            chosen.setItalic(true);
            dialog.setCurrentFont(chosen);
            dialog.accept();
        });
        // The font dialog opens on the selected row's font. 14 points italic come back as lfHeight
        // 140 and lfItalic 1, and the title font is untouched.
        Click(page, "IDC_1913");
        EXPECT_EQ(answerer.answered, 1);
    }
    EXPECT_EQ(page.m_axisLabelFont.lfHeight, 140);
    EXPECT_EQ(page.m_axisLabelFont.lfItalic, 1);
    EXPECT_EQ(page.m_axisTitleFont, defaultFont);

    // Cancel in the font dialog changes nothing.
    testsupport::ModalAnswerer<QFontDialog> cancel([](QFontDialog& dialog) { dialog.reject(); });
    // Row 1 is selected and its dialog rejected, so the title font stays as it was.
    list->setCurrentRow(1);
    Click(page, "IDC_1913");
    EXPECT_EQ(cancel.answered, 1);
    EXPECT_EQ(page.m_axisTitleFont, defaultFont);
    CDlgOptionsView::s_nLastActivePage = 0;
}
