// Recompute's search steps, delegated to the search simulation.
#include "search/search.h"
#include "view/curve_wnd.h"

// m_param, m_data and m_paths are dereferenced here, so all three must be set before TraceFamilies
// or SearchChosenPoint runs.
CSearch CCurveWnd::Search()
{
    return CSearch(SearchContext{*m_param, *m_data, m_par, m_layout, m_curMap, m_curProfile},
                   SearchResults{*m_paths, m_chosenPath, m_distanceCurve, m_pathLength});
}

void CCurveWnd::TraceFamilies()
{
    // One search object serves all three planes.
    CSearch search = Search();
    for (int plane : {kPlaneXY, kPlaneXZ, kPlaneYZ})
        search.TraceFieldLines(plane);
}

void CCurveWnd::SearchChosenPoint()
{
    Search().SearchFromPoint(m_startPoint.x, m_startPoint.y);
}
