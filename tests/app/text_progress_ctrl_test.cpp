/*
 * Checks the progress control both by what its calls return and by the pixels and paint events it
 * produces. ProgressTest makes sure the application object exists before a test builds a widget,
 * Render gives the pixel tests an image in which unpainted areas stand out, and CountingProgress
 * tells how often the control really painted. Tests that set a position first show the control and
 * wait until it is exposed, because SetPos does not take a position while there is no window.
 */
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "app/text_progress_ctrl.h"
#include "app_fixture.h"

namespace {
// Counts its paints.
class CountingProgress : public CTextProgressCtrl {
public:
    using CTextProgressCtrl::CTextProgressCtrl;
    // Public, so that a test can set it back to zero once the paints of the first exposure are
    // over.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        ++paints;
        CTextProgressCtrl::paintEvent(e);
    }
};

// The control rendered over a magenta image: what it does not paint stays magenta.
QImage Render(QWidget& w)
{
    QImage image(w.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    // The empty flags matter: the default ones let Qt draw the window background first, which
    // would cover the magenta even where the control paints nothing.
    w.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQApplication(); }
};

struct BarCase {
    int pos;
    const char* text;
    int barWidth; // of a 200-pixel control
};

TEST_F(ProgressTest, PercentageTextAndBarFollowThePosition)
{
    // The 200 pixels stand for 100 percent, two pixels each: position 42 gives 42 * 200 / 100 =
    // 84.
    const BarCase cases[] = {{0, "0 %", 0}, {42, "42 %", 84}, {100, "100 %", 200}};
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.pos);
        CTextProgressCtrl bar;
        bar.resize(200, 20);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        bar.SetPos(c.pos);
        EXPECT_EQ(bar.DisplayText(), QString::fromLatin1(c.text));
        EXPECT_EQ(bar.BarWidth(), c.barWidth);

        const QImage image = Render(bar);
        const QColor barColour = bar.palette().color(QPalette::Active, QPalette::Highlight);
        const QColor restColour = bar.palette().color(QPalette::Active, QPalette::Base);
        // Row 1 holds no text: bar up to the bar width, background after it.
        if (c.barWidth > 0) {
            EXPECT_EQ(image.pixelColor(0, 1), barColour);
            EXPECT_EQ(image.pixelColor(c.barWidth - 1, 1), barColour);
        }
        // The bar width is also the first column after the bar: at 42, column 83 is bar and column
        // 84 is background. At 100 the width is 200, a column outside the image, so nothing is
        // left to look at.
        if (c.barWidth < 200) {
            EXPECT_EQ(image.pixelColor(c.barWidth, 1), restColour);
            EXPECT_EQ(image.pixelColor(199, 1), restColour);
        }
    }
}

TEST_F(ProgressTest, RepaintsOnlyWhenTheBarMovesByAWholePixel)
{
    CountingProgress bar;
    bar.resize(50, 20); // half a pixel per percent
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // Delivers paints still waiting from the exposure, so that they are not counted against the
    // calls below.
    QApplication::processEvents();
    bar.paints = 0;

    // SetPos returns the position it replaces. The count is read without processing events in
    // between, so the paint has to happen inside the call: 42 * 50 / 100 = 21 pixels.
    EXPECT_EQ(bar.SetPos(42), 0);
    EXPECT_EQ(bar.paints, 1);
    EXPECT_EQ(bar.SetPos(42), 42); // same position
    EXPECT_EQ(bar.paints, 1);
    EXPECT_EQ(bar.SetPos(43), 42); // 21.5 pixels: the bar stays at 21
    EXPECT_EQ(bar.paints, 1);
    // 44 * 50 / 100 = 22, one pixel more than the bar on the screen.
    bar.SetPos(44);
    EXPECT_EQ(bar.paints, 2);

    // A resize forgets the bar width: the same position repaints.
    bar.resize(60, 20);
    // The resize causes paints of its own; they must be through before the count is taken.
    QApplication::processEvents();
    const int before = bar.paints;
    bar.SetPos(44);
    EXPECT_EQ(bar.paints, before + 1);
}

TEST_F(ProgressTest, NoWindowNoPosition)
{
    CTextProgressCtrl bar;
    // The control was never shown: -1 reports that, and the position stays at its start value.
    EXPECT_EQ(bar.SetPos(30), -1);
    EXPECT_EQ(bar.GetPos(), 0);
}

TEST_F(ProgressTest, StoredTextReplacesThePercentageUntilEmptied)
{
    CTextProgressCtrl bar;
    bar.resize(100, 20);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    bar.SetPos(50);
    bar.SetText(QStringLiteral("Saving"));
    EXPECT_EQ(bar.DisplayText(), QStringLiteral("Saving"));
    bar.SetText(QString());
    EXPECT_EQ(bar.DisplayText(), QStringLiteral("50 %"));
}

TEST_F(ProgressTest, GetTextStaysInsideTheCallersBuffer)
{
    CTextProgressCtrl bar;
    bar.SetText(QStringLiteral("Hello"));
    struct Case {
        int size;
        int copied;
    };
    // One element is kept for the terminator: size 3 takes "He" and the zero and returns 2, size 6
    // just holds the whole word, and size 0 leaves no room even for the terminator.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{3, 2}, Case{6, 5}, Case{10, 5}}) {
        SCOPED_TRACE(c.size);
        char16_t buffer[12];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(bar.GetText(buffer, c.size), c.copied);
        if (c.size > 0) {
            EXPECT_EQ(std::u16string(buffer, c.copied), std::u16string(u"Hello").substr(0, c.copied));
            EXPECT_EQ(buffer[c.copied], u'\0');
        }
        // Starts at the size passed in, so for size 0 the whole buffer must still hold its filler.
        for (int i = std::max(c.size, 0); i < 12; ++i)
            EXPECT_EQ(buffer[i], u'#') << "written beyond the buffer at " << i;
    }
}

TEST_F(ProgressTest, EmptyRangeDrawsNothing)
{
    // Lower and upper bound are equal, so a position has no share of the range from which a bar
    // width could be worked out.
    CTextProgressCtrl bar(nullptr, 5, 5);
    bar.resize(40, 10);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    bar.SetPos(5);
    const QImage image = Render(bar);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::magenta));
    EXPECT_EQ(image.pixelColor(39, 9), QColor(Qt::magenta));
}
} // namespace
