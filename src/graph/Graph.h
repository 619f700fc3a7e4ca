// The base of every plot: its annotations, axis and grid line styles, axis fonts and
// titles, grid and tick switches, and the plot rectangle and origin of its last
// drawing; the operations every family of graph answers, and the pens, fonts, pen
// widths and zoom arithmetic the families draw with. The base itself draws nothing.
//
// Graphs draw in logical units on a context prepared by the caller (the view and the
// printed page map 0..32767 in both directions onto their area); x grows to the right
// and y downward. A zoom rectangle holds percentages cut from the ends of the ranges:
// left and right of the horizontal range's low and high end, bottom and top of the
// vertical range's.
#pragma once

#include <QImage>
#include <QString>

#include <utility>

#include "graph/AnnotationList.h"
#include "graph/LineStyle.h"
#include "graph/SweepGraphSource.h"
#include "graph/TextAnnotation.h"
#include "platform/Archive.h"
#include "platform/draw/DrawContext.h"

class CAcquisition;

class CGraph : public platform::CObject {
    DECLARE_SERIAL_CLASS(CGraph)
public:
    CGraph();
    ~CGraph() override;
    CGraph(const CGraph&) = delete;
    CGraph& operator=(const CGraph&) = delete;

    // The base block: version, titles, grid switch, the two styles and fonts, the
    // annotations. Reading keeps the titles, then takes the current view options in
    // place of the stored styles, fonts and switches, then reads the annotations.
    void Serialize(platform::CArchive& ar) override;
    // Draws the whole graph inside area (logical units), records the plot rectangle
    // and origin and draws the annotations last. The base draws nothing: false.
    virtual bool Draw(platform::CDC* pDC, platform::CRect area, platform::CRect zoom, int cycle);
    // True when the newest data were drawn in place; false: the caller redraws all.
    virtual bool DrawIncremental(platform::CDC* pDC);
    // Attaches the graph to its acquisition; the base answers false.
    virtual bool SetAcquisition(CAcquisition* acquisition);
    // Takes the fonts and the grid and tick switches from the view options; families
    // call this first and then take their own line styles.
    virtual void ApplyViewSettings();
    virtual platform::CRect GetPlotRect() const { return m_rectPlot; }
    virtual platform::CPoint GetOrigin() const { return m_ptOrigin; }
    // The first and last point index of low..high that the zoom leaves visible.
    virtual void GetZoomedPointRange(int* first, int* last, int low, int high, const platform::CRect* zoom) const;
    // The value range of low..high that the zoom leaves visible.
    virtual void GetZoomedValueRange(float* minimum, float* maximum, float low, int high, const platform::CRect* zoom) const;

    // Annotations ------------------------------------------------------------------
    // Adds at the head; the graph takes ownership. Returns the annotation.
    CAnnotation* AddAnnotation(CAnnotation* annotation);
    // A new text annotation at the default place with the current text defaults.
    CTextAnnotation* AddTextAnnotation(const QString& text, int tag);
    // A new empty text annotation, edited first; kept and returned only when the edit
    // is confirmed, else null.
    CTextAnnotation* NewTextAnnotation();
    // The first annotation from the head with the tag, or null.
    CAnnotation* FindAnnotationByTag(int tag);
    // Removes and deletes the annotation; false when it is not on this graph.
    bool RemoveAnnotation(CAnnotation* annotation);
    CAnnotationList& GetAnnotations() { return m_annotations; }
    const CAnnotationList& GetAnnotations() const { return m_annotations; }

    // Appearance ---------------------------------------------------------------------
    void SetAxisTitleFont(const platform::LOGFONT& font) { m_axisTitleFont = font; }
    void SetAxisLabelFont(const platform::LOGFONT& font) { m_axisLabelFont = font; }
    const platform::LOGFONT& GetAxisTitleFont() const { return m_axisTitleFont; }
    const platform::LOGFONT& GetAxisLabelFont() const { return m_axisLabelFont; }
    const LineStyle& GetAxisStyle() const { return m_axisStyle; }
    const LineStyle& GetGridStyle() const { return m_gridStyle; }
    const QString& GetXAxisTitle() const { return m_strXAxisTitle; }
    const QString& GetYAxisTitle() const { return m_strYAxisTitle; }
    bool IsGridShown() const { return m_bShowGrid; }
    bool IsCursorShown() const { return m_bCursorShown; }
    int GetCursorX() const { return m_nCursorX; }
    bool AreTickMarksShown() const { return m_bShowTickMarks; }

    // Drawing helpers ------------------------------------------------------------------
    // The axis and grid pens from their styles with scaled widths, and a solid one-pixel
    // tick pen in the axis colour.
    void CreatePens(const platform::CDC* pDC, platform::CPen* axis, platform::CPen* grid, platform::CPen* tick) const;
    // The axis-title and axis-label fonts at their point sizes on pDC.
    void CreateFonts(const platform::CDC* pDC, platform::CFont* title, platform::CFont* label) const;
    // Turns a width in 96-dpi pixels into logical units of pDC; a width of 1 stays 1.
    static void ScalePenWidth(const platform::CDC* pDC, int* width);
    // Copies image unscaled, in device pixels, to the logical point (x, y).
    static void DrawBitmap(platform::CDC* pDC, const QImage* image, int x, int y);

protected:
    // The energy graphs' layout inside area: the axis titles in the title font (x centred
    // at the bottom, y at the left), then in the label font the "Min: %.0f" and
    // "Max: %.0f" line above the plot when minMax is given, the two axes in the axis pen,
    // and ten divisions of e1..e2 with their "%g" labels, grid lines (none at the middle
    // division when skipMiddleGrid) and tick marks as the switches ask. Records and
    // returns the plot rectangle and origin; the grid pen and label font stay selected.
    platform::CRect DrawEnergyAxes(platform::CDC* pDC, const platform::CRect& area, const platform::CFont& titleFont,
                                   const platform::CFont& labelFont, const platform::CPen& axisPen,
                                   const platform::CPen& gridPen, const platform::CPen& tickPen, double e1, double e2,
                                   const std::pair<float, float>* minMax, bool skipMiddleGrid);
    // The inverting cursor line of the tracking read-out, from the plot's bottom to its
    // top: drawn at x (false, and nothing drawn, unless the cursor is shown), started
    // (a shown line erased first) and stopped (erased when a context is given). Drawing
    // the line twice takes it away.
    bool InvertCursorLine(platform::CDC* pDC, int x, int value);
    bool StartCursorLine(platform::CDC* pDC, int x, int value);
    bool StopCursorLine(platform::CDC* pDC);

    // The AES graphs' axis titles: kinetic energy, and the value axis "dN(E)" when the
    // data shown are differentiated, else "N(E)".
    void SetAESAxisTitles(const SurveyDataState& state);
    // Ten divisions of the energies e1..e2 along the plot's x axis (its bottom edge):
    // the eleven "%g" labels centred under their places, and for divisions 1..10 the
    // vertical grid lines (grid pen) and tick marks (tick pen) as switched on, then the
    // ten horizontal grid lines; labelHeight is the selected label font's line height.
    // skipMiddleGrid leaves out the vertical grid line of division 5; without labels
    // (an axis that has no energies yet) the divisions carry no numbers. The grid pen is
    // left selected.
    void DrawEnergyDivisions(platform::CDC* pDC, const platform::CRect& plot, double e1, double e2,
                             const platform::CPen& gridPen, const platform::CPen& tickPen, int labelHeight,
                             bool skipMiddleGrid = false, bool labels = true) const;
    // The AES graphs' block tail: version 0 and two reserved floats (read and discarded).
    static void SerializeAESTail(platform::CArchive& ar);
    // A sweep graph's block (survey, alignment): the base block, then version 0, two
    // reserved floats and the value axis low..high. Reading discards all but the base
    // block: the axis is computed again when the acquisition attaches.
    void SerializeSweepBlock(platform::CArchive& ar, float low, float high);

    CAnnotationList m_annotations;
    LineStyle m_axisStyle{platform::PS_SOLID, 1, 0};
    LineStyle m_gridStyle{platform::PS_DOT, 1, 0};
    platform::LOGFONT m_axisTitleFont;
    platform::LOGFONT m_axisLabelFont;
    QString m_strXAxisTitle;
    QString m_strYAxisTitle;
    bool m_bShowGrid = true;
    bool m_bShowTickMarks = false;
    platform::CRect m_rectPlot;
    platform::CPoint m_ptOrigin;
    bool m_bCursorShown = false;
    int m_nCursorX = 0;
    int m_nCursorValue = 0; // kept and passed on when the line is drawn again
};
