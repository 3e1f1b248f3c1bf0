#pragma once
// What the field view asks of the window that hosts it.
class IViewHost {
public:
    virtual ~IViewHost() = default;
    // Marks the whole client area for repainting, erasing the background
    // first when `erase` is set.
    virtual void Invalidate(bool erase) = 0;
    // Paints what is marked at once, before returning.
    virtual void UpdateNow() = 0;
    // Routes every mouse event to the view until Release.
    virtual void Capture() = 0;
    virtual void Release() = 0;
};
