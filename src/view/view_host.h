#pragma once
// What the field view asks of the window that hosts it.
#include "platform/geometry.h"

class IViewHost {
public:
    virtual ~IViewHost() = default;
    // Marks the whole client area for repainting, erasing the background
    // first when `erase` is set.
    virtual void Invalidate(bool erase) = 0;
    // Marks only `box` (client pixels) for repainting.
    virtual void InvalidateRect(const Rect& box, bool erase) { (void)box; Invalidate(erase); }
    // Paints what is marked at once, before returning.
    virtual void UpdateNow() = 0;
    // Routes every mouse event to the view until Release.
    virtual void Capture() = 0;
    virtual void Release() = 0;
};
