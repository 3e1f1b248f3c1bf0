/*
 * Fills and empties one set of drawing descriptions in place, with line width and small-text
 * weight taken from the presentation flag. Creation refuses to overwrite a filled set, so a change
 * of mode has to empty it first. Each successful fill raises the generation count, while emptying
 * leaves it alone.
 */
#include "view/resources.h"

namespace {
FontDesc Font(const char* face, int pointTenths, int weight)
{
    return FontDesc{face, pointTenths, weight};
}

PenDesc Pen(PenStyle style, int width, uint8_t r, uint8_t g, uint8_t b)
{
    return PenDesc{style, width, Rgb{r, g, b}};
}
} // namespace

bool CResources::CreateResources()
{
    // axisFont stands for the whole set, as it is filled and emptied together with the rest.
    if (!(axisFont == FontDesc{}))
        return false; // still there: delete them first
    const bool bold = presentation == 1;
    const int w = bold ? 2 : 1;
    axisFont = Font("Arial", 100, kFontWeightBold);
    labelFont = Font("Arial", 80, bold ? kFontWeightBold : kFontWeightNormal);
    blockFont = Font("Courier New", 80, kFontWeightNormal);
    titleFont = Font("Arial", 120, kFontWeightBold);
    blackPen = Pen(PenStyle::kSolid, w, 0, 0, 0);
    gridPen = Pen(PenStyle::kDotted, w, 200, 200, 200);
    greenPen = Pen(PenStyle::kSolid, w, 0, 255, 0);
    redPen = Pen(PenStyle::kSolid, w, 255, 0, 0);
    magentaPen = Pen(PenStyle::kSolid, w, 255, 0, 255);
    bluePen = Pen(PenStyle::kSolid, w, 0, 170, 255);
    sourcePen = Pen(PenStyle::kSolid, 9, 255, 0, 0);
    blackBrush = BrushDesc{true, Rgb{0, 0, 0}};
    whiteBrush = BrushDesc{true, Rgb{255, 255, 255}};
    ++generation;
    return true;
}

void CResources::DeleteResources()
{
    for (FontDesc* f : {&axisFont, &labelFont, &blockFont, &titleFont})
        *f = FontDesc{};
    for (PenDesc* p : {&blackPen, &gridPen, &greenPen, &redPen, &magentaPen, &bluePen, &sourcePen})
        *p = PenDesc{};
    blackBrush = BrushDesc{};
    whiteBrush = BrushDesc{};
}

void CResources::InitialiseForDialog()
{
    presentation = 0;
    if (!created) {
        CreateResources();
        created = true;
    }
}

void CResources::SetPresentation(int value)
{
    // Set before CreateResources, which reads it; values other than 1 count as 0.
    presentation = value == 1 ? 1 : 0;
    // Without this, CreateResources would return false and the old look would stay.
    DeleteResources();
    CreateResources();
    created = true;
}
