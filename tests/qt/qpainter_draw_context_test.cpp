// The QPainter drawing surface on an image: fills, text boxes with their
// clip and opaque background, lines of no length, clip rectangles and the
// isotropic mapping.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <optional>

#include "qt/qpainter_draw_context.h"

namespace {

// Draws through the context on a white in-memory image, then judges the result by single pixels or
// by counting pixels in a box. A test draws through dc, calls Done() to end the painting, and
// checks only the image it returns. Boxes handed to the context are left, top, right, bottom,
// while the QRect boxes of the checks are x, y, width, height.
struct Canvas {
    Canvas(int w = 200, int h = 100) : image(w, h, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        painter.begin(&image);
        dc.emplace(painter, 96);
    }
    QImage Done()
    {
        // The context goes while its painter is still active, and the painter ends before the
        // image is handed out.
        dc.reset();
        painter.end();
        return image;
    }
    // Pixels of `box` that are not `colour`.
    static int Other(const QImage& img, const QRect& box, QColor colour)
    {
        int n = 0;
        // QRect's right() and bottom() lie inside the box, hence <=: QRect(10, 10, 40, 20) covers
        // columns 10 to 49 and rows 10 to 29.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) n += img.pixelColor(x, y) != colour;
        return n;
    }
    // Pixels of text ink.
    static int Dark(const QImage& img, const QRect& box)
    {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor p = img.pixelColor(x, y);
                // The brightest channel decides: black passes, while brown (140, 70, 20) fails on
                // its 140.
                n += std::max({p.red(), p.green(), p.blue()}) < 100;  // ink, not the brown band
            }
        return n;
    }
    // Declaration order matters: members are destroyed in reverse, so the context goes before its
    // painter and the painter before its image, even without Done().
    QImage image;
    QPainter painter;
    std::optional<QPainterDrawContext> dc;
};

const DrawBrush kBrown{true, {140, 70, 20}};

}  // namespace

TEST(QPainterDrawContext, FillCoversItsBoxWithoutRightAndBottomEdges)
{
    Canvas c;
    c.dc->FillRect({10, 10, 50, 30}, kBrown);
    const QImage img = c.Done();
    // Right 50 and bottom 30 are exclusive, so the brown ends at column 49 and row 29.
    EXPECT_EQ(Canvas::Other(img, QRect(10, 10, 40, 20), QColor(140, 70, 20)), 0);
    EXPECT_EQ(img.pixelColor(50, 20), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(20, 30), QColor(Qt::white));
}

TEST(QPainterDrawContext, TextIsClippedToItsBoxUnlessNoClipAndStandsOnWhite)
{
    for (bool noClip : {false, true}) {
        Canvas c;
        c.dc->FillRect({0, 0, 200, 100}, kBrown);
        c.dc->SelectFont({"Arial", 120, kWeightBold});
        // A box far too narrow for the text.
        c.dc->DrawText("Relative Distance", {20, 20, 40, 40}, kTextLeft | (noClip ? kTextNoClip : 0u));
        const QImage img = c.Done();
        // Starts at column 41, so column 40, the first outside the box, is not judged.
        const int outside = Canvas::Dark(img, QRect(41, 18, 150, 24));
        if (noClip) {
            EXPECT_GT(outside, 10);
        } else {
            EXPECT_EQ(outside, 0);
        }
        EXPECT_GT(Canvas::Dark(img, QRect(20, 20, 20, 20)), 5);
        // The line's background is opaque white, not the band under it.
        EXPECT_EQ(img.pixelColor(21, 21), QColor(Qt::white));
        // The white backs the line of text, not the whole box: the 16-pixel font's line ends above
        // row 39, the box's last.
        EXPECT_EQ(img.pixelColor(21, 39), QColor(140, 70, 20)) << "below the one line of text";
    }
}

TEST(QPainterDrawContext, GrownTextBoxesKeepTheirAlignedEdge)
{
    // Growth 2 doubles the 40-pixel width around the aligned edge: left spans 80 to 160, right 40
    // to 120, centred 60 to 140.
    struct Case {
        const char* what;
        uint32_t flags;
        double growth;
        QRect inked;  // where the text's ink may lie
        QRect clear;  // where it must not
    };
    // A box of 40 x 20 at (80, 40) for a text of about 60 x 14.
    const Case cases[] = {
        {"left, not grown: clipped at the right", kTextLeft, 1.0, QRect(80, 40, 40, 20), QRect(120, 0, 80, 100)},
        {"left, grown: on past the right", kTextLeft, 2.0, QRect(80, 40, 80, 40), QRect(0, 0, 80, 100)},
        {"right, grown: on past the left", kTextRight, 2.0, QRect(40, 40, 80, 40), QRect(120, 0, 80, 100)},
        {"centred, grown: both ways", kTextCenter, 2.0, QRect(60, 40, 80, 40), QRect(0, 0, 60, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas;
        canvas.dc->SetTextGrowth(c.growth);
        canvas.dc->SelectFont({"Arial", 100, kWeightBold});
        canvas.dc->DrawText("Wwwwwww", {80, 40, 120, 60}, c.flags);
        const QImage img = canvas.Done();
        EXPECT_EQ(Canvas::Dark(img, c.clear), 0);
        // At growth 1.0 the inked box is the box itself, so a strict comparison would fail.
        if (c.growth > 1.0) {
            // More ink than the box alone holds.
            EXPECT_GT(Canvas::Dark(img, c.inked), Canvas::Dark(img, QRect(80, 40, 40, 20)));
        }
    }
}

TEST(QPainterDrawContext, RightAlignedLinesEndAtTheBoxEdge)
{
    Canvas c;
    c.dc->SelectFont({"Arial", 80, kWeightNormal});
    c.dc->DrawText("+10.00\n-2.50", {10, 10, 110, 60}, kTextRight);
    const QImage img = c.Done();
    EXPECT_EQ(Canvas::Dark(img, QRect(10, 10, 50, 50)), 0) << "nothing in the left half";
    EXPECT_GT(Canvas::Dark(img, QRect(80, 10, 30, 12)), 5) << "first line";
    // The font is 11 pixels high, so the first line's digits end by about row 22 and ink below is
    // the second line's.
    EXPECT_GT(Canvas::Dark(img, QRect(80, 22, 30, 14)), 5) << "second line below it";
    EXPECT_EQ(Canvas::Dark(img, QRect(110, 0, 90, 100)), 0);
}

TEST(QPainterDrawContext, LineOfNoLengthIsThePensDot)
{
    Canvas c;
    // A pen 9 wide reaches about 4.5 pixels from (50, 50): (52, 52) is inside, (56, 50) outside.
    c.dc->SelectPen({LineStyle::kSolid, 9, {255, 0, 0}});
    c.dc->MoveTo({50, 50});
    c.dc->LineTo({50, 50});
    const QImage img = c.Done();
    EXPECT_EQ(img.pixelColor(50, 50), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(52, 52), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(56, 50), QColor(Qt::white));
}

TEST(QPainterDrawContext, ClipRectangleLimitsDrawingUntilReset)
{
    Canvas c;
    // Both bars span columns 50 to 149; only the first is cut at 100, so column 120 tells whether
    // the clip holds.
    c.dc->SetClipRect({0, 0, 100, 100});
    c.dc->FillRect({50, 10, 150, 20}, kBrown);
    c.dc->ResetClip();
    c.dc->FillRect({50, 50, 150, 60}, kBrown);
    const QImage img = c.Done();
    EXPECT_EQ(img.pixelColor(99, 15), QColor(140, 70, 20));
    EXPECT_EQ(img.pixelColor(120, 15), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(120, 55), QColor(140, 70, 20));
}

TEST(QPainterDrawContext, IsotropicMappingKeepsUnitsSquare)
{
    Canvas c(400, 400);
    // 100 x 100 units into a viewport of 200 x 300 from (10, 20): 2 pixels a unit.
    c.dc->SetIsotropicMapping(100, {200, 300}, {10, 20});
    // The smaller of 200/100 and 300/100 is the scale, so units 0 to 10 fill columns 10 to 29 and
    // rows 20 to 39.
    c.dc->FillRect({0, 0, 10, 10}, kBrown);
    c.dc->FillRect({90, 90, 100, 100}, kBrown);
    const QImage img = c.Done();
    EXPECT_EQ(Canvas::Other(img, QRect(10, 20, 20, 20), QColor(140, 70, 20)), 0);
    EXPECT_EQ(img.pixelColor(31, 30), QColor(Qt::white));
    // Unit 100 ends at column 209 and row 219; a vertical scale of 3 would move this block to rows
    // 290 to 319, still on the canvas.
    EXPECT_EQ(img.pixelColor(10 + 199, 20 + 199), QColor(140, 70, 20));
    EXPECT_EQ(img.pixelColor(10 + 201, 20 + 199), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(10 + 199, 20 + 201), QColor(Qt::white)) << "not stretched to 300";
}
