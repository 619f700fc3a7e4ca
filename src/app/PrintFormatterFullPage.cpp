// The full-page print layout.
#include "app/PrintFormatterFullPage.h"

#include "acquisition/AESAlignment.h"
#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"
#include "acquisition/Acquisition.h"
#include "app/EmbeddedItem.h"
#include "app/QuillonApp.h"
#include "app/ViewDocument.h"
#include "graph/Graph.h"
#include "graph/PointFont.h"
#include "graph/ViewOptions.h"
#include "instrument/AESGunProperties.h"
#include "platform/NumberFormat.h"
#include "platform/Printing.h"
#include "platform/draw/DrawContext.h"

#include <QLocale>

#include <algorithm>
#include <mutex>

using platform::CDC;
using platform::CRect;
using platform::QFormatC;

namespace {

// The acquisition's gun conditions, for the kinds that carry them.
const CAESGunProperties* GunPropertiesOf(const CAcquisition* acquisition)
{
    // Each kind keeps its own m_gunProperties, so the four kinds are tried one by one with
    // dynamic_cast and the first match wins. Any other kind gives null, which BeamOf and
    // PrintKindLines both take as "no gun".
    if (auto* survey = dynamic_cast<const CAESSurvey*>(acquisition))
        return &survey->m_gunProperties;
    if (auto* alignment = dynamic_cast<const CAESAlignment*>(acquisition))
        return &alignment->m_gunProperties;
    if (auto* multiplex = dynamic_cast<const CAESMultiplex*>(acquisition))
        return &multiplex->m_gunProperties;
    if (auto* profile = dynamic_cast<const CAESDepthProfile*>(acquisition))
        return &profile->m_gunProperties;
    return nullptr;
}

// The beam voltage for the parameter lines. Without gun properties it is 0, so the line reads
// "Beam: 0 V".
float BeamOf(const CAESGunProperties* gun)
{
    return gun ? gun->m_fBeamVoltage : 0.0f;
}

// The parameter line of a survey or of a region; the input name is empty.
QString SurveyLine(const CSurvey& survey, const CAESGunProperties* gun)
{
    // %g drops trailing zeros, so a step of 0.50 eV prints as "0.5" and 1.0 prints as "1". The
    // Input field is always printed empty.
    return QFormatC("EV/Step: %g eV,   Time/Step: %g mSec,   Sweeps: %d,   Beam: %g V,   Input: %s",
                    double(survey.GetEvPerStep()), double(survey.GetTimePerStep()), survey.m_nSweeps.load(),
                    double(BeamOf(gun)), "");
}

} // namespace

// The font descriptions are copied by value here. The CFont objects themselves are made anew for
// each page in PrintPage, scaled to that page's device.
CPrintFormatterFullPage::CPrintFormatterFullPage()
{
    const ViewOptions& view = GetViewOptions();
    m_titleLogFont = view.m_axisTitleFont;
    m_labelLogFont = view.m_axisLabelFont;
}

CPrintFormatterFullPage::~CPrintFormatterFullPage() = default;

PrintHeaderOptions CPrintFormatterFullPage::HeaderOptions() const
{
    // The struct's defaults (empty header; date, time, name and path shown; gun lines hidden) stay
    // unless an application exists to override them.
    PrintHeaderOptions options;
    if (const CQuillonApp* app = GetQuillonApp()) {
        options.header = app->GetPrintHeader();
        options.showDate = app->m_bPrintShowDate;
        options.showTime = app->m_bPrintShowTime;
        options.showFileName = app->m_bPrintShowFileName;
        options.showFilePath = app->m_bPrintShowFilePath;
        options.showGunProperties = app->m_bPrintShowGunProperties;
    }
    return options;
}

QString CPrintFormatterFullPage::FormatAcquiredTime(const QDateTime& time, bool date, bool clock)
{
    // A fixed English locale keeps day and month names the same on every machine. With clock
    // alone, 9:05:03 prints as "09:05:03".
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    if (date && clock)
        return english.toString(time, QStringLiteral("dddd, MMMM dd, yyyy, HH:mm:ss"));
    if (date)
        return english.toString(time, QStringLiteral("dddd, MMMM dd, yyyy"));
    if (clock)
        return english.toString(time, QStringLiteral("HH:mm:ss"));
    return QString();
}

QString CPrintFormatterFullPage::TitleWithoutExtension(const QString& title)
{
    const int point = title.lastIndexOf(QLatin1Char('.'));
    // A title with no point (-1) comes back whole. So does one whose only point is its first
    // character (0), such as ".qln". "run.1.qln" gives "run.1".
    return point > 0 ? title.left(point) : title;
}

void CPrintFormatterFullPage::PrintPage(CDC* pDC, platform::CPrintInfo* pInfo, IViewDocument* document,
                                        CAcquisition* acquisition, const CRect& zoom, const QString& region,
                                        int cycle)
{
    // Without an acquisition nothing at all is printed, not even the header.
    if (!acquisition)
        return;
    const PrintHeaderOptions options = HeaderOptions();
    // The graph and the parameters are read as the view reads them: under the data lock,
    // so a running acquisition prints what it holds at that moment.
    std::lock_guard lock(acquisition->DataMutex());

    // 1. The page: a twentieth of the drawing rectangle in from each side.
    CRect page = pInfo->m_rectDraw;
    // Integer division drops remainders: a 2000 x 3000 drawing rectangle gets insets of 100 and
    // 150, leaving 1800 x 2700.
    const int insetX = page.Width() / 20;
    const int insetY = page.Height() / 20;
    page.left += insetX;
    page.right -= insetX;
    page.top += insetY;
    page.bottom -= insetY;
    // Orientation follows the physical width and height the device reports. A square page counts
    // as portrait.
    const bool portrait = pDC->GetDeviceCaps(platform::HORZSIZE) <= pDC->GetDeviceCaps(platform::VERTSIZE);

    // 2. The fonts of this page, and their heights on it.
    m_pTitleFont = std::make_unique<platform::CFont>();
    m_pLabelFont = std::make_unique<platform::CFont>();
    // CreatePointFont scales the copied descriptions to pDC. That is why the fonts are rebuilt on
    // every page rather than once in the constructor.
    CreatePointFont(m_pTitleFont.get(), &m_titleLogFont, pDC);
    CreatePointFont(m_pLabelFont.get(), &m_labelLogFont, pDC);
    platform::TEXTMETRIC metrics;
    // The font the context held before printing is kept so it can be selected back once the graph
    // is drawn. Each font is selected in turn only to measure its height.
    const platform::CFont oldFont = pDC->SelectObject(*m_pLabelFont);
    pDC->GetTextMetrics(&metrics);
    m_nLabelHeight = metrics.tmHeight;
    pDC->SelectObject(*m_pTitleFont);
    pDC->GetTextMetrics(&metrics);
    m_nTitleHeight = metrics.tmHeight;
    // The caller's alignment is restored before the graph is drawn, so the graph draws with the
    // alignment it was given.
    const unsigned oldAlign = pDC->SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    const int x = page.left;
    int y = page.top;

    // 3. Line 1: the header text, and at the right the document's path or name.
    pDC->TextOut(x, y, options.header);
    const QString path = document ? document->GetDocumentPathName() : QString();
    if (!path.isEmpty() && options.showFileName) {
        const QString name = options.showFilePath ? path : TitleWithoutExtension(document->GetDocumentTitle());
        pDC->SelectObject(*m_pLabelFont);
        pDC->SetTextAlign(platform::TA_RIGHT | platform::TA_TOP);
        pDC->TextOut(page.right, y, name);
    }
    // 4.
    y += std::max(m_nTitleHeight, m_nLabelHeight) + 10;

    // 5. Line 2, right: when the acquisition was acquired.
    const int64_t stamp = acquisition->GetTimeAcquired();
    if (stamp != 0) {
        const QString when = FormatAcquiredTime(QDateTime::fromSecsSinceEpoch(stamp), options.showDate, options.showTime);
        if (!when.isEmpty()) {
            pDC->SelectObject(*m_pLabelFont);
            pDC->SetTextAlign(platform::TA_RIGHT | platform::TA_TOP);
            pDC->TextOut(page.right, y, QStringLiteral("Acquired:  ") + when);
        }
    }

    // 6. The kind lines start on line 2.
    pDC->SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    // The gun lines print only when the page setup asks for them and the acquisition is complete.
    // y comes back on the last line printed.
    PrintKindLines(pDC, acquisition, region, cycle, x, y, portrait,
                   options.showGunProperties && acquisition->m_bComplete);

    // 7. The graph, three label lines below the last text, with the view's zoom and cycle.
    pDC->SetTextAlign(oldAlign);
    // The graph starts three label lines (height plus 10 each) below the last text. With y at 500
    // and a label height of 30, it starts at 620 and fills the page to its bottom.
    const CRect graphRect(page.left, y + 3 * (m_nLabelHeight + 10), page.right, page.bottom);
    // A region the acquisition has no graph for leaves the graph area blank. Embedded items are
    // still placed over it.
    if (CGraph* graph = acquisition->GetGraph(region))
        graph->Draw(pDC, graphRect, zoom, cycle);

    // 8.
    pDC->SelectObject(oldFont);
    // The page fonts exist only during one PrintPage call; between pages both members are empty.
    m_pTitleFont.reset();
    m_pLabelFont.reset();

    // 9. The embedded objects over the graph.
    PrintEmbeddedItems(pDC, document, graphRect);
}

void CPrintFormatterFullPage::PrintKindLines(CDC* pDC, CAcquisition* acquisition, const QString& region, int cycle,
                                             int x, int& y, bool portrait, bool gunLines)
{
    // For a single depth-profile cycle, the cycle number is counted from after the pre-sputter
    // cycles. Cycle 7 with 2 pre-sputter cycles prints "Cycle: 5"; CYCLE_ALL prints no number.
    QString regionLine = region + QStringLiteral("   ");
    CDepthProfile* profile = acquisition->AsDepthProfile();
    if (profile && cycle != CYCLE_ALL)
        regionLine += QFormatC("Cycle: %d", cycle - profile->m_nPreSputterCycles.load());

    pDC->SelectObject(*m_pTitleFont);
    const CAESGunProperties* gun = GunPropertiesOf(acquisition);
    QString parameters;
    // Alignment is tested first; a depth profile and a multiplex share one branch; a survey comes
    // last. Any other kind returns with nothing printed and y unchanged.
    if (acquisition->IsAlignment()) {
        pDC->TextOut(x, y, QStringLiteral("AES Alignment"));
        y += m_nTitleHeight + 10;
        const CAlignment* alignment = acquisition->AsAlignment();
        parameters = QFormatC("EV/Step: %g eV,   Time/Step: %g mSec,   Beam: %g V,   Input: %s",
                              double(alignment->GetEvPerStep()), double(alignment->GetTimePerStep()),
                              double(BeamOf(gun)), "");
    } else if (profile || acquisition->IsMultiplex()) {
        pDC->TextOut(x, y, profile ? QStringLiteral("AES DepthProfile") : QStringLiteral("AES Multiplex"));
        y += m_nTitleHeight + 10;
        // With no region, the line covers the whole acquisition: sputter time and beam for a
        // profile, the beam alone for a multiplex.
        if (region.isEmpty()) {
            parameters = profile ? QFormatC("Sputter Time: %g mins.   Beam: %g V,   Input: %s",
                                            double(profile->m_fTotalSputterMinutes.load()), double(BeamOf(gun)), "")
                                 : QFormatC("Beam: %g V,   Input: %s", double(BeamOf(gun)), "");
        } else {
            pDC->TextOut(x, y, regionLine);
            y += m_nTitleHeight + 10;
            // The region's own gun properties replace the acquisition's, for both its parameter
            // line and the gun lines.
            CAESSurvey* found = profile ? profile->FindRegion(region) : acquisition->AsMultiplex()->FindRegion(region);
            // A region the acquisition does not have prints its heading alone.
            if (!found)
                return;
            gun = &found->m_gunProperties;
            parameters = SurveyLine(*found, gun);
        }
    } else if (CSurvey* survey = acquisition->AsSurvey()) {
        pDC->TextOut(x, y, QStringLiteral("AES Survey"));
        y += m_nTitleHeight + 10;
        parameters = SurveyLine(*survey, gun);
    } else {
        return;
    }
    // The parameter line is printed at y, and y is not moved past it. So y ends on this line
    // unless gun lines follow.
    PrintParameterLine(pDC, parameters, x, y);
    if (gunLines && gun)
        PrintGunLines(pDC, *gun, x, y, portrait);
}

void CPrintFormatterFullPage::PrintParameterLine(CDC* pDC, const QString& text, int x, int y)
{
    pDC->SelectObject(*m_pLabelFont);
    pDC->TextOut(x, y, text);
}

void CPrintFormatterFullPage::PrintGunLines(CDC* pDC, const CAESGunProperties& gun, int x, int& y, bool portrait)
{
    // A beam voltage of 0 is taken as "no gun conditions recorded", so no gun lines print.
    if (gun.m_fBeamVoltage == 0.0f)
        return;
    pDC->SelectObject(*m_pLabelFont);
    const QString values = QFormatC("Beam V.: %gV   Target Cur.: %gnA   Emission: %guA", double(gun.m_fBeamVoltage),
                                    double(gun.m_fTargetCurrent), double(gun.m_fEmissionCurrent));
    // Each step uses the title height even though these lines use the label font. This keeps the
    // spacing of the kind lines above.
    y += m_nTitleHeight + 10;
    if (portrait) {
        pDC->TextOut(x, y, QStringLiteral("Electron Gun"));
        y += m_nTitleHeight + 10;
        pDC->TextOut(x, y, values);
    } else {
        pDC->TextOut(x, y, QStringLiteral("Electron Gun      ") + values);
    }
}

void CPrintFormatterFullPage::PrintEmbeddedItems(CDC* pDC, IViewDocument* document, const CRect& graph)
{
    if (!document)
        return;
    // The window's client rectangle shrinks by a tenth on each side: (0,0,1000,800) becomes
    // (100,80,900,720), an inner part of 800 x 640.
    CRect client = m_rectMainClient;
    const int shrinkX = client.Width() / 10;
    const int shrinkY = client.Height() / 10;
    client.left += shrinkX;
    client.right -= shrinkX;
    client.top += shrinkY;
    client.bottom -= shrinkY;
    // The ratio of device dots per inch to 96: a 600-dpi printer gives 6.25.
    const float scaleX = static_cast<float>(pDC->GetDeviceCaps(platform::LOGPIXELSX)) / 96.0f;
    const float scaleY = static_cast<float>(pDC->GetDeviceCaps(platform::LOGPIXELSY)) / 96.0f;
    for (IEmbeddedItem* item : document->GetEmbeddedItems()) {
        if (!item)
            continue;
        CRect r = item->GetRect();
        // Where the item lies in the window, as fractions of the window's inner part.
        const float fx = client.Width() != 0 ? static_cast<float>(r.left) / static_cast<float>(client.Width()) : 0.0f;
        const float fy = client.Height() != 0 ? static_cast<float>(r.top) / static_cast<float>(client.Height()) : 0.0f;
        // Its size from the screen's 96 dots per inch to the printer's, in logical units.
        r.left = static_cast<int>(static_cast<float>(r.left) * scaleX);
        r.right = static_cast<int>(static_cast<float>(r.right) * scaleX);
        r.top = static_cast<int>(static_cast<float>(r.top) * scaleY);
        r.bottom = static_cast<int>(static_cast<float>(r.bottom) * scaleY);
        // After conversion to logical units, only the rectangle's width and height are used. Its
        // position comes from the fractions.
        pDC->DPtoLP(&r);
        CRect placed;
        // Adding 0.5 rounds to the nearest unit: for a graph 1800 wide at 0.25, the item lands 450
        // in from the graph's left.
        placed.left = graph.left + static_cast<int>(static_cast<float>(graph.Width()) * fx + 0.5f);
        placed.top = graph.top + static_cast<int>(static_cast<float>(graph.Height()) * fy + 0.5f);
        placed.right = placed.left + r.Width();
        placed.bottom = placed.top + r.Height();
        item->Draw(pDC, placed);
    }
}
