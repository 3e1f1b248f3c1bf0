/*
 * Stands in for a real drawing surface: each drawing call becomes one entry in a list, in the
 * order of the calls, and nothing is painted. An entry starts as a copy of the pen, brush and font
 * selected at that moment, to which the call adds its own arguments. Tests pass the object to a
 * drawing routine and then read the list directly or through the queries by kind and by text.
 */
#pragma once
// A drawing surface that records every call with the objects selected at the
// time, for tests of the view's drawing routines.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "view/draw_context.h"

// One record type serves all kinds of call, so fields that a kind does not use keep their
// defaults; look at kind before reading them.
struct DrawOp {
    enum Kind { kLine, kPolygon, kArc, kFill, kText, kClip, kResetClip, kMapping, kImage };
    Kind kind = kLine;
    // For a mapping, a holds the viewport's extent and b its origin.
    Point a{}, b{};             // line ends; arc start and end
    Rect box{};                 // arc, fill, text and clip boxes
    std::vector<Point> points;  // polygon corners
    std::string text;
    uint32_t flags = 0;
    DrawPen pen{};
    DrawBrush brush{};
    DrawFont font{};
    int32_t windowExtent = 0;  // mapping
    int32_t imageWidth = 0, imageHeight = 0;  // image
    std::vector<Colour> pixels;               // image, row by row from the top
};

class RecordingDrawContext : public DrawContext {
public:
    std::vector<DrawOp> ops;

    void Polygon(const Point* points, int count) override
    {
        DrawOp op = Make(DrawOp::kPolygon);
        // Copies the corners, since the caller's array need not outlive the call.
        op.points.assign(points, points + count);
        ops.push_back(op);
    }
    void Arc(const Rect& box, Point start, Point end) override
    {
        DrawOp op = Make(DrawOp::kArc);
        op.box = box;
        op.a = start;
        op.b = end;
        ops.push_back(op);
    }
    void FillRect(const Rect& box, const DrawBrush& brush) override
    {
        DrawOp op = Make(DrawOp::kFill);
        op.box = box;
        // Replaces the selected brush that Make put in: a fill is recorded with the brush it was
        // given.
        op.brush = brush;
        ops.push_back(op);
    }
    void DrawText(std::string_view text, const Rect& box, uint32_t flags) override
    {
        DrawOp op = Make(DrawOp::kText);
        op.text = std::string(text);
        op.box = box;
        op.flags = flags;
        ops.push_back(op);
    }
    void DrawImage(const Rect& box, const Colour* pixels, int32_t width, int32_t height) override
    {
        DrawOp op = Make(DrawOp::kImage);
        op.box = box;
        op.imageWidth = width;
        op.imageHeight = height;
        // The product is formed in 64 bits: 50000 by 50000 pixels would overflow a 32-bit int.
        op.pixels.assign(pixels, pixels + int64_t{width} * height);
        ops.push_back(op);
    }
    void SetClipRect(const Rect& box) override
    {
        DrawOp op = Make(DrawOp::kClip);
        op.box = box;
        ops.push_back(op);
    }
    void ResetClip() override { ops.push_back(Make(DrawOp::kResetClip)); }
    void SetIsotropicMapping(int32_t windowExtent, Point viewportExtent, Point viewportOrigin) override
    {
        DrawOp op = Make(DrawOp::kMapping);
        op.windowExtent = windowExtent;
        op.a = viewportExtent;
        op.b = viewportOrigin;
        ops.push_back(op);
    }

    // Queries used by the tests.
    std::vector<DrawOp> Of(DrawOp::Kind kind) const
    {
        // Returns copies in drawing order, which stay usable when more calls are recorded.
        std::vector<DrawOp> out;
        std::copy_if(ops.begin(), ops.end(), std::back_inserter(out),
                     [&](const DrawOp& op) { return op.kind == kind; });
        return out;
    }
    const DrawOp* FindText(std::string_view text) const
    {
        // Finds the first text that matches as a whole. The pointer leads into ops, so recording
        // another call or clearing the list can invalidate it.
        for (const DrawOp& op : ops)
            if (op.kind == DrawOp::kText && op.text == text) return &op;
        return nullptr;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const DrawOp& op : ops)
            if (op.kind == DrawOp::kText) out.push_back(op.text);
        return out;
    }

protected:
    // Protected, so code holding this type cannot call it; lines arrive through the DrawContext
    // base.
    void DrawLine(Point from, Point to) override
    {
        DrawOp op = Make(DrawOp::kLine);
        op.a = from;
        op.b = to;
        ops.push_back(op);
    }

private:
    DrawOp Make(DrawOp::Kind kind) const
    {
        // Copies the selection now, so that a later change of pen, brush or font does not alter
        // entries already recorded.
        DrawOp op;
        op.kind = kind;
        op.pen = Pen();
        op.brush = Brush();
        op.font = Font();
        return op;
    }
};
