#pragma once
// The field view in a client area of any size: the pixel sizes that fit it,
// and what a change of them asks to be done again. The frames, the profile
// offsets and the traced paths are all in client pixels at the view's
// sizes, so a new scale lays the frames out again, samples the two profile
// rows again and traces the chosen path and the family of the plane drawn
// again (the other planes' families when they are next drawn); a client
// area that keeps the scale changes nothing at all (the host only draws the
// same picture elsewhere in its window).
#include "geometry/view_fit.h"

class CCurveWnd;

// Lays `view` out at the largest scale that fits width x height (see
// FitScale) and returns the size of the area its frames fill, which the
// host centres in its client area.
ViewSize FitViewTo(CCurveWnd& view, int width, int height);

// Lays `view` out at `scale`: every size, the side maps' height of the case
// as last validated, a client rectangle of ContentSizeOf, and the frames.
// The start point moves with the x-y map, so that it stays on the same spot
// of the plane. With a field to read (no run going on) the profiles, the
// chosen path and the drawn plane's family are computed again for the new
// frames, the other families when their plane is painted; without one the curves and
// paths drawn in the old frames are hidden. False, and nothing done, when
// the view is laid out at `scale` already.
bool ScaleView(CCurveWnd& view, double scale);
