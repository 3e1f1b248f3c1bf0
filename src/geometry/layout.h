#pragma once
// The frames of the three view planes in client pixels: the profile graph
// and the plane map of each. The search simulation traces its paths in the
// pixels of a plane's map frame.
#include <array>
#include <string>

#include "platform/geometry.h"

class CAParam;
class CWndPar;

// Plane numbers wherever a plane is meant.
enum ViewPlane { kPlaneXY = 0, kPlaneXZ = 1, kPlaneYZ = 2 };

// One axis of a frame.
struct AxisData {
    std::string label;  // axis name drawn at the arrowhead
    Point anchor;       // where the axis crosses the frame's other axis (its zero)
    int length = 0;     // pixel length of the full range
    int ticks = 0;      // tick intervals in that length
    double extent = 0;  // value spanned by length (metres, or 1.0 for the field axis)
};

struct PointF {
    double x = 0;
    double y = 0;
};

struct ProfileFrame {
    Rect rect;
    Point origin; // lower left corner
    AxisData hAxis;
    AxisData vAxis;
};

struct MapFrame {
    Rect rect;
    Point origin;         // lower left corner
    Point source;         // the source's pixel position
    PointF sourceF;       // the same, unrounded
    AxisData hAxis;
    AxisData vAxis;
    double width = 0;          // pixels
    double height = 0;         // pixels
    double pixelsPerCell = 0;  // width / hCells
    int hCells = 0;            // cells along the horizontal axis
    int vCells = 0;            // cells along the vertical axis
    int ringRadius = 0;        // vAxis.length / 4
};

struct PlaneLayout {
    ProfileFrame profile;
    MapFrame map;
};

using PlaneLayouts = std::array<PlaneLayout, 3>; // x-y, x-z, y-z

// What the layout takes from the case: the grid's cell counts and cell
// size, the dipole's level and the heights of the snow surface and of the
// model (cm). The view keeps the one of the last successful validation, so
// that entries taken without validating never reshape the frames.
struct LayoutCase {
    int nx = 0, ny = 0, nz = 0;
    int cellSizeCm = 0;
    int dipoleZ = 0;
    int surfaceHeight = 0;
    int modelHeight = 0;
    friend bool operator==(const LayoutCase&, const LayoutCase&) = default;

    // Counts and heights with which every frame is defined.
    bool Usable() const { return nx > 0 && ny > 0 && nz > 0 && modelHeight > 0; }
};

LayoutCase LayoutCaseOf(const CAParam& param);

// Rebuilds the frames of all three planes from the client rectangle, the
// pixel sizes and the case. Every frame is emptied when the case is not
// usable; the profile frame of plane 0 is always empty.
void ComputeLayout(const Rect& clientRect, const CWndPar& par, const LayoutCase& c,
                   PlaneLayouts& layout);
