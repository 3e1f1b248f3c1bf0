/*
 * Carries out the view's drawing calls on a QPainter that it borrows and does not own. The
 * selected pen, brush and font are turned into Qt ones and stay set on the painter, so shapes come
 * out in whatever was applied last. The transform and clip found at construction are the base:
 * later mappings and clips are combined with that base and replace one another instead of piling
 * up. Calls that need other settings for a moment put the old ones back before they return.
 */
#include "qt/qpainter_draw_context.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "qt/qt_resources.h"

namespace {
QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Angle of the ray from the centre of box through p, degrees counter-clockwise
// from the positive x axis (y grows downwards).
double RayAngle(const Rect& box, Point p)
{
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    // For a box from 0 to 100 both ways, the point (50, 0) at its top gives atan2(50, 0), 90
    // degrees.
    return std::atan2(cy - p.y, p.x - cx) * 180.0 / 3.14159265358979323846;
}
}  // namespace

QPainterDrawContext::QPainterDrawContext(QPainter& painter, int screenDpi)
    : m_painter(painter),
      m_screenDpi(screenDpi),
      m_baseTransform(painter.transform()),
      m_baseClipping(painter.hasClipping()),
      m_baseClip(painter.clipRegion())
{
    // Lines and shapes keep hard pixel edges; only text is smoothed.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    ApplyPen();
    ApplyBrush();
    ApplyFont();
}

void QPainterDrawContext::ApplyPen() { m_painter.setPen(RealisePen(Pen())); }
void QPainterDrawContext::ApplyBrush() { m_painter.setBrush(RealiseBrush(Brush())); }
void QPainterDrawContext::ApplyFont()
{
    // Kept as a member because DrawText measures its lines with the same font that the painter
    // draws with.
    m_font = RealiseFont(Font(), m_screenDpi);
    m_painter.setFont(m_font);
}

void QPainterDrawContext::DrawLine(Point from, Point to)
{
    // A line of no length is the pen's dot (the source seen end-on).
    if (from == to)
        m_painter.drawPoint(QPoint(from.x, from.y));
    else
        m_painter.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
}

void QPainterDrawContext::Polygon(const Point* points, int count)
{
    QPolygon polygon;
    for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
    m_painter.drawPolygon(polygon);
}

void QPainterDrawContext::Arc(const Rect& box, Point start, Point end)
{
    const QRect r = ToQRect(box);
    // Equal ends mean the whole ellipse, as an outline: drawEllipse would fill it with the current
    // brush, so the brush is taken off for this call.
    if (start == end) {
        m_painter.save();
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawEllipse(r);
        m_painter.restore();
        return;
    }
    const double a0 = RayAngle(box, start);
    double span = RayAngle(box, end) - a0;
    // The arc runs counter-clockwise from start to end: from 90 to 0 degrees the difference is
    // -90, so the span is 270. Qt counts in sixteenths of a degree, which makes it 4320.
    if (span <= 0) span += 360.0;
    m_painter.drawArc(r, static_cast<int>(std::lround(a0 * 16)), static_cast<int>(std::lround(span * 16)));
}

void QPainterDrawContext::FillRect(const Rect& box, const DrawBrush& brush)
{
    if (!brush.solid || box.Width() <= 0 || box.Height() <= 0) return;
    m_painter.fillRect(ToQRect(box), RealiseColour(brush.colour));
}

void QPainterDrawContext::DrawImage(const Rect& box, const Colour* pixels, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || box.Width() <= 0 || box.Height() <= 0) return;
    QImage image(width, height, QImage::Format_RGB32);
    for (int32_t y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The offset is worked out in 64 bits, so a large image does not overflow the product.
        const Colour* from = pixels + int64_t{y} * width;
        for (int32_t x = 0; x < width; ++x) row[x] = qRgb(from[x].r, from[x].g, from[x].b);
    }
    // One view pixel stays one colour, on screen and when scaled on paper.
    const bool smooth = m_painter.testRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter.drawImage(ToQRect(box), image);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void QPainterDrawContext::SetTextGrowth(double factor)
{
    // Text only grows: a factor below 1, or one that is not a number, counts as 1.
    m_textGrowth = factor > 1.0 ? factor : 1.0;
}

namespace {
// `box` grown by `factor` about the edge or centre its text keeps to.
Rect GrownTextBox(const Rect& box, uint32_t flags, double factor)
{
    const int dw = static_cast<int>(std::ceil(box.Width() * (factor - 1.0)));
    const int dh = static_cast<int>(std::ceil(box.Height() * (factor - 1.0)));
    Rect r = box;
    if (flags & kTextCenter) {
        // The odd pixel goes to the right: a width of 101 and a factor of 1.5 add 51, 25 on the
        // left and 26 on the right.
        r.left -= dw / 2;
        r.right += dw - dw / 2;
    } else if (flags & kTextRight) {
        r.left -= dw;
    } else {
        r.right += dw;
    }
    // Vertical centring counts only for single-line text, the same test as in DrawText; otherwise
    // the top edge stays put.
    if ((flags & kTextSingleLine) && (flags & kTextVCenter)) {
        r.top -= dh / 2;
        r.bottom += dh - dh / 2;
    } else {
        r.bottom += dh;
    }
    return r;
}
} // namespace

void QPainterDrawContext::DrawText(std::string_view text, const Rect& given, uint32_t flags)
{
    const Rect box = m_textGrowth > 1.0 ? GrownTextBox(given, flags, m_textGrowth) : given;
    const QString all = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QStringList lines;
    if (flags & kTextSingleLine) {
        QString line = all;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << line;
    } else {
        lines = all.split(QLatin1Char('\n'));
    }
    const QFontMetricsF metrics(m_font, m_painter.device());
    const double lineHeight = metrics.ascent() + metrics.descent();
    double y = box.top;
    if ((flags & kTextSingleLine) && (flags & kTextVCenter)) y = box.top + (box.Height() - lineHeight) / 2.0;

    m_painter.save();
    // Intersected with the clip in force, so text cannot leave an area set by SetClipRect.
    if (!(flags & kTextNoClip)) m_painter.setClipRect(ToQRect(box), Qt::IntersectClip);
    m_painter.setPen(QColor(0, 0, 0));
    for (const QString& line : lines) {
        const double width = metrics.horizontalAdvance(line);
        double x = box.left;
        if (flags & kTextCenter)
            x = box.left + (box.Width() - width) / 2.0;
        else if (flags & kTextRight)
            x = box.right - width;
        if (!line.isEmpty()) {
            // Each line gets a white ground of its own width, painted before the text; empty lines
            // paint nothing but still move y down.
            m_painter.fillRect(QRectF(x, y, width, lineHeight), QColor(255, 255, 255));
            m_painter.drawText(QPointF(x, y + metrics.ascent()), line);
        }
        y += lineHeight;
    }
    m_painter.restore();
}

void QPainterDrawContext::SetClipRect(const Rect& box)
{
    if (m_baseClipping) {
        // Going back to the base clip first lets a new rectangle replace the previous one rather
        // than narrow it.
        m_painter.setClipRegion(m_baseClip);
        m_painter.setClipRect(ToQRect(box), Qt::IntersectClip);
    } else {
        m_painter.setClipRect(ToQRect(box), Qt::ReplaceClip);
    }
}

void QPainterDrawContext::ResetClip()
{
    if (m_baseClipping)
        m_painter.setClipRegion(m_baseClip);
    else
        m_painter.setClipping(false);
}

void QPainterDrawContext::SetIsotropicMapping(int32_t windowExtent, Point viewportExtent, Point viewportOrigin)
{
    if (windowExtent <= 0) return;
    // Equal units along x and y: the smaller of the two ratios wins.
    const double scale = std::min(viewportExtent.x, viewportExtent.y) / double(windowExtent);
    const QTransform mapping(scale, 0, 0, scale, viewportOrigin.x, viewportOrigin.y);
    // Qt applies the left factor first: view units go to the viewport, then through the base
    // transform. An extent of 1000 in a 700 x 500 viewport gives a scale of 0.5.
    m_painter.setTransform(mapping * m_baseTransform);
}
