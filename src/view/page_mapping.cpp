/*
 * Turns the printable size and view scale into extents and an origin, which a separate step sets
 * on the surface.
 */
#include "view/page_mapping.h"

#include <algorithm>
#include <cmath>

#include "view/draw_context.h"

PageMapping ComputePageMapping(int32_t printableWidth, int32_t printableHeight, double viewScale)
{
    PageMapping m;
    m.windowExtent = static_cast<int32_t>(std::floor(viewScale * 800 + 0.5));
    m.viewportExtent = {printableWidth * 7 / 8, printableHeight * 6 / 7};
    m.viewportOrigin = {printableWidth / 8, printableHeight / 15};
    // For Scale(): a 4000 x 6000 page asks for 3500 x 5142, giving 3500.
    m.squareExtent = std::min(m.viewportExtent.x, m.viewportExtent.y);
    return m;
}

void ApplyPageMapping(DrawContext& dc, const PageMapping& mapping)
{
    dc.SetIsotropicMapping(mapping.windowExtent, mapping.viewportExtent, mapping.viewportOrigin);
}
