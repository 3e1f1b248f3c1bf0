#include "qt/print_page.h"

#include <QPainter>

#include "qt/qpainter_draw_context.h"
#include "view/curve_wnd.h"
#include "view/page_mapping.h"

void PrintViewPage(CCurveWnd& view, QPainter& painter, int printableWidth, int printableHeight)
{
    // Fonts come from the screen's description and scale with the mapping.
    QPainterDrawContext dc(painter, 96);
    ApplyPageMapping(dc, ComputePageMapping(printableWidth, printableHeight, view.m_par.scale));
    view.m_onScreen = false;
    view.PaintAll(dc);
    view.m_onScreen = true;
}
