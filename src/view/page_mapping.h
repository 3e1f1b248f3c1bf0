#pragma once
// The mapping of a printed page: the view's pixel coordinates become logical
// units of a square of e x e units (e = nearest(800 * scale)) that fills 7/8
// of the printable width or 6/7 of its height, whichever is smaller, with the
// view's pixel (0, 0) at (W / 8, H / 15) of the printable area.
#include <cstdint>

#include "platform/geometry.h"

class DrawContext;

struct PageMapping {
    int32_t windowExtent = 0;    // e, logical units along x and y
    Point viewportExtent{};      // (W * 7 / 8, H * 6 / 7) as asked for
    Point viewportOrigin{};      // (W / 8, H / 15), device pixels
    int32_t squareExtent = 0;    // device pixels of the square once shrunk to equal units

    // Device pixels per logical unit.
    double Scale() const { return windowExtent > 0 ? double(squareExtent) / windowExtent : 0.0; }
    // Device position of a view pixel.
    double DeviceX(double x) const { return viewportOrigin.x + x * Scale(); }
    double DeviceY(double y) const { return viewportOrigin.y + y * Scale(); }
};

// Printable width and height in device pixels, the view's scale factor.
PageMapping ComputePageMapping(int32_t printableWidth, int32_t printableHeight, double viewScale);

// Sets the mapping on a printer surface.
void ApplyPageMapping(DrawContext& dc, const PageMapping& mapping);
