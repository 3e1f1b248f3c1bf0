#pragma once
// How right the computed field is: the angle between the computed H,
// averaged to cell centres, and the static field of the dipole's present
// moment, in the search plane, by square ring of cells around the dipole.
// The static field is the truth only where the quasi-static picture holds
// and nothing but the dipole shapes H: every layer must have μr = 1.
#include <span>
#include <string>
#include <vector>

#include "analysis/static_dipole.h"

class CAParam;
class CAData;

// The cells of the search plane whose Chebyshev distance d from the
// dipole's column (in cells, the larger of |i − dipoleX| and |j − dipoleY|)
// lies in inner ≤ d < outer; the last ring of a list also takes d = outer.
struct AccuracyRing {
    int inner = 0;
    int outer = 0;
};

// The rings of the standard read-out; the last one reaches the edge of the
// default map (201 cells: d = 100).
inline constexpr AccuracyRing kAccuracyRings[] = {{10, 20}, {20, 40}, {40, 60}, {60, 80}, {80, 100}};

struct RingAccuracy {
    AccuracyRing ring;
    int cells = 0;      // cells of the map in the ring (0: the ring lies beyond the map)
    double median = 0;  // angle error, degrees
    double p90 = 0;     // 90th percentile, degrees
    double max = 0;     // largest, degrees
};

// Where the case's cell (0, 0, 0) lies in the computed grid: the origin
// for a run on the case's own grid, the margin cells for a run on a larger
// grid whose middle is the case.
struct GridOffset {
    int i = 0, j = 0, k = 0;
};

// Empty when the comparison holds for the case; otherwise the sentence that
// says why not (a layer of the model with μr other than 1).
std::string StaticComparisonRefusal(const CAParam& param);

// The moment direction of the dipole at the case's last step: (cos θ, 0,
// sin θ) times the sign of the source there.
Vec3 DipoleMoment(const CAParam& param);

// The computed H of the case's cell (i, j, k) averaged to the cell's centre,
// as the receiver's antennas read it (each pair summed in single precision,
// halved in double).
Vec3 CellCentreH(const CAData& data, int i, int j, int k, GridOffset offset = {});

// The angle error, degrees, at the case's cell (i, j, k).
double CellAngleError(const CAParam& param, const CAData& data, int i, int j, int k, GridOffset offset = {});

// The angle error by ring in the search plane (the level of the x–y map).
// `data` must hold a computed field covering the case's cells shifted by
// `offset`, one node more along each axis.
std::vector<RingAccuracy> MeasureFieldAccuracy(const CAParam& param, const CAData& data,
                                               std::span<const AccuracyRing> rings = kAccuracyRings,
                                               GridOffset offset = {});

// The q-quantile (0 … 1) of `values`, linear between neighbouring ranks;
// `values` is sorted in place. 0 for none.
double Quantile(std::vector<double>& values, double q);
