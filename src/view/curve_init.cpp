// The curves' and path records' contents when the view is created.
#include "view/curve_wnd.h"
#include "view/resources.h"

namespace {
void ClearCurve(CurveData& c, const PenDesc* pen, const char* label)
{
    c.shown = false;
    c.pen = pen;
    c.label = label;
    // The full capacity, not a number of sampled points; ResetProfiles later sets the profile rows
    // to the case's own count.
    c.count = kMaxCurvePoints;
    for (int p = 0; p < kMaxCurvePoints; ++p) {
        c.value[p] = 0;
        c.offset[p] = 0;
    }
}

// Empties both halves through their counts alone; anything else they hold stays and must not be
// read beyond the count.
void ClearRecord(PathRecord& r, PathPen pen)
{
    r.shown = false;
    r.pen = pen;
    r.half[0].count = 0;
    r.half[1].count = 0;
}
} // namespace

void CCurveWnd::InitCurves()
{
    // Null when the constructor calls this, so the curves get no pens until OnCreate calls it
    // again.
    const CResources* res = m_res;
    struct Row {
        const char* label;
        const PenDesc* pen;
    };
    // Indexed by component, so the order of the rows must match that of m_profile's second index.
    const Row rows[kProfileComponents] = {
        {"Hx", res ? &res->bluePen : nullptr},
        {"Hy", res ? &res->greenPen : nullptr},
        {"Hz", res ? &res->redPen : nullptr},
        {"Htot", res ? &res->blackPen : nullptr},
    };
    // The x-y row is left alone, as ComputeProfile fills only these two planes.
    for (int plane : {kPlaneXZ, kPlaneYZ})
        for (int comp = 0; comp < kProfileComponents; ++comp)
            ClearCurve(m_profile[plane][comp], rows[comp].pen, rows[comp].label);
    ClearCurve(m_distanceCurve, res ? &res->redPen : nullptr, "Relative Distance Indication");
}

void CCurveWnd::InitPathRecords()
{
    for (auto& plane : *m_search.m_paths)
        for (PathRecord& r : plane)
            ClearRecord(r, PathPen::Blue);
    ClearRecord(m_chosenPath, PathPen::Red);
}
