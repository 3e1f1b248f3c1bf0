// The field view inside the dialog as the screen shows it: a field that is
// gone leaves the picture at once, and the permittivity carries the symbol
// of its column.
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>

#include "app_fixture.h"
#include "fdtd/store/case_file.h"

namespace {

const QColor kPathBlue(0, 170, 255);

// Pixels in which two pictures of the same size differ (all, if the sizes do).
int DifferingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

class ViewInDialogTest : public DialogTest {
protected:
    QWidget* ViewWidget() const { return dlg->m_view.Widget(); }

    // The view's client area as last painted on the screen: what the
    // window's backing store holds, without painting anything again.
    QImage OnScreen() const
    {
        QWidget* w = ViewWidget();
        const QRect c = w->contentsRect().translated(w->mapTo(dlg.get(), QPoint(0, 0)));
        return QGuiApplication::primaryScreen()
            ->grabWindow(dlg->winId(), c.x(), c.y(), c.width(), c.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // The same client area painted afresh.
    QImage Repainted() const
    {
        QWidget* w = ViewWidget();
        return w->grab(w->contentsRect()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Pixels of the x-y map in the colour of the search paths.
    int PathPixels(const QImage& image) const
    {
        const Rect map = dlg->m_view.View().m_layout[kPlaneXY].map.rect;
        int n = 0;
        for (int y = map.top; y < map.bottom; ++y)
            for (int x = map.left; x < map.right; ++x) n += image.pixelColor(x, y) == kPathBlue;
        return n;
    }
    // Dark pixels of the notice's row left of the vertical axis, where the
    // map has only its air colour and grey grid dots.
    int NoticePixels(const QImage& image) const
    {
        const MapFrame& map = dlg->m_view.View().m_layout[kPlaneXY].map;
        const int cy = map.rect.top + map.rect.Height() / 4;
        int n = 0;
        for (int y = cy - 8; y <= cy + 8; ++y)
            for (int x = map.source.x - 100; x < map.source.x - 5; ++x) n += qGray(image.pixel(x, y)) < 100;
        return n;
    }
};

TEST_F(ViewInDialogTest, ACancelledRunOfOtherCellsLeavesNoOldFamilyOnTheScreen)
{
    Open();
    CalculateSmallCase();
    QImage before = OnScreen();
    ASSERT_GT(PathPixels(before), 100);
    EXPECT_EQ(NoticePixels(before), 0);

    // More cells, on wider axes: a run long enough to be cancelled before
    // its end.
    Type(kIdXCells, QStringLiteral("161"));
    WatchRunEnd();
    Click(kIdCalculate);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0];
    // The run replaces the grid: the old family is gone while it runs.
    EXPECT_EQ(PathPixels(OnScreen()), 0);
    Click(kIdCancel);
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(messages.shown, std::vector<std::string>{"The simulation has been cancelled."});
    ASSERT_FALSE(dlg->m_data.m_valid);

    const QImage after = OnScreen();
    EXPECT_EQ(PathPixels(after), 0) << "the old family";
    EXPECT_GT(NoticePixels(after), 20) << "No data available, please calculate.";
    EXPECT_EQ(DifferingPixels(after, Repainted()), 0) << "what a full repaint would show";
    EXPECT_FALSE(dlg->m_view.View().ShowsResults());

    // The next complete run shows its family.
    Type(kIdXCells, QStringLiteral("41"));
    WatchRunEnd();
    Click(kIdCalculate);
    ASSERT_TRUE(WaitForRunEnd());
    const QImage again = OnScreen();
    EXPECT_GT(PathPixels(again), 100);
    EXPECT_EQ(NoticePixels(again), 0);
}

TEST_F(ViewInDialogTest, OpeningACaseWithoutAFieldClearsTheOldFamily)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nofield.tmcase"));
    Open();
    CalculateSmallCase();
    {
        CAParam param = dlg->m_param;
        CAData none;
        SaveCaseFile(path.toStdString(), param, none);
    }
    ASSERT_GT(PathPixels(OnScreen()), 100);

    // The computed field is not saved: the question before Open is answered Yes.
    messages.answer = true;
    files.openPath = path;
    Click(kIdOpen);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"No valid data available."});
    const QImage after = OnScreen();
    EXPECT_EQ(PathPixels(after), 0);
    EXPECT_GT(NoticePixels(after), 20);
    EXPECT_EQ(DifferingPixels(after, Repainted()), 0);
}

TEST_F(ViewInDialogTest, PermittivityMessagesUseTheSymbolOfItsColumn)
{
    Open();
    const QString symbol = QStringLiteral("\u03b5r");
    bool column = false;
    for (const QLabel* label : dlg->findChildren<QLabel*>()) column = column || label->text() == symbol;
    ASSERT_TRUE(column) << "the dialog's column";

    struct Case {
        int id;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {kIdSnow0Eps, "11", "1.0 <= Snow 0 \xce\xb5r <= 10.0"},
        {kIdSoilEps, "0", "1.0 <= Soil \xce\xb5r <= 10.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Open();
        messages = {};
        Type(c.id, QString::fromLatin1(c.text));
        Click(kIdRedraw);
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message});
    }
}

}  // namespace
