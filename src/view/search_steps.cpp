// Recompute's search steps, delegated to the search simulation.
#include "view/curve_wnd.h"

void CCurveWnd::TraceFamilies()
{
}

void CCurveWnd::SearchChosenPoint()
{
}
