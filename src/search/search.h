#pragma once
// The search simulation: what the receiver indicates at a map point, the
// tracing of search paths along the field direction, the families of paths
// that fill each plane and the search from a point chosen in the x-y map.
//
// CSearch holds no state of its own beyond references to its owner's: it is
// built on the spot (it costs a handful of references) by CSearchSimulation
// (search_simulation.h) around the case, grid store and pixel sizes it is
// given and the layouts, working cursor and result records it owns, and
// writes its results straight into them. Nothing here allocates.
//
// Every operation that reads cells first asks whether the grid holds the
// case's field (CellsMatch) and whether the cell lies in the case's grid;
// otherwise it reads nothing and behaves as with no data.
#include <utility>

#include "geometry/curve_data.h"
#include "geometry/layout.h"
#include "geometry/path_record.h"

class CAData;
class CAParam;
class CWndPar;

// Cell indices along x, y and z. MapToCell overwrites only the two in-plane
// entries, so the caller's seed fixes the plane's position by the third.
struct CellTriple {
    int i = 0;
    int j = 0;
    int k = 0;
    friend bool operator==(const CellTriple&, const CellTriple&) = default;
};

// End statuses of the forward and the backward half of a traced path.
struct PathStatus {
    TraceStatus forward = TraceStatus::kOutside;
    TraceStatus backward = TraceStatus::kOutside;
    friend bool operator==(const PathStatus&, const PathStatus&) = default;
};

// What the search reads: the case (it writes only the no-paths flags
// m_noSearchXY and m_noSearchYZ), the grid store, the pixel sizes, the three
// plane layouts and the owner's working cursor, which TraceFieldLines and
// SearchFromPoint point at the frames of the plane they handle.
struct SearchContext {
    CAParam& param;
    const CAData& data;
    const CWndPar& par;
    PlaneLayouts& layout;
    MapFrame*& curMap;
    ProfileFrame*& curProfile;
};

// Where the search writes: the family paths, the chosen path (slot
// kChosenSlot), the "Relative Distance Indication" curve and the chosen
// path's length in metres.
struct SearchResults {
    PathTable& paths;
    PathRecord& chosenPath;
    CurveData& distanceCurve;
    double& pathLength;
};

class CSearch {
public:
    CSearch(const SearchContext& context, const SearchResults& results)
        : m_ctx(context), m_out(results)
    {
    }

    // --- receiver model (reads only) ---

    // The cell of map point (x, y) in `plane` (0 x-y, 1 x-z, 2 y-z) of the
    // current map frame: kOutside (cell unchanged) when the rounded point is
    // not inside the map rectangle, kAtDipole in the dipole's neighbourhood,
    // else kInside.
    TraceStatus MapToCell(int plane, CellTriple& cell, double x, double y) const;
    // Map point of the lower-left corner of the cell's square.
    PointF CellToMap(int plane, int i, int j, int k) const;
    // Direction of the field line through (x, y), radians in (-pi, pi],
    // from the map's horizontal axis towards its top; `cell` is what
    // MapToCell gave for the point. 0 without data.
    double FieldAngle(int plane, const CellTriple& cell, double x, double y) const;
    // |H| at the centre of cell (i, j, k) as two or three antennas sense it.
    // 0 without data.
    double FieldStrength(int i, int j, int k) const;
    // The relative distance reading s^(-1/3).
    static double DistanceIndication(double strength);
    // True when the grid holds the case's field and (i, j, k) is a cell of
    // the case's grid (so its +1 neighbours exist).
    bool CellReadable(int i, int j, int k) const;

    // --- path tracing ---

    // Traces one sense from (x, y) into paths[plane][slot].half[direction],
    // or the chosen path's half when slot is kChosenSlot, and returns the
    // end status stored. The current map frame must be the plane's.
    TraceStatus TraceHalfPath(int plane, int slot, int direction, CellTriple seed, double x,
                              double y);
    // Both senses of slot 0..31 from the same start; (kOutside, kOutside)
    // and nothing changed when the rounded start is not inside the map.
    PathStatus TracePath(int plane, int slot, CellTriple seed, double x, double y);

    // --- field-line families ---

    // Fills the plane's slots with its family (series, mirrors, fans) and
    // sets the plane's no-paths flag. Makes the plane's frames current.
    // Without data every path of the plane stays hidden.
    void TraceFieldLines(int plane);
    // Where the half-path enters the circle (c, radius) from outside, within
    // one and a half cells of it.
    bool FindCircleCrossing(const HalfPath& half, PointF c, double radius, PointF& crossing) const;
    // The start point of a mirror partner in the x-z or y-z plane: the
    // mirror image of the half's ring crossing.
    bool MirrorStart(int plane, const HalfPath& half, PointF c, double radius, PointF& start) const;
    // x-y plane: accepts a ring point where the field runs almost exactly
    // along the ring or clearly across it.
    bool TangentTest(CellTriple seed, PointF p, PointF c) const;

    // --- search from a chosen point ---

    // Traces the x-y plane from (x, y) in both senses, keeps the sense the
    // searcher would walk and fills the chosen path, its length and the
    // distance curve; hides both when nothing is kept. Makes the x-y plane's
    // frames current.
    void SearchFromPoint(double x, double y);
    // True when the field strength does not fall over the half's first
    // three steps (at least 4 counted points).
    bool SignalRises(const HalfPath& half) const;

private:
    struct Family;

    bool HasData() const;
    // Field strength at the x-y cell under a stored path point.
    double StrengthAt(Point p) const;
    HalfPath& Target(int plane, int slot, int direction);
    void MakeCurrent(int plane);
    bool StartInside(PointF p) const;
    PathStatus TraceAt(Family& f, int slot, PointF start);
    const HalfPath* MirrorCandidate(const Family& f, int slot, PathStatus st) const;
    void TraceMirror(Family& f, int slot, PathStatus st, int mirrorSlot);
    bool ReferenceCrossing(const Family& f, int n, int firstSlot, PointF& crossing) const;

    struct XYSeries;
    static const XYSeries kXYSeries[2];

    void TraceXY(Family& f);
    void TraceXYSeries(Family& f, const XYSeries& series);
    void TraceXZ(Family& f);
    void TraceYZ(Family& f);

    SearchContext m_ctx;
    SearchResults m_out;
};
