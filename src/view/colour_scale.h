#pragma once
// The colour scale of the field map: viridis, perceptually uniform, from
// its dark end (weak field) to its bright end (strong field).
#include "view/draw_context.h"

inline constexpr int kColourScaleSize = 256;

// Entry `index` of the scale, an index beyond either end giving that end.
const Colour& ScaleColour(int index);
