// The view's window at other sizes: the frames laid out to fit and centred,
// the mouse in the view's pixels, and painting at the device's resolution.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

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
