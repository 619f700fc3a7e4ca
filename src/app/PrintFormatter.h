// A page layout of a print job: what one printed page of a view shows and where.
#pragma once

#include "platform/draw/Geometry.h"

#include <QString>

class CAcquisition;
class IViewDocument;

namespace platform {
class CDC;
struct CPrintInfo;
} // namespace platform

class CPrintFormatter {
public:
    virtual ~CPrintFormatter() = default;
    // Lays out one page of document's acquisition: region (empty: the whole acquisition)
    // with the view's zoom margins and cycle.
    virtual void PrintPage(platform::CDC* pDC, platform::CPrintInfo* pInfo, IViewDocument* document,
                           CAcquisition* acquisition, const platform::CRect& zoom, const QString& region,
                           int cycle) = 0;
};
