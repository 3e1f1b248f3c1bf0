#pragma once
// The main dialog at another size than its template's: where each control
// goes (it keeps its distance to the edges of its anchor), the smallest size
// at which no control runs into another, and the size the dialog opens at on
// a screen.
#include <QRect>
#include <QSize>
#include <vector>

#include "app/dlg_template.h"

struct AnchoredRect {
    QRect base; // dialog client pixels at the template's size
    ControlAnchor anchor;
};

// `base` in a dialog `grow` pixels wider and taller (negative: narrower,
// lower) than the template's size. A dialog narrower (lower) than the
// template gives up its left (top) margin first, up to `margin` pixels: what
// keeps to the left (top) edge moves toward it by that much, and the view
// (kFill) keeps its size until the margin is used up.
QRect PlaceAnchored(const QRect& base, ControlAnchor anchor, QSize grow, QSize margin = QSize());

// The smallest growth (zero or negative) at which every two controls that
// move against each other keep at least `gap` between them, and every
// kFill rectangle keeps at least `minFill`, with the margins that
// PlaceAnchored gives up.
QSize MinimumGrowth(const std::vector<AnchoredRect>& controls, QSize gap, QSize minFill, QSize margin = QSize());

// The size to open at: the template's size `full` where it fits the
// `available` room, else as much of it as fits, but never below `minimum`.
QSize StartSize(QSize full, QSize minimum, QSize available);
