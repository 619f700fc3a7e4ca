// The full-page layout: a header of the page setup's texts, the acquisition's kind and
// parameters (and optionally the electron gun's conditions), then the graph over the
// rest of the page and the document's embedded objects placed as on the screen.
#pragma once

#include "app/PrintFormatter.h"
#include "platform/draw/DrawTypes.h"
#include "platform/draw/Font.h"

#include <QDateTime>

#include <memory>

class CAESGunProperties;

// The texts of the header, from the application's page setup.
struct PrintHeaderOptions {
    QString header;
    bool showDate = true;
    bool showTime = true;
    bool showFileName = true;
    bool showFilePath = true;
    bool showGunProperties = false;
};

class CPrintFormatterFullPage : public CPrintFormatter {
public:
    // Copies the application's axis-title and axis-label fonts as they are now.
    CPrintFormatterFullPage();
    ~CPrintFormatterFullPage() override;

    void PrintPage(platform::CDC* pDC, platform::CPrintInfo* pInfo, IViewDocument* document,
                   CAcquisition* acquisition, const platform::CRect& zoom, const QString& region,
                   int cycle) override;

    // The main window's client rectangle (device pixels of the screen), against which
    // embedded objects are placed on the page as they lie in the window.
    void SetMainWindowClientRect(const platform::CRect& rect) { m_rectMainClient = rect; }

    // The text of the acquisition time, in English whatever the machine's locale:
    // "Tuesday, March 05, 2024, 14:07:09" with date and time, the date or the time
    // alone, empty with neither.
    static QString FormatAcquiredTime(const QDateTime& time, bool date, bool clock);
    // A document title without its extension (its last point and what follows it), when
    // it has one.
    static QString TitleWithoutExtension(const QString& title);

protected:
    // The kind title, the region line and the parameter line of acquisition (and the gun
    // lines when wanted), from (x, y); y ends on the line of the last text printed.
    void PrintKindLines(platform::CDC* pDC, CAcquisition* acquisition, const QString& region, int cycle, int x,
                        int& y, bool portrait, bool gunLines);
    // The electron gun's beam voltage, target and emission currents, on two lines of a
    // portrait page or one of a landscape page; nothing when the beam voltage is 0.
    void PrintGunLines(platform::CDC* pDC, const CAESGunProperties& gun, int x, int& y, bool portrait);
    // The header options, from the application (the defaults without one).
    virtual PrintHeaderOptions HeaderOptions() const;

private:
    void PrintParameterLine(platform::CDC* pDC, const QString& text, int x, int y);
    void PrintEmbeddedItems(platform::CDC* pDC, IViewDocument* document, const platform::CRect& graph);

    platform::LOGFONT m_titleLogFont;
    platform::LOGFONT m_labelLogFont;
    std::unique_ptr<platform::CFont> m_pTitleFont;
    std::unique_ptr<platform::CFont> m_pLabelFont;
    int m_nTitleHeight = 0;
    int m_nLabelHeight = 0;
    platform::CRect m_rectMainClient{0, 0, 0, 0};
};
