// A text annotation: lines separated by CR LF, with tab stops, in a font and colour of
// its own. New ones take their font and colour from a process-wide set of defaults kept
// in the settings file; a confirmed edit makes its appearance the new defaults.
#pragma once

#include <QString>

#include <functional>

#include "graph/Annotation.h"

// The font and colour of a text annotation; one set of them per process is the default
// for new annotations.
struct TextAppearance {
    platform::COLORREF m_color = 0;
    QString m_strFace = QStringLiteral("Arial");
    int m_nSize = 80; // tenths of a point
    int m_nWeight = platform::FW_NORMAL;
    int m_bItalic = 0;
    int m_bStrikeOut = 0;
    int m_bUnderline = 0;

    bool operator==(const TextAppearance&) const = default;
};

TextAppearance& GetTextAnnotationDefaults();
// Re-reads the settings file and takes the defaults from section "view_annotations";
// a missing key keeps the value in memory.
void LoadTextAnnotationDefaults();
// Puts the defaults into the settings and writes the settings file.
void SaveTextAnnotationDefaults();
// Returns the defaults to their built-in values and makes the next text annotation
// load them from the settings file again.
void ResetTextAnnotationDefaults();

class CTextAnnotation : public CAnnotation {
    DECLARE_SERIAL_CLASS(CTextAnnotation)
public:
    // Edits a copy of an annotation in its dialog and answers the dialog's result
    // (IDOK to take the copy back).
    using EditDialog = std::function<int(CTextAnnotation& annotation)>;
    // The dialog Edit runs; without one, Edit answers IDCANCEL.
    static void SetEditDialog(EditDialog dialog);

    CTextAnnotation() : CTextAnnotation(ANNOTATION_DEFAULT_X, ANNOTATION_DEFAULT_Y, QString()) {}
    CTextAnnotation(int x, int y, const QString& text);
    // Copies the position, extent, tag, text and appearance; not the bounding rectangle.
    CTextAnnotation(const CTextAnnotation& other);
    CTextAnnotation& operator=(const CTextAnnotation& other);

    void Serialize(platform::CArchive& ar) override;
    void Draw(const CGraph* graph, platform::CDC* pDC, bool draw) override;
    bool HitTest(const CGraph* graph, platform::CDC* pDC, platform::CPoint point) override;
    void GetRect(const CGraph* graph, platform::CDC* pDC, platform::CRect* rect) override;
    // Runs the edit dialog on a copy; on IDOK takes it back (without a final line end)
    // and makes its appearance the new defaults. Answers the dialog's result.
    virtual int Edit();

    // The font record: height = the size in tenths of a point when pointSize is true,
    // else the character height in device pixels of pDC (the screen when null).
    void GetLogFont(platform::LOGFONT* logFont, const platform::CDC* pDC, bool pointSize) const;
    // Takes the result of a font dialog: the size in tenths of a point, and weight,
    // face, italic, strike-out and underline of its font record, and its colour.
    void SetFont(const platform::LOGFONT& logFont, int sizeTenths, platform::COLORREF color);

    const QString& GetText() const { return m_strText; }
    void SetText(const QString& text) { m_strText = text; }
    const TextAppearance& GetAppearance() const { return m_appearance; }
    platform::COLORREF GetColor() const { return m_appearance.m_color; }
    void SetColor(platform::COLORREF color) { m_appearance.m_color = color; }
    const QString& GetFace() const { return m_appearance.m_strFace; }
    int GetSize() const { return m_appearance.m_nSize; }
    int GetWeight() const { return m_appearance.m_nWeight; }
    int IsItalic() const { return m_appearance.m_bItalic; }
    int IsStrikeOut() const { return m_appearance.m_bStrikeOut; }
    int IsUnderline() const { return m_appearance.m_bUnderline; }
    // The extent of the last drawing or measurement, widened by 10 units on every side.
    const platform::CRect& GetBoundingRect() const { return m_rectBounding; }

private:
    QString m_strText;
    TextAppearance m_appearance;
    platform::CRect m_rectBounding;
};
