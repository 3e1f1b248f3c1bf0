/*
 * Keeps the layouts, the current-frame cursor and the path results between calls, and builds a
 * short-lived CSearch around them for each trace. ComputeLayout has to come first, since
 * recomputing is refused unless the laid-out cell counts match the grid store. A full recompute
 * traces the three planes at once; a single-plane one marks the others stale, for TraceWhenStale
 * to fill in later.
 */
#include "search/search_simulation.h"

#include "fdtd/store/adata.h"

CSearchSimulation::CSearchSimulation() : m_paths(std::make_unique<PathTable>()) {}

CSearchSimulation::~CSearchSimulation() = default;

void CSearchSimulation::ComputeLayout(const Rect& clientRect, const CWndPar& par, const LayoutCase& c)
{
    ::ComputeLayout(clientRect, par, c, m_layout);
    m_laidOut = c;
}

void CSearchSimulation::SelectPlane(int plane)
{
    // An out-of-range plane leaves the earlier selection in place.
    if (plane < 0 || plane >= kPlaneCount)
        return;
    m_curProfile = &m_layout[plane].profile;
    m_curMap = &m_layout[plane].map;
}

bool CSearchSimulation::HasData(const SearchInputs& in) const
{
    return CellsMatch(in.param, in.data) && m_laidOut.nx == in.data.m_nx &&
           m_laidOut.ny == in.data.m_ny && m_laidOut.nz == in.data.m_nz;
}

CSearch CSearchSimulation::Search(const SearchInputs& in)
{
    // The cursor is passed by reference, so tracing can replace the frames SelectPlane chose.
    return CSearch(SearchContext{in.param, in.data, in.par, m_layout, m_curMap, m_curProfile},
                   SearchResults{*m_paths, m_chosenPath, m_distanceCurve, m_pathLength});
}

void CSearchSimulation::TraceFamilies(const SearchInputs& in)
{
    CSearch search = Search(in);
    for (int plane : {kPlaneXY, kPlaneXZ, kPlaneYZ}) {
        search.TraceFieldLines(plane);
        m_stale[plane] = false;
    }
}

void CSearchSimulation::SearchChosenPoint(const SearchInputs& in)
{
    Search(in).SearchFromPoint(m_startPoint.x, m_startPoint.y);
}

bool CSearchSimulation::Recompute(const SearchInputs& in)
{
    // Refused before anything is hidden, so earlier results stay as they were.
    if (!HasData(in))
        return false;
    // Without a set start point no new search runs, and the old field's path would otherwise stay
    // shown.
    m_chosenPath.shown = false;
    TraceFamilies(in);
    SearchChosenPointAgain(in);
    return true;
}

bool CSearchSimulation::RecomputeFor(int plane, const SearchInputs& in)
{
    if (plane < 0 || plane >= kPlaneCount)
        return Recompute(in);
    if (!HasData(in))
        return false;
    m_chosenPath.shown = false;
    // For plane 1, planes 0 and 2 are hidden and marked stale.
    for (int other = 0; other < kPlaneCount; ++other) {
        if (other == plane)
            continue;
        for (PathRecord& rec : (*m_paths)[other])
            rec.shown = false;
        m_stale[other] = true;
    }
    Search(in).TraceFieldLines(plane);
    m_stale[plane] = false;
    SearchChosenPointAgain(in);
    return true;
}

bool CSearchSimulation::TraceWhenStale(int plane, const SearchInputs& in)
{
    // Without matching data the stale flag stays set, so a later call can still trace.
    if (!Stale(plane) || !HasData(in))
        return false;
    Search(in).TraceFieldLines(plane);
    m_stale[plane] = false;
    return true;
}

void CSearchSimulation::SearchChosenPointAgain(const SearchInputs& in)
{
    if (m_startSet)
        SearchChosenPoint(in);
    // A chosen-point search that keeps no sense hides its path; the curve of
    // an earlier search (or the view's placeholder count) must go with it.
    if (!m_chosenPath.shown)
        m_distanceCurve.shown = false;
}

void CSearchSimulation::SearchFrom(Point start, const SearchInputs& in)
{
    // Stored first because the search reads it from here, and later recomputes repeat it.
    m_startPoint = start;
    m_startSet = true;
    SearchChosenPoint(in);
}

void CSearchSimulation::ClearStartPoint()
{
    m_startSet = false;
    m_chosenPath.shown = false;
    m_distanceCurve.shown = false;
}
