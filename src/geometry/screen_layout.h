#pragma once
// The view's window as the dialog creates it on a screen, for a case as
// validated: what the search needs to lay its frames out as the view does
// when there is no window (the command line, the sweeps).
#include "geometry/layout.h"
#include "geometry/wnd_par.h"
#include "platform/geometry.h"

class CAParam;

struct ScreenLayout {
    CWndPar par;          // pixel sizes at the screen's scale, side maps' height of the case
    Rect clientRect;      // client rectangle of the view's window (700 x 748 at 96 dpi)
    LayoutCase layoutCase; // the case's part of the layout
};

// The view on a screen of dpiX logical pixels per inch around the validated `param`.
ScreenLayout ScreenLayoutOf(const CAParam& param, int dpiX = 96);
