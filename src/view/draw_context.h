#pragma once
// The drawing surface the field view paints on: pens, brushes and fonts
// selected and restored, lines, filled polygons, arcs, rectangle fills, text
// in a box, images, clip rectangles and the isotropic mapping of printing.
// Coordinates are logical units: client pixels on screen, the same values
// scaled by the page mapping on paper.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/geometry.h"

struct Colour {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

// kNone draws nothing (an empty pen).
enum class LineStyle : int32_t { kNone, kSolid, kDotted };

struct DrawPen {
    LineStyle style = LineStyle::kSolid;
    int32_t width = 1;  // logical units
    Colour colour{};
    friend bool operator==(const DrawPen&, const DrawPen&) = default;
};

struct DrawBrush {
    bool solid = true;  // false: an empty brush, nothing filled
    Colour colour{255, 255, 255};
    friend bool operator==(const DrawBrush&, const DrawBrush&) = default;
};

inline constexpr int32_t kWeightNormal = 400;
inline constexpr int32_t kWeightBold = 700;

// A font by face name and size in tenths of a point, as the view names it
// ("Arial", "Courier New"); the surface resolves the face to an installed one.
struct DrawFont {
    std::string face = "Arial";
    int32_t pointTenths = 80;
    int32_t weight = kWeightNormal;
    friend bool operator==(const DrawFont&, const DrawFont&) = default;
};

// Character height in logical units of a font created for a screen of the
// given logical dots per inch: nearest(dpi * tenths / 720).
inline int32_t FontPixelHeight(int32_t pointTenths, int32_t screenDpi)
{
    return static_cast<int32_t>((static_cast<int64_t>(screenDpi) * pointTenths * 2 + 720) / 1440);
}

// Text placement flags; left and top are the zero values.
enum TextFlags : uint32_t {
    kTextLeft = 0,
    kTextTop = 0,
    kTextCenter = 1u << 0,
    kTextRight = 1u << 1,
    kTextVCenter = 1u << 2,
    kTextSingleLine = 1u << 3,
    kTextNoClip = 1u << 4,
};

class DrawContext {
public:
    virtual ~DrawContext() = default;

    // Selecting returns the previous object, to be selected again afterwards.
    DrawPen SelectPen(const DrawPen& pen)
    {
        DrawPen old = m_pen;
        m_pen = pen;
        ApplyPen();
        return old;
    }
    DrawBrush SelectBrush(const DrawBrush& brush)
    {
        DrawBrush old = m_brush;
        m_brush = brush;
        ApplyBrush();
        return old;
    }
    DrawFont SelectFont(const DrawFont& font)
    {
        DrawFont old = m_font;
        m_font = font;
        ApplyFont();
        return old;
    }
    const DrawPen& Pen() const { return m_pen; }
    const DrawBrush& Brush() const { return m_brush; }
    const DrawFont& Font() const { return m_font; }

    // The current position moves to the end of every line.
    void MoveTo(Point p) { m_position = p; }
    void LineTo(Point p)
    {
        DrawLine(m_position, p);
        m_position = p;
    }
    Point Position() const { return m_position; }

    // Closed polygon outlined with the pen and filled with the brush.
    virtual void Polygon(const Point* points, int count) = 0;
    // Elliptic arc inside box, counter-clockwise from the ray towards start to
    // the ray towards end; equal rays give the full ellipse.
    virtual void Arc(const Rect& box, Point start, Point end) = 0;
    // Fills box (right and bottom exclusive) without an outline.
    virtual void FillRect(const Rect& box, const DrawBrush& brush) = 0;
    // Text (UTF-8, lines split at '\n' unless single-line) in box, black on an
    // opaque white background behind each line.
    virtual void DrawText(std::string_view text, const Rect& box, uint32_t flags) = 0;
    // An image of width x height pixels, row by row from the top, stretched
    // over box (right and bottom exclusive) without smoothing.
    virtual void DrawImage(const Rect& box, const Colour* pixels, int32_t width, int32_t height) = 0;
    // Drawing is limited to box until the clip is reset.
    virtual void SetClipRect(const Rect& box) = 0;
    virtual void ResetClip() = 0;
    // Isotropic mapping: a square window of windowExtent logical units is
    // shown in the viewport extent shrunk to a square, its (0, 0) at origin.
    virtual void SetIsotropicMapping(int32_t windowExtent, Point viewportExtent, Point viewportOrigin) = 0;

protected:
    virtual void DrawLine(Point from, Point to) = 0;
    virtual void ApplyPen() {}
    virtual void ApplyBrush() {}
    virtual void ApplyFont() {}

private:
    DrawPen m_pen{};
    DrawBrush m_brush{};
    DrawFont m_font{};
    Point m_position{};
};

// Selects an object for the lifetime of the guard and restores the previous one.
class ScopedPen {
public:
    ScopedPen(DrawContext& dc, const DrawPen& pen) : m_dc(dc), m_old(dc.SelectPen(pen)) {}
    ~ScopedPen() { m_dc.SelectPen(m_old); }
    ScopedPen(const ScopedPen&) = delete;
    ScopedPen& operator=(const ScopedPen&) = delete;

private:
    DrawContext& m_dc;
    DrawPen m_old;
};

class ScopedBrush {
public:
    ScopedBrush(DrawContext& dc, const DrawBrush& brush) : m_dc(dc), m_old(dc.SelectBrush(brush)) {}
    ~ScopedBrush() { m_dc.SelectBrush(m_old); }
    ScopedBrush(const ScopedBrush&) = delete;
    ScopedBrush& operator=(const ScopedBrush&) = delete;

private:
    DrawContext& m_dc;
    DrawBrush m_old;
};

class ScopedFont {
public:
    ScopedFont(DrawContext& dc, const DrawFont& font) : m_dc(dc), m_old(dc.SelectFont(font)) {}
    ~ScopedFont() { m_dc.SelectFont(m_old); }
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;

private:
    DrawContext& m_dc;
    DrawFont m_old;
};
