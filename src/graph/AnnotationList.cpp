// The owning annotation list, its shared walking position and its archive block.
#include "graph/AnnotationList.h"

#include "graph/TextAnnotation.h"

#include <algorithm>

IMPLEMENT_SERIAL_CLASS(CAnnotationList, 0)

namespace {
// The walking position shared by every list: the list walked and the index of the next
// annotation in it. It follows insertions and removals in that list like a link would.
const CAnnotationList* g_walkList = nullptr;
size_t g_walkNext = 0;
} // namespace

CAnnotationList::~CAnnotationList()
{
    if (g_walkList == this)
        g_walkList = nullptr;
}

void CAnnotationList::Serialize(platform::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(0);
        ar.WriteCount(static_cast<uint32_t>(m_items.size()));
        for (const auto& item : m_items)
            ar.WriteObject(item.get());
        return;
    }
    int32_t version = 0;
    ar >> version;
    const uint32_t count = ar.ReadCount();
    ar.CheckCount(count, sizeof(uint16_t)); // every entry starts with a 16-bit tag
    for (uint32_t i = 0; i < count; ++i) {
        platform::CObject* object = ar.ReadObject({RUNTIME_CLASS(CTextAnnotation), RUNTIME_CLASS(CAnnotation)});
        if (object) // a null entry holds nothing to keep
            m_items.emplace_back(static_cast<CAnnotation*>(object));
    }
}

bool CAnnotationList::Add(CAnnotation* annotation)
{
    if (!annotation)
        return false;
    m_items.emplace(m_items.begin(), annotation);
    if (g_walkList == this)
        ++g_walkNext;
    return true;
}

void CAnnotationList::DrawAll(const CGraph* graph, platform::CDC* pDC)
{
    for (CAnnotation* a = Iterate(true); a; a = Iterate(false))
        a->Draw(graph, pDC, true);
}

CAnnotation* CAnnotationList::HitTest(const CGraph* graph, platform::CDC* pDC, platform::CPoint point)
{
    for (CAnnotation* a = Iterate(true); a; a = Iterate(false)) {
        if (a->HitTest(graph, pDC, point))
            return a;
    }
    return nullptr;
}

CAnnotation* CAnnotationList::Iterate(bool first)
{
    if (first) {
        g_walkList = this;
        g_walkNext = 0;
    }
    if (g_walkList != this || g_walkNext >= m_items.size())
        return nullptr;
    return m_items[g_walkNext++].get();
}

bool CAnnotationList::Remove(CAnnotation* annotation)
{
    auto it = std::find_if(m_items.begin(), m_items.end(), [annotation](const auto& p) { return p.get() == annotation; });
    if (it == m_items.end())
        return false;
    if (g_walkList == this && size_t(it - m_items.begin()) < g_walkNext)
        --g_walkNext;
    m_items.erase(it);
    return true;
}

void CAnnotationList::RemoveAll()
{
    m_items.clear();
    if (g_walkList == this)
        g_walkNext = 0;
}

CAnnotation* CAnnotationList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_items[size_t(index)].get();
}
