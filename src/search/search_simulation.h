#pragma once
// The search of the field view as one object, with no window: it owns the
// frames of the three planes, the family paths, the start point chosen in
// the x-y map with its path, length and distance curve, and the frames of
// the plane being handled. The view window holds one and paints what it
// holds; the command line and the sweeps search with one directly.
//
// Every operation takes what it reads explicitly (SearchInputs): the case,
// of which the search writes only the no-paths flags, the grid store and
// the pixel sizes. Nothing here allocates after construction.
#include <memory>

#include "geometry/curve_data.h"
#include "geometry/layout.h"
#include "geometry/path_record.h"
#include "platform/geometry.h"
#include "search/search.h"

class CAData;
class CAParam;
class CWndPar;

// What the search reads: the case, the grid store and the pixel sizes.
struct SearchInputs {
    CAParam& param;
    const CAData& data;
    const CWndPar& par;
};

// Said when a recomputation finds no field of the case to search in.
inline constexpr const char* kNoValidData = "No valid data available.";

class CSearchSimulation {
public:
    CSearchSimulation();
    ~CSearchSimulation();
    // The frame cursors point into the object's own layouts.
    CSearchSimulation(const CSearchSimulation&) = delete;
    CSearchSimulation& operator=(const CSearchSimulation&) = delete;

    PlaneLayouts m_layout;               // frames of the planes x-y, x-z, y-z
    LayoutCase m_laidOut;                // the case's part the frames were laid out for
    std::unique_ptr<PathTable> m_paths;  // the family paths, allocated at construction
    bool m_startSet = false;             // a search start point was chosen in the x-y map
    Point m_startPoint;                  // that start point, client pixels
    PathRecord m_chosenPath;             // the path from the chosen start point
    CurveData m_distanceCurve;           // "Relative Distance Indication" along it
    double m_pathLength = 0;             // length of the chosen-point path, metres
    ProfileFrame* m_curProfile = nullptr; // profile frame of the plane being handled
    MapFrame* m_curMap = nullptr;         // map frame of the plane being handled

    // Rebuilds the frames of the three planes (see ::ComputeLayout) and
    // keeps `c` as the case they were laid out for.
    void ComputeLayout(const Rect& clientRect, const CWndPar& par, const LayoutCase& c);
    // Points m_curProfile and m_curMap at the frames of `plane` (0..2).
    void SelectPlane(int plane);

    // Path record of a family: plane 0..2, slot 0..31.
    PathRecord& Path(int plane, int slot) { return (*m_paths)[plane][slot]; }
    const PathRecord& Path(int plane, int slot) const { return (*m_paths)[plane][slot]; }

    // Whether the grid holds the case's field and the frames were laid out
    // for the grid's cell counts.
    bool HasData(const SearchInputs& in) const;
    // The search operations over these records.
    CSearch Search(const SearchInputs& in);

    // The field-line families of the three planes.
    void TraceFamilies(const SearchInputs& in);
    // The search from m_startPoint; makes the x-y frames current.
    void SearchChosenPoint(const SearchInputs& in);
    // The families, then the chosen-point search again when a start point
    // is set; the distance curve is hidden with a chosen path that is not
    // kept. False, and nothing changed, without HasData.
    bool Recompute(const SearchInputs& in);
    // The same with the family of `plane` alone: the other planes' families
    // are hidden and left to TraceWhenStale, so that new frames cost only
    // the plane drawn in them.
    bool RecomputeFor(int plane, const SearchInputs& in);
    // Traces the family of `plane` when RecomputeFor left it out, as
    // Recompute would have traced it; true when it did.
    bool TraceWhenStale(int plane, const SearchInputs& in);
    // Whether the family of `plane` waits for TraceWhenStale.
    bool Stale(int plane) const { return plane >= 0 && plane < kPlaneCount && m_stale[plane]; }
    // What a right click in the x-y map does: `start` becomes the start
    // point and is searched from.
    void SearchFrom(Point start, const SearchInputs& in);
    // No start point: no chosen path, no distance curve.
    void ClearStartPoint();

private:
    // The chosen-point search again after the families were traced.
    void SearchChosenPointAgain(const SearchInputs& in);
    bool m_stale[kPlaneCount] = {}; // the plane's family is not traced in the frames
};
