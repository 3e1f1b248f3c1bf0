#include "qt/view_widget.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "geometry/wnd_par.h"
#include "qt/qpainter_draw_context.h"
#include "view/curve_wnd.h"
#include "view/view_resize.h"

CViewWidget::CViewWidget(CCurveWnd& view, QWidget* parent) : QFrame(parent), m_view(view)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(kClientEdge);
    // The view paints every pixel of its client area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CViewWidget::~CViewWidget()
{
    if (m_view.m_host == this) m_view.m_host = nullptr;
}

void CViewWidget::Create(const Rect& rect)
{
    setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    m_view.m_host = this;
    m_view.OnCreate(ClientRect());
    FitView();
}

void CViewWidget::FitView()
{
    const QRect c = contentsRect();
    const ViewSize size = FitViewTo(m_view, c.width(), c.height());
    m_origin = c.topLeft() + QPoint(std::max(0, (c.width() - size.width) / 2),
                                    std::max(0, (c.height() - size.height) / 2));
}

QRect CViewWidget::ViewRect() const
{
    const Rect& r = m_view.m_clientRect;
    return QRect(r.left, r.top, r.Width(), r.Height()).translated(m_origin);
}

void CViewWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (m_view.m_host != this) return;
    // A new scale recomputes the frames and what is drawn in them; a new
    // size at the same scale only moves the picture.
    FitView();
    m_pending = QRegion();
    update();
}

Rect CViewWidget::ClientRect() const
{
    const QRect c = contentsRect();
    return {0, 0, c.width(), c.height()};
}

void CViewWidget::Invalidate(bool)
{
    m_pending += contentsRect();
    update(contentsRect());
}

double CViewWidget::TextGrowth() const
{
    const double ownScale = CWndPar::ScaleForDpi(static_cast<int>(logicalDpiX()));
    const int dpi = static_cast<int>(logicalDpiY());
    return static_cast<double>(FontDpiAt(dpi, m_view.m_par.scale, ownScale, kMinTextFraction)) /
           FontDpiAt(dpi, m_view.m_par.scale, ownScale);
}

void CViewWidget::InvalidateRect(const Rect& box, bool)
{
    // A read-out's text may reach past its box by as much as it has grown.
    const double grow = TextGrowth() - 1.0;
    const int dx = static_cast<int>(std::ceil(box.Width() * grow));
    const int dy = static_cast<int>(std::ceil(box.Height() * grow));
    const QRect r = QRect(box.left, box.top, box.Width(), box.Height())
                        .adjusted(-dx, -dy, dx, dy)
                        .translated(m_origin)
                        .intersected(ViewRect())
                        .intersected(contentsRect());
    if (r.isEmpty()) return;
    m_pending += r;
    update(r);
}

void CViewWidget::UpdateNow()
{
    if (m_pending.isEmpty()) return;
    const QRegion region = m_pending;
    m_pending = QRegion();
    repaint(region);
}

// Qt routes the mouse to the widget a button was pressed in until every
// button is released; capture and release only follow that state.
void CViewWidget::Capture() { m_captured = true; }
void CViewWidget::Release() { m_captured = false; }

void CViewWidget::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    m_pending -= event->region();
    QPainter painter(this);
    const QRect view = ViewRect().intersected(contentsRect());
    // The room around the view's frames is the view's white.
    const QRegion around = event->region().intersected(contentsRect()).subtracted(view);
    for (const QRect& r : around) painter.fillRect(r, Qt::white);
    painter.setClipRegion(event->region().intersected(view));
    painter.translate(m_origin);
    // The text keeps its size to the frames: the screen's at the view's own
    // scale, larger in a larger window, never below the least readable size.
    const double ownScale = CWndPar::ScaleForDpi(static_cast<int>(logicalDpiX()));
    QPainterDrawContext dc(painter, FontDpiAt(logicalDpiY(), m_view.m_par.scale, ownScale, kMinTextFraction));
    // Frames below the least text size: the text boxes grow with the text.
    dc.SetTextGrowth(TextGrowth());
    m_view.OnPaint(dc);
}

Point CViewWidget::ClientPoint(const QMouseEvent* event) const
{
    const QPoint p = event->position().toPoint() - m_origin;
    return {p.x(), p.y()};
}

void CViewWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_view.OnLButtonDown(ClientPoint(event));
    else if (event->button() == Qt::RightButton)
        m_view.OnRButtonDown(ClientPoint(event));
    else
        QFrame::mousePressEvent(event);
}

void CViewWidget::mouseMoveEvent(QMouseEvent* event) { m_view.OnMouseMove(ClientPoint(event)); }

void CViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_view.OnLButtonUp(ClientPoint(event));
    else if (event->button() == Qt::RightButton)
        m_view.OnRButtonUp(ClientPoint(event));
    else
        QFrame::mouseReleaseEvent(event);
}
