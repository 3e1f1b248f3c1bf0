// The probe read-out on the screen while the left button drags over the
// x-y map of a computed case: after every move, slow or fast, on either side
// of the source, the window shows what a full repaint would, with the
// current circle and no earlier one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <memory>

#include "qt/view_widget.h"
#include "view/computed_case.h"
#include "view/curve_wnd.h"
#include "view/resources.h"

namespace {

// Pixels in which two pictures of the same size differ (all, if the sizes do).
int DifferingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

struct ProbedWindow {
    ProbedWindow()
    {
        static std::unique_ptr<view_test::ComputedCase> computed = view_test::Compute(view_test::SmallCase(30));
        param = computed->param;
        param.m_viewPlane = kPlaneXY;
        data.m_param = &param;
        EXPECT_TRUE(data.AllocateGrid(param.m_xCells, param.m_yCells, param.m_zCells));
        std::copy(computed->data.m_grid, computed->data.m_grid + computed->data.m_cellCount, data.m_grid);
        data.m_valid = true;
        res.InitialiseForDialog();
        view.m_res = &res;
        view.m_param = &param;
        view.m_data = &data;
        widget = std::make_unique<CViewWidget>(view);
        widget->Create(view.m_par.WindowRect(96));
        view.OnCaseValidated();
        widget->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(view.Recompute());
    }
    void Send(QEvent::Type type, Point client)
    {
        const QPointF at(client.x + 2, client.y + 2);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(widget.get(), &event);
    }
    // The client area as the window's backing store holds it.
    QImage OnScreen() const
    {
        const QRect c = widget->contentsRect();
        return QGuiApplication::primaryScreen()
            ->grabWindow(widget->winId(), c.x(), c.y(), c.width(), c.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage Repainted() const
    {
        return widget->grab(widget->contentsRect()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Red pixels on the ring of the probe's circle around `at`.
    int CirclePixels(const QImage& image, Point at) const
    {
        int n = 0;
        for (int y = at.y - 5; y <= at.y + 5; ++y)
            for (int x = at.x - 5; x <= at.x + 5; ++x) n += image.pixelColor(x, y) == QColor(255, 0, 0);
        return n;
    }

    CAParam param;
    CAData data;
    CResources res;
    CCurveWnd view;
    std::unique_ptr<CViewWidget> widget;
};

}  // namespace

TEST(ViewProbe, TheScreenFollowsTheReadoutWithItsCircle)
{
    ProbedWindow w;
    const Point s = w.view.m_layout[kPlaneXY].map.source;
    // Left of the source (the box right of the mouse, the circle outside
    // it), right of it, small steps and jumps across the map.
    const Point route[] = {
        {s.x - 200, s.y + 60}, {s.x - 196, s.y + 57}, {s.x - 60, s.y - 150},
        {s.x + 180, s.y - 100}, {s.x + 184, s.y - 97}, {s.x - 150, s.y + 120},
    };
    w.Send(QEvent::MouseButtonPress, route[0]);
    ASSERT_TRUE(w.view.m_leftDrag);
    for (size_t n = 1; n < std::size(route); ++n) {
        SCOPED_TRACE(n);
        w.Send(QEvent::MouseMove, route[n]);
        ASSERT_EQ(w.view.m_mouse, route[n]);
        const QImage screen = w.OnScreen();
        EXPECT_GT(w.CirclePixels(screen, route[n]), 8) << "the current circle";
        if (n > 1) {
            EXPECT_EQ(w.CirclePixels(screen, route[0]), 0) << "the first circle";
        }
        EXPECT_EQ(DifferingPixels(screen, w.Repainted()), 0) << "what a full repaint would show";
    }
    w.Send(QEvent::MouseButtonRelease, route[std::size(route) - 1]);
    EXPECT_FALSE(w.view.m_leftDrag);
    EXPECT_EQ(w.CirclePixels(w.OnScreen(), route[std::size(route) - 1]), 0);
}
