#pragma once
// The field map's values: |H| of every cell of the plane shown, the
// logarithmic range the colour scale spans and the decades its colour bar
// labels. No drawing here.
#include <string>
#include <vector>

class CAParam;
class CAData;

// |H| of the cells of one plane, value[b * hCells + a] for the horizontal
// cell a and the vertical cell b (counted up from the map's bottom), as
// the map's read-out indexes them.
struct PlaneMagnitudes {
    int hCells = 0;
    int vCells = 0;
    std::vector<float> value;
};

// The cells of plane 0 (x-y at the search plane's level), 1 (x-z through
// the dipole) or 2 (y-z through the dipole): |H| of each cell's stored
// components, as the probe reads them. False (out emptied) when the grid
// does not hold the case's field or the plane's fixed index lies outside it.
bool SamplePlaneMagnitudes(const CAParam& param, const CAData& data, int plane, int hCells, int vCells,
                           PlaneMagnitudes& out);

// The span of log10 |H| the colour scale covers: from the 1st to the 99.9th
// percentile of the plane's non-zero values, so that the few cells at the
// source and the empty corners do not take the whole scale. Values beyond
// either end take that end's colour.
struct FieldMapRange {
    bool valid = false;   // false: no cell with a field
    double lowLog = 0;    // log10 of |H| in A/m at the scale's dark end
    double highLog = 0;   // and at its bright end (above lowLog)
};
FieldMapRange MagnitudeRange(const std::vector<float>& values);

// The scale's index (0..kColourScaleSize-1) of |H| = `value`; zero and
// anything below the range give 0.
int ScaleIndexOf(float value, const FieldMapRange& range);

// The whole decades (log10 values) the colour bar labels: those inside the
// range, every second or third of them so that at most five remain; when
// fewer than two decades lie inside, the range's two ends instead.
std::vector<double> ColourBarMarks(const FieldMapRange& range);

// A mark's label, "1e-3" for a whole decade, else three digits ("2.51e-4").
std::string ColourBarLabel(double logValue);
