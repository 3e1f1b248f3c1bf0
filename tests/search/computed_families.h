#pragma once
// Small computed cases (41 x 41 x 21 cells) laid out at scale 1.0 in the
// 700 x 748 client area, computed once per test program and shared.
#include <map>
#include <memory>

#include "geometry/layout.h"
#include "geometry/wnd_par.h"
#include "search/search.h"
#include "view/computed_case.h"

namespace search_test {

struct LaidOutCase {
    std::unique_ptr<view_test::ComputedCase> computed;
    CWndPar par;
    PlaneLayouts layout;
};

// The small case at `inclination`; `onSearchPlane` buries the dipole at the
// surface and puts the search plane there too, so that both share a level.
inline const LaidOutCase& SmallComputed(int inclination, bool onSearchPlane = false)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<LaidOutCase>> cache;
    auto& slot = cache[{inclination, onSearchPlane}];
    if (!slot) {
        CAParam p = view_test::SmallCase(inclination);
        if (onSearchPlane) {
            p.m_burialDepth = 0;
            p.m_searchElevation = 0;
            RecordingMessages messages;
            EXPECT_TRUE(Validate(p, messages));
        }
        slot = std::make_unique<LaidOutCase>();
        slot->computed = view_test::Compute(p);
        slot->par.SetSideHeight(p.m_xCells, p.m_zCells);
        ComputeLayout(view_test::ClientRect96(), slot->par, LayoutCaseOf(p), slot->layout);
    }
    return *slot;
}

// A view around a shared computed case: its own copy of the case (the
// search writes the no-paths flags), layouts, cursor and records.
struct ComputedView {
    explicit ComputedView(const LaidOutCase& c)
        : param(c.computed->param), data(c.computed->data), par(c.par), layout(c.layout)
    {
    }
    CSearch Search()
    {
        return CSearch({param, data, par, layout, curMap, curProfile}, {paths, chosen, curve, pathLength});
    }

    CAParam param;
    const CAData& data;
    CWndPar par;
    PlaneLayouts layout;
    MapFrame* curMap = nullptr;
    ProfileFrame* curProfile = nullptr;
    std::unique_ptr<PathTable> pathStore = std::make_unique<PathTable>();
    PathTable& paths = *pathStore;
    PathRecord chosen;
    CurveData curve;
    double pathLength = 0;
};

} // namespace search_test
