#pragma once
// The drawing surface on a QPainter: a widget, a QImage, an SVG generator,
// a QPdfWriter or a QPrinter. Lines and fills are drawn without
// antialiasing, so that a view pixel is one colour; text is black on an
// opaque white background behind each line.
#include <QFont>
#include <QRegion>
#include <QTransform>

#include "view/draw_context.h"

class QPainter;

class QPainterDrawContext : public DrawContext {
public:
    // Fonts are sized as for a screen of screenDpi logical dots per inch.
    explicit QPainterDrawContext(QPainter& painter, int screenDpi = 96);

    void Polygon(const Point* points, int count) override;
    void Arc(const Rect& box, Point start, Point end) override;
    void FillRect(const Rect& box, const DrawBrush& brush) override;
    void DrawText(std::string_view text, const Rect& box, uint32_t flags) override;
    void DrawImage(const Rect& box, const Colour* pixels, int32_t width, int32_t height) override;
    void SetClipRect(const Rect& box) override;
    void ResetClip() override;
    void SetIsotropicMapping(int32_t windowExtent, Point viewportExtent, Point viewportOrigin) override;

    // Text larger than the frames it labels (the view's least text size in a
    // window whose frames are smaller still): each text box grows by
    // `factor` (at least 1) about the edge or centre its text is aligned to,
    // so that the text is not clipped.
    void SetTextGrowth(double factor);

protected:
    void DrawLine(Point from, Point to) override;
    void ApplyPen() override;
    void ApplyBrush() override;
    void ApplyFont() override;

private:
    QPainter& m_painter;
    int m_screenDpi;
    QFont m_font;
    QTransform m_baseTransform;  // the painter's transform before any mapping
    bool m_baseClipping;
    QRegion m_baseClip;          // the painter's clip when the surface was made
    double m_textGrowth = 1.0;
};
