// The view's window: its client area inside the sunken frame, paint and
// mouse events handed to the view.
#include <gtest/gtest.h>

#include <QImage>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPixmap>

#include "fdtd/store/adata.h"
#include "qt/view_widget.h"
#include "view/curve_wnd.h"
#include "view/resources.h"
#include "view/view_test_support.h"

namespace {

// Members are destroyed in reverse order, so the widget goes before the view it was built on, and
// the view before the case, data and resources it points to.
struct Window {
    Window()
    {
        param = view_test::DefaultCase();
        res.InitialiseForDialog();
        view.m_res = &res;
        view.m_param = &param;
        view.m_data = &data;
        widget = std::make_unique<CViewWidget>(view);
        widget->Create(view.m_par.WindowRect(96));
        view.OnCaseValidated();
        widget->show();
    }
    // Takes a point in client pixels and adds the two-pixel frame to get widget coordinates: {200,
    // 300} is sent at (202, 302). The event is delivered synchronously, so the view's state can be
    // checked right after the call.
    void Press(Qt::MouseButton button, QPoint client, QEvent::Type type = QEvent::MouseButtonPress)
    {
        const QPointF at = client + QPoint(2, 2);
        // The last button argument is the set still held after the event, so a release passes none
        // while a press includes its own button.
        QMouseEvent event(type, at, widget->mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QCoreApplication::sendEvent(widget.get(), &event);
    }
    CAParam param;
    CAData data;
    CResources res;
    CCurveWnd view;
    std::unique_ptr<CViewWidget> widget;
};

}  // namespace

TEST(ViewWidget, ClientAreaIs700By748InsideATwoPixelFrame)
{
    Window w;
    // The client area plus the frame on both sides: 700 + 2 * 2 = 704 and 748 + 2 * 2 = 752.
    EXPECT_EQ(w.widget->size(), QSize(704, 752));
    EXPECT_EQ(w.widget->frameWidth(), 2);
    EXPECT_EQ(w.view.m_clientRect, (Rect{0, 0, 700, 748}));
    EXPECT_EQ(w.view.m_host, w.widget.get());
    // The painted window: the view's white client and its title.
    const QImage image = w.widget->grab().toImage();
    EXPECT_EQ(image.pixelColor(2 + 5, 2 + 5), QColor(255, 255, 255));
    EXPECT_NE(image.pixelColor(0, 0), QColor(255, 255, 255)) << "the frame";
    EXPECT_EQ(image.pixelColor(2 + 100, 2 + 600), QColor(245, 255, 255)) << "the x-y map's air";
}

TEST(ViewWidget, MouseEventsReachTheViewInClientPixels)
{
    Window w;
    w.widget->grab();  // a first paint makes the x-y map current
    w.Press(Qt::LeftButton, {200, 300});
    EXPECT_TRUE(w.view.m_leftDrag);
    EXPECT_EQ(w.view.m_mouse, (Point{200, 300}));
    EXPECT_TRUE(w.widget->Captured());
    w.Press(Qt::LeftButton, {200, 300}, QEvent::MouseButtonRelease);
    EXPECT_FALSE(w.view.m_leftDrag);
    EXPECT_FALSE(w.widget->Captured());
    // A right press at {5, 5} must set no start point; this is checked first, while m_startSet is
    // still false from construction.
    w.Press(Qt::RightButton, {5, 5});
    EXPECT_FALSE(w.view.m_startSet);
    w.Press(Qt::RightButton, {250, 300});
    EXPECT_TRUE(w.view.m_startSet);
    EXPECT_EQ(w.view.m_startPoint, (Point{250, 300}));
}
