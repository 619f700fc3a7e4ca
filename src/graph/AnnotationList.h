// The annotations of one graph, newest first. The list owns them. All lists of the
// process share one walking position (Iterate), so walks of annotation lists must not
// run inside one another.
#pragma once

#include <memory>
#include <vector>

#include "graph/Annotation.h"

class CAnnotationList : public platform::CObject {
    DECLARE_SERIAL_CLASS(CAnnotationList)
public:
    CAnnotationList() = default;
    ~CAnnotationList() override;
    CAnnotationList(const CAnnotationList&) = delete;
    CAnnotationList& operator=(const CAnnotationList&) = delete;

    // Writes version 0 and the annotations as tagged objects; reading appends at the
    // tail, so a loaded list keeps the stored order.
    void Serialize(platform::CArchive& ar) override;

    // Adds at the head and takes ownership; true.
    bool Add(CAnnotation* annotation);
    // Draws every annotation from the head.
    void DrawAll(const CGraph* graph, platform::CDC* pDC);
    // The first annotation from the head that the logical point hits, or null.
    CAnnotation* HitTest(const CGraph* graph, platform::CDC* pDC, platform::CPoint point);
    // The next annotation from the head on the shared position (first restarts at the
    // head); null at the end, or when another list has started a walk since.
    CAnnotation* Iterate(bool first);
    // Removes and deletes the annotation; false when it is not in the list.
    bool Remove(CAnnotation* annotation);
    // Deletes every annotation.
    void RemoveAll();

    int GetCount() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    // The annotation at index (0 is the head), or null.
    CAnnotation* GetAt(int index) const;

private:
    std::vector<std::unique_ptr<CAnnotation>> m_items;
};
