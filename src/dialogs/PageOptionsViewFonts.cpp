// The Fonts page of View Options and its font dialog.
#include "dialogs/PageOptionsViewFonts.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// These texts fill the list and are also what OnEditFont compares the current item against to pick
// the font to edit.
const QString TITLES = QStringLiteral("Graph Axis Titles");
const QString LABELS = QStringLiteral("Graph Axis Labels");

// a x b / c rounded to the nearest, as the system's MulDiv.
int MulDiv(int a, int b, int c)
{
    // A zero divisor gives -1 rather than dividing. FontFromLogFont then clamps that to 1 pixel.
    if (c == 0)
        return -1;
    // Worked example: MulDiv(100, 96, 720) = 9600 / 720 = 13.33, which rounds to 13.
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

} // namespace

int CPageOptionsViewFonts::ScreenDotsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The logical dots per inch are rounded to an integer. Without a primary screen, 96 is
    // assumed.
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

CPageOptionsViewFonts::CPageOptionsViewFonts(QWidget* parent) : COptionsPage(187, QStringLiteral("Fonts"), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Choose &Font For:"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("IDC_1616"));
    // With sorting on, the rows follow the text and not the order added, so "Graph Axis Labels"
    // becomes row 0 and "Graph Axis Titles" row 1.
    m_list->setSortingEnabled(true);
    m_list->addItems({TITLES, LABELS});
    label->setBuddy(m_list);
    auto* edit = new QPushButton(QStringLiteral("&Edit..."), this);
    edit->setObjectName(QStringLiteral("IDC_1913"));
    // This keeps the button from becoming the dialog's default button when it has focus.
    edit->setAutoDefault(false);
    connect(edit, &QPushButton::clicked, this, &CPageOptionsViewFonts::OnEditFont);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CPageOptionsViewFonts::OnEditFont);
    m_vertical = new QCheckBox(QStringLiteral("Use &vertical fonts for markers"), this);
    m_vertical->setObjectName(QStringLiteral("IDC_1301"));
    // Both checks write their member on each click, as well as in UpdateValues.
    connect(m_vertical, &QCheckBox::clicked, this, [this](bool on) { m_bVerticalMarkers = on; });
    m_largeFonts = new QCheckBox(QStringLiteral("Use &larger fonts during alignment acquisitions"), this);
    m_largeFonts->setObjectName(QStringLiteral("IDC_1302"));
    connect(m_largeFonts, &QCheckBox::clicked, this, [this](bool on) { m_bAlignmentLargeFonts = on; });
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(edit, 0, Qt::AlignLeft);
    layout->addWidget(m_vertical);
    layout->addWidget(m_largeFonts);
    layout->addStretch();
}

CPageOptionsViewFonts::~CPageOptionsViewFonts() = default;

void CPageOptionsViewFonts::UpdateControls()
{
    // After sorting, row 0 is "Graph Axis Labels", so the page always opens with the label font
    // selected.
    m_list->setCurrentRow(0);
    m_vertical->setChecked(m_bVerticalMarkers);
    m_largeFonts->setChecked(m_bAlignmentLargeFonts);
}

bool CPageOptionsViewFonts::UpdateValues()
{
    m_bVerticalMarkers = m_vertical->isChecked();
    m_bAlignmentLargeFonts = m_largeFonts->isChecked();
    return true;
}

QFont CPageOptionsViewFonts::FontFromLogFont(const platform::LOGFONT& logFont, int dotsPerInch)
{
    QFont font(platform::FaceName(logFont));
    // Tenths of a point become pixels as tenths × dpi / 720. For example, 100 tenths (10 pt) at 96
    // dpi gives 13 px. Zero or negative heights give at most 0 and are raised to 1 pixel.
    font.setPixelSize(std::max(1, MulDiv(logFont.lfHeight, dotsPerInch, 720)));
    // A weight of zero or less keeps QFont's default weight. Other weights are clamped into
    // 1..1000 before the cast.
    if (logFont.lfWeight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(logFont.lfWeight, 1, 1000)));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}

platform::LOGFONT CPageOptionsViewFonts::LogFontFromFont(const QFont& font, int dotsPerInch)
{
    platform::LOGFONT logFont;
    platform::SetFaceName(logFont, font.family());
    // A point size is multiplied by 10 (10.5 pt becomes 105). Only a font sized in pixels falls
    // back to pixels × 720 / dpi: 13 px at 96 dpi gives 97.5, which rounds to 98. A round trip
    // through pixels can therefore drift from the starting 100.
    logFont.lfHeight = font.pointSizeF() > 0 ? static_cast<int32_t>(std::lround(font.pointSizeF() * 10))
                                             : MulDiv(font.pixelSize(), 720, dotsPerInch);
    logFont.lfWeight = font.weight();
    logFont.lfItalic = font.italic() ? 1 : 0;
    logFont.lfUnderline = font.underline() ? 1 : 0;
    logFont.lfStrikeOut = font.strikeOut() ? 1 : 0;
    return logFont;
}

void CPageOptionsViewFonts::OnEditFont()
{
    const QListWidgetItem* item = m_list->currentItem();
    // The title font is edited only when the current item reads TITLES. Any other item, or no
    // item, edits the label font.
    platform::LOGFONT& target = item && item->text() == TITLES ? m_axisTitleFont : m_axisLabelFont;
    const int dotsPerInch = ScreenDotsPerInch();
    QFontDialog dialog(FontFromLogFont(target, dotsPerInch), this);
    // On cancel, the target font is left as it was. An accepted font is written to the member at
    // once, not in UpdateValues.
    if (dialog.exec() != QDialog::Accepted)
        return;
    target = LogFontFromFont(dialog.selectedFont(), dotsPerInch);
}
