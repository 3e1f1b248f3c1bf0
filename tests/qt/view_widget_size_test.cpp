// The view's window at other sizes: the frames laid out to fit and centred,
// the mouse in the view's pixels, and painting at the device's resolution.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <vector>

#include "fdtd/store/adata.h"
#include "qt/view_widget.h"
#include "view/curve_wnd.h"
#include "view/resources.h"
#include "view/view_test_support.h"

namespace {

struct SizedWindow {
    SizedWindow()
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
    CAParam param;
    CAData data;
    CResources res;
    CCurveWnd view;
    std::unique_ptr<CViewWidget> widget;
};

TEST(ViewWidgetSize, TheFramesFitTheClientAreaAndAreCentredInIt)
{
    struct Case {
        QSize widget;
        Rect client;
        QPoint origin;
    };
    const Case cases[] = {
        {QSize(704, 752), Rect{0, 0, 700, 748}, QPoint(2, 2)},       // the view as it opens
        {QSize(1404, 1500), Rect{0, 0, 1400, 1496}, QPoint(2, 2)},   // twice as large
        {QSize(1404, 752), Rect{0, 0, 700, 748}, QPoint(352, 2)},    // wider only: centred across
        {QSize(459, 491), Rect{0, 0, 455, 485}, QPoint(2, 3)},       // the dialog's smallest at 96 dpi
    };
    SizedWindow w;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widget.width() << " x " << c.widget.height());
        w.widget->resize(c.widget);
        EXPECT_EQ(w.view.m_clientRect, c.client);
        EXPECT_EQ(w.widget->ViewOrigin(), c.origin);
        EXPECT_EQ(w.view.m_layout[kPlaneXY].map.rect.Width(), w.view.m_par.mapWidth);
        // The room beside the frames is white, the frame is not.
        const QImage image = w.widget->grab().toImage();
        EXPECT_EQ(image.pixelColor(4, c.widget.height() / 2), QColor(Qt::white));
        EXPECT_NE(image.pixelColor(0, 0), QColor(Qt::white));
    }
}

// Columns between the first and the last dark pixel of `box`.
int InkWidth(const QImage& image, const QRect& box)
{
    int first = -1, last = -1;
    for (int x = box.left(); x <= box.right(); ++x)
        for (int y = box.top(); y <= box.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

TEST(ViewWidgetSize, TheTextStopsShrinkingAtItsLeastSize)
{
    struct Case {
        QSize widget;
        double scale;
    };
    // The title "X - Y Plane" across the top of the view, at the dialog's
    // former smallest view, in a smaller one and in the smallest.
    const Case cases[] = {{QSize(459, 491), 0.65}, {QSize(404, 432), 0.57}, {QSize(354, 378), 0.5}};
    SizedWindow w;
    std::vector<int> widths;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widget.width() << " x " << c.widget.height());
        w.widget->resize(c.widget);
        ASSERT_NEAR(w.view.m_par.scale, c.scale, 0.006);
        const QImage image = w.widget->grab().toImage();
        const QPoint o = w.widget->ViewOrigin();
        const Rect& client = w.view.m_clientRect;
        widths.push_back(InkWidth(image, QRect(o.x() + 1, o.y() + 1, client.Width() - 2, w.view.m_par.topMargin - 2)));
        EXPECT_GT(widths.back(), 20);
    }
    // The frames shrink; the title keeps its width within a pixel.
    EXPECT_NEAR(widths[1], widths[0], 1);
    EXPECT_NEAR(widths[2], widths[0], 1);
}

TEST(ViewWidgetSize, MouseEventsReachTheViewInItsOwnPixels)
{
    SizedWindow w;
    w.widget->resize(1404, 752);
    const QPoint origin = w.widget->ViewOrigin();
    const Point inMap{250, 300};
    const QPointF at = QPoint(inMap.x, inMap.y) + origin;
    QMouseEvent press(QEvent::MouseButtonPress, at, w.widget->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    w.widget->grab(); // a first paint makes the x-y map current
    QCoreApplication::sendEvent(w.widget.get(), &press);
    EXPECT_TRUE(w.view.m_startSet);
    EXPECT_EQ(w.view.m_startPoint, inMap);
}

// Painted at two device pixels per pixel, the text has edges of its own
// resolution: an enlarged picture would be made of 2 x 2 blocks throughout.
TEST(ViewWidgetSize, PaintsAtTheDevicesResolution)
{
    SizedWindow w;
    QImage image(w.widget->size() * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::white);
    w.widget->render(&image);
    // The title "X - Y Plane" around the top centre of the client area.
    int mixedBlocks = 0;
    for (int y = 2 * 30; y < 2 * 70; y += 2)
        for (int x = 2 * 250; x < 2 * 450; x += 2) {
            const QRgb p = image.pixel(x, y);
            if (image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p || image.pixel(x + 1, y + 1) != p)
                ++mixedBlocks;
        }
    EXPECT_GT(mixedBlocks, 50);
}

} // namespace
