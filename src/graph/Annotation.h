// An annotation placed on a graph: its position normalised against the graph's plot
// (0 at the origin, ANNOTATION_FULL_SCALE at the plot's right and top edges), the
// extent of its last measurement and a tag by which the program finds its own ones.
#pragma once

#include "platform/Archive.h"
#include "platform/draw/DrawContext.h"

class CGraph;

constexpr int ANNOTATION_FULL_SCALE = 16384;
constexpr int ANNOTATION_TAG_USER = 0;     // made by the user
constexpr int ANNOTATION_TAG_AC_TABLE = 1; // the atomic-concentration table
// Where a new annotation goes: 300 units right of the plot's left edge and 300 below its top.
constexpr int ANNOTATION_DEFAULT_X = 300;
constexpr int ANNOTATION_DEFAULT_Y = ANNOTATION_FULL_SCALE - 300;

class CAnnotation : public platform::CObject {
    DECLARE_SERIAL_CLASS(CAnnotation)
public:
    CAnnotation() : CAnnotation(ANNOTATION_DEFAULT_X, ANNOTATION_DEFAULT_Y, 0, 0) {}
    CAnnotation(int x, int y, int cx, int cy) : m_x(x), m_y(y), m_cx(cx), m_cy(cy) {}
    CAnnotation(const CAnnotation&) = default;
    CAnnotation& operator=(const CAnnotation&) = default;

    void Serialize(platform::CArchive& ar) override;

    // Draws the annotation (or with draw false only measures it). Nothing here.
    virtual void Draw(const CGraph* graph, platform::CDC* pDC, bool draw);
    // Whether the logical point lies on the annotation. Always false here.
    virtual bool HitTest(const CGraph* graph, platform::CDC* pDC, platform::CPoint point);
    // The annotation's rectangle in logical units. Nothing here.
    virtual void GetRect(const CGraph* graph, platform::CDC* pDC, platform::CRect* rect);
    virtual int ReservedVirtual() { return 0; }

    // Stores the normalised position of a logical point of the graph's last drawing.
    void SetPosition(const CGraph* graph, platform::CPoint point);
    // The logical point of the normalised position on the graph's last drawing.
    platform::CPoint GetLogicalPosition(const CGraph* graph) const;

    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    void SetNormalizedPosition(int x, int y) { m_x = x; m_y = y; }
    platform::CSize GetExtent() const { return {m_cx, m_cy}; }
    int GetTag() const { return m_nTag; }
    void SetTag(int tag) { m_nTag = tag; }

protected:
    int m_x;
    int m_y;
    int m_cx;
    int m_cy;
    int m_nTag = ANNOTATION_TAG_USER;
};
