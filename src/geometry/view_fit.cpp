#include "geometry/view_fit.h"

#include <algorithm>
#include <cmath>

ViewSize ContentSizeOf(const CWndPar& par)
{
    const int across = par.mapWidth + 2 * par.leftMargin;
    return {across, across + 3 * par.labelStep};
}

double FitScale(int width, int height)
{
    const CWndPar base;
    const ViewSize unit = ContentSizeOf(base);
    const int minStep = static_cast<int>(std::ceil(kMinFitScale * kScaleSteps));
    // Every size is rounded on its own, so the plain ratio can be a step or
    // two off either way: start above it and come down to the first fit.
    const double ratio = std::min(static_cast<double>(width) / unit.width, static_cast<double>(height) / unit.height);
    int step = ratio > 0 ? static_cast<int>(ratio * kScaleSteps) + 2 : minStep;
    CWndPar par;
    for (; step > minStep; --step) {
        par.SetScale(static_cast<double>(step) / kScaleSteps);
        const ViewSize s = ContentSizeOf(par);
        if (s.width <= width && s.height <= height)
            break;
    }
    return static_cast<double>(std::max(step, minStep)) / kScaleSteps;
}

int FontDpiAt(int screenDpi, double scale, double ownScale, double leastFraction)
{
    if (scale == ownScale || ownScale <= 0)
        return screenDpi;
    scale = std::max(scale, ownScale * leastFraction);
    return std::max(1, Nearest(screenDpi * scale / ownScale));
}
