#pragma once
// The pixel sizes of the field view, scaled with the screen's resolution,
// and the rectangle at which the dialog places the view.
#include "platform/geometry.h"

class CWndPar {
public:
    CWndPar() = default; // every size at its base value, scale 1.0
    virtual ~CWndPar() = default;

    double scale = 1.0;
    int margin = 35;          // left and top position of the view in the dialog
    int mapWidth = 620;       // width of every plane map and profile graph
    int mapHeight = 620;      // height of the x-y map
    int sideHeight = 0;       // height of the x-z and y-z maps
    int leftMargin = 40;      // frames from the client's left edge
    int topMargin = 40;       // frames from the client's bottom edge; title from the top
    int arrowHalf = 3;        // half width of an arrowhead, half length of a tick
    int axisOverhang = 10;    // axis line beyond its frame
    int arrowLength = 8;      // length of an arrowhead
    int labelStep = 16;       // tick labels from the axis; legend line spacing
    int labelHalfWidth = 20;  // half width of a tick-label box
    int labelHalfHeight = 8;  // half height of a label box
    int rowHeight = 25;       // row height of the parameter block
    int boxHalfWidth = 60;    // half width of a read-out box
    int boxHalfHeight = 32;   // half height of a read-out box

    // The scale for a screen with dpiX logical pixels per inch along x:
    // 1.2, 1.4, 1.6, 1.8 for 120, 144, 168, 192; 1.0 for every other value.
    static double ScaleForDpi(int dpiX);

    // Sets the scale for dpiX and every size from its base value, and
    // returns the view's rectangle in dialog client pixels. sideHeight is
    // left as it is.
    Rect WindowRect(int dpiX);

    // Sets `s` as the scale and every size from its base value (sideHeight
    // is left as it is): what WindowRect does for a screen's resolution,
    // for any scale a window of another size asks for.
    void SetScale(double s);

    // sideHeight = nearest(mapHeight * nz / nx), so that a cell is as tall
    // on the side maps as on the x-y map. Set after a successful validation.
    void SetSideHeight(int xCells, int zCells);
};

// nearest(v) = floor(v + 0.5), the rounding of every pixel position and size.
int Nearest(double v);

// Width of the view window's sunken frame on every side.
constexpr int kClientEdge = 2;

// The client rectangle of a view window created at `window`: origin (0, 0),
// the window's size less the frame on every side (700 x 748 at 96 dpi).
Rect ClientRectOf(const Rect& window);
