#pragma once
// The window of the field view: a child widget with a 2-pixel sunken frame
// (so that at 96 dpi the client area of the view's 704 x 752 rectangle is
// 700 x 748 pixels) that paints through the view and forwards the mouse.
// It may be given any size: the view is then laid out at the largest scale
// that fits the client area and centred in it, on white. The painter draws
// at the device's resolution, so a screen of two device pixels per pixel
// gets lines and text at its own resolution, not a picture enlarged.
#include <QFrame>
#include <QRegion>

#include "platform/geometry.h"
#include "view/view_host.h"

class CCurveWnd;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;

class CViewWidget : public QFrame, public IViewHost {
    Q_OBJECT
public:
    // The view's pointers to the resources, the case and the grid store
    // must be set already.
    CViewWidget(CCurveWnd& view, QWidget* parent = nullptr);
    ~CViewWidget() override;

    // Places the window at `rect` (parent client pixels, frame included),
    // becomes the view's host and creates the view on the client area.
    void Create(const Rect& rect);

    // The client area, frame excluded, in the view's pixels.
    Rect ClientRect() const;
    // Where the view's pixel (0, 0) lies in the widget: inside the frame,
    // and further in by half the room the view's frames do not fill.
    QPoint ViewOrigin() const { return m_origin; }
    bool Captured() const { return m_captured; }

    // IViewHost
    void Invalidate(bool erase) override;
    void InvalidateRect(const Rect& box, bool erase) override;
    void UpdateNow() override;
    void Capture() override;
    void Release() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Point ClientPoint(const QMouseEvent* event) const;
    // Lays the view out for the client area and centres it there.
    void FitView();
    // The view's client rectangle in widget pixels.
    QRect ViewRect() const;
    // How much larger than its frames the view's text is drawn (1: as large).
    double TextGrowth() const;

    CCurveWnd& m_view;
    QRegion m_pending;  // widget pixels marked for repainting, not painted yet
    bool m_captured = false;
    QPoint m_origin;    // the view's (0, 0) in widget pixels
};
