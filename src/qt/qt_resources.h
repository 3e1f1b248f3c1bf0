#pragma once
// The view's fonts, pens and brushes as Qt objects. Fonts named by the view
// resolve to metric-compatible installed ones: "Arial" to Liberation Sans,
// "Courier New" to Liberation Mono, a face ending in " Bold" to the bold
// weight. Font sizes become logical units as for a screen of screenDpi
// logical dots per inch, so that on paper they scale with the page mapping
// like every other view coordinate.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QString>

#include "view/draw_context.h"

// The installed family that stands in for a face named by the view.
QString ResolveFontFamily(const std::string& face, bool* bold = nullptr);

QFont RealiseFont(const DrawFont& font, int screenDpi = 96);
QPen RealisePen(const DrawPen& pen);
QBrush RealiseBrush(const DrawBrush& brush);
inline QColor RealiseColour(Colour c) { return QColor(c.r, c.g, c.b); }
