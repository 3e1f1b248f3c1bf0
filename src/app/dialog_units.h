#pragma once
// Dialog units: the template's coordinates, converted to pixels with the base
// units of the dialog font (a quarter of the average character width, an
// eighth of the character height).
#include <QFont>
#include <QRect>

struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

// Horizontal: the average width of the 52 Latin letters, rounded to a whole
// pixel. Vertical: the font's line height rounded up, so that the 8-point
// dialog font keeps the 13-pixel cell the template was drawn for at 96 dpi.
DialogBaseUnits BaseUnitsOf(const QFont& font);

// A rectangle of the template in pixels: each edge is converted on its own
// and rounded to the nearest pixel, so neighbouring controls stay adjacent.
QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int width, int height);
