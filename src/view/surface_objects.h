#pragma once
// The view's resource descriptions as the drawing surface takes them.
#include "case/aparam.h"
#include "view/draw_context.h"
#include "view/resources.h"

inline Colour ToColour(const Rgb& c) { return {c.r, c.g, c.b}; }

inline DrawPen ToPen(const PenDesc& pen)
{
    LineStyle style = pen.style == PenStyle::kSolid    ? LineStyle::kSolid
                      : pen.style == PenStyle::kDotted ? LineStyle::kDotted
                                                       : LineStyle::kNone;
    return {style, pen.width, ToColour(pen.colour)};
}

inline DrawBrush ToBrush(const BrushDesc& brush) { return {brush.solid, ToColour(brush.colour)}; }

// A layer's band colour as a solid brush.
inline DrawBrush ToBrush(const LayerColour& c) { return {true, {c.r, c.g, c.b}}; }

inline DrawFont ToFont(const FontDesc& font) { return {font.face, font.pointTenths, font.weight}; }
