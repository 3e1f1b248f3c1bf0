#pragma once
// The search of the view over a computed case, laid out as on a 96 dpi
// screen with no window, exactly as `tallowmere-cli search` does it.
#include <memory>
#include <optional>

#include "platform/geometry.h"
#include "python/py_state.h"
#include "search/search_simulation.h"

// The search over a result's field and the case copy it wrote its flags to.
struct CSearched {
    CAParam m_param; // a copy: the search writes the no-paths flags
    std::unique_ptr<CSearchSimulation> m_search;
};

// The families of the three planes, then, with `from`, the search from that
// pixel of the x-y map. Raises ValueError when the result holds no field of
// its case's cell counts or `from` lies outside the x-y map. Runs without
// the GIL.
CSearched SearchResultOf(const CPyResult& result, std::optional<Point> from);
