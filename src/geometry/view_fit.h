#pragma once
// The view's pixel sizes for a client area of any size: the largest scale
// at which the frames with their margins and legend rows fit, and the size
// of the client area that scale fills.
#include "geometry/wnd_par.h"

struct ViewSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const ViewSize&, const ViewSize&) = default;
};

// The client area the frames fill at `par`'s sizes: the map with a margin
// on either side across, the same with three label rows more down
// (700 x 748 at scale 1.0, as ClientRectOf(WindowRect(dpi)) at every dpi).
ViewSize ContentSizeOf(const CWndPar& par);

// Scales are whole thousandths: the client area a screen's resolution gives
// the view is then filled at exactly that screen's scale (1.2 at 120 dpi),
// and a client area a pixel larger mostly keeps the scale it had.
inline constexpr int kScaleSteps = 1000;
// Below this the frames would have no room for their labels; a smaller
// client area is drawn at this scale and clipped.
inline constexpr double kMinFitScale = 0.25;

// The largest scale k / kScaleSteps (at least kMinFitScale) whose content
// size fits width x height.
double FitScale(int width, int height);

// The resolution the view's fonts are sized for when it is drawn at `scale`
// on a screen of `screenDpi` whose own scale is `ownScale`: the text grows
// and shrinks with the frames it labels, and is the screen's at the own
// scale. Below `leastFraction` of the own scale the text keeps the size it
// has there, so that frames shrunk further stay readable.
int FontDpiAt(int screenDpi, double scale, double ownScale, double leastFraction = 0.0);

// The smallest text of the view in a window: that of the frames at this part
// of the screen's own scale (labels of about 7 pixels at 96 dpi). A window
// may shrink the frames below it; their text stays at this size.
inline constexpr double kMinTextFraction = 0.65;
