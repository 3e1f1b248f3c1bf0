/*
 * Derives client rectangle and side height from DPI and case.
 */
#include "geometry/screen_layout.h"

ScreenLayout ScreenLayoutOf(const CAParam& param, int dpiX)
{
    ScreenLayout s;
    s.clientRect = ClientRectOf(s.par.WindowRect(dpiX));
    s.layoutCase = LayoutCaseOf(param);
    // Must follow the layoutCase assignment: until then nx and nz are 0.
    s.par.SetSideHeight(s.layoutCase.nx, s.layoutCase.nz);
    return s;
}
