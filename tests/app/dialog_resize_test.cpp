// The main dialog at other sizes than its template's: the view takes the
// room, the controls keep to their edges, nothing is clipped at the
// smallest size, and the dialog opens at a size the screen has room for.
#include <QGroupBox>

#include "app/dialog_anchors.h"
#include "geometry/view_fit.h"
#include "app_fixture.h"
#include "qt/view_widget.h"

namespace {

QWidget* ViewOf(CBrackenholtDlg& dlg) { return dlg.findChild<QWidget*>(QStringLiteral("Output")); }

// Every visible control of the dialog besides the view.
std::vector<QWidget*> ControlsOf(CBrackenholtDlg& dlg)
{
    std::vector<QWidget*> out;
    for (QWidget* w : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != ViewOf(dlg) && w->isVisible())
            out.push_back(w);
    return out;
}

TEST_F(DialogTest, TheViewGrowsWithTheWindowAndTheControlsKeepToTheirEdges)
{
    Open();
    const QSize start = dlg->size();
    QWidget* view = ViewOf(*dlg);
    const QRect viewBefore = view->geometry();
    struct Moved {
        const char* what;
        int id;
        bool right, down;
    };
    const Moved cases[] = {
        {"Calculate", kIdCalculate, true, true}, {"Presentation", kIdPresentation, true, true},
        {"View Plane", kIdViewPlane, true, true}, {"Redraw", kIdRedraw, true, true},
        {"Progress bar", kIdProgress, true, false}, {"Step", kIdStep, true, false},
        {"Yee Cell Size", kIdCellSize, false, true}, {"Soil sigma", kIdSoilSigma, false, true},
        {"Inclination", kIdInclination, false, true},
    };
    std::vector<QRect> before;
    for (const Moved& c : cases)
        before.push_back(dlg->Control(c.id)->geometry());

    dlg->resize(start + QSize(500, 300));
    ASSERT_EQ(dlg->size(), start + QSize(500, 300));
    EXPECT_EQ(view->geometry(), QRect(viewBefore.topLeft(), viewBefore.size() + QSize(500, 300)));
    for (size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(cases[n].what);
        EXPECT_EQ(dlg->Control(cases[n].id)->geometry(),
                  before[n].translated(cases[n].right ? 500 : 0, cases[n].down ? 300 : 0));
    }
    // The view's frames fill the larger window: the height decides here.
    CCurveWnd& v = dlg->m_view.View();
    EXPECT_GT(v.m_par.scale, 1.3);
    EXPECT_LE(v.m_clientRect.Height(), view->contentsRect().height());
    EXPECT_GE(v.m_clientRect.Height(), view->contentsRect().height() - 2);
    // Back at the start size, the view is the one it opened with.
    dlg->resize(start);
    EXPECT_EQ(view->geometry(), viewBefore);
    EXPECT_EQ(v.m_par.scale, 1.0);
    EXPECT_EQ(v.m_clientRect, (Rect{0, 0, 700, 748}));
}

// Every control and the view inside the dialog, none across another or
// across a group's frame, and the view's frames within its window.
void ExpectNothingClipped(CBrackenholtDlg& d)
{
    const QRect inside = d.rect();
    QWidget* view = ViewOf(d);
    EXPECT_TRUE(inside.contains(view->geometry()));
    EXPECT_GE(view->width(), d.m_view.MinimumWindowSize().width());
    EXPECT_GE(view->height(), d.m_view.MinimumWindowSize().height());
    const std::vector<QWidget*> controls = ControlsOf(d);
    for (QWidget* w : controls) {
        SCOPED_TRACE(w->metaObject()->className() + (" " + w->objectName().toStdString()));
        EXPECT_TRUE(inside.contains(w->geometry()));
        EXPECT_FALSE(w->geometry().intersects(view->geometry()));
        // A control lies in a group box or clear of it, never across its frame.
        if (qobject_cast<QGroupBox*>(w))
            continue;
        for (QWidget* other : controls) {
            if (other == w)
                continue;
            if (qobject_cast<QGroupBox*>(other)) {
                const QRect g = other->geometry();
                EXPECT_TRUE(g.contains(w->geometry()) || !g.intersects(w->geometry()))
                    << "across " << other->objectName().toStdString();
            } else {
                EXPECT_FALSE(w->geometry().intersects(other->geometry())) << other->objectName().toStdString();
            }
        }
    }
    // The view's frames are laid out to fit its window.
    const Rect client = d.m_view.View().m_clientRect;
    EXPECT_LE(client.Width(), view->contentsRect().width());
    EXPECT_LE(client.Height(), view->contentsRect().height());
}

TEST_F(DialogTest, NothingIsClippedAtTheSmallestSize)
{
    Open();
    dlg->resize(100, 100);
    ASSERT_EQ(dlg->size(), dlg->minimumSize());
    EXPECT_LT(dlg->height(), 1021 - 200);
    ExpectNothingClipped(*dlg);
    EXPECT_LT(dlg->m_view.View().m_par.scale, 1.0);
}

TEST_F(DialogTest, ASmallerDialogGivesUpItsLeftAndTopMarginsFirst)
{
    Open();
    const QSize start = dlg->size();
    QWidget* view = ViewOf(*dlg);
    const QRect viewBefore = view->geometry();
    const QRect projectBefore = dlg->Control(kIdCellSize)->geometry();
    const QRect progressBefore = dlg->Control(kIdProgress)->geometry();
    const QRect redrawBefore = dlg->Control(kIdRedraw)->geometry();
    // 10 pixels narrower and lower: the margins take it, the view keeps its size.
    dlg->resize(start - QSize(10, 10));
    EXPECT_EQ(view->geometry(), viewBefore.translated(-10, -10));
    EXPECT_EQ(dlg->Control(kIdCellSize)->geometry(), projectBefore.translated(-10, -10));
    EXPECT_EQ(dlg->Control(kIdProgress)->geometry(), progressBefore.translated(-10, -10));
    EXPECT_EQ(dlg->Control(kIdRedraw)->geometry(), redrawBefore.translated(-10, -10));
    EXPECT_EQ(dlg->m_view.View().m_par.scale, 1.0);
    // 100 pixels lower: the top margin is used up, the view takes the rest.
    dlg->resize(start - QSize(0, 100));
    EXPECT_GT(view->y(), 0);
    EXPECT_LT(view->y(), viewBefore.y() - 10);
    EXPECT_LT(view->height(), viewBefore.height() - 70);
    EXPECT_EQ(view->width(), viewBefore.width());
}

TEST(DialogAnchors, SmallestGrowthKeepsAGapBetweenControlsThatCloseIn)
{
    using A = ControlAnchor;
    const std::vector<AnchoredRect> controls = {
        {QRect(0, 0, 500, 400), A::kFill},           // the view
        {QRect(520, 0, 100, 100), A::kTopRight},     // progress
        {QRect(520, 300, 100, 50), A::kBottomRight}, // commands
        {QRect(0, 420, 300, 80), A::kBottomLeft},    // entries
        {QRect(320, 420, 300, 80), A::kBottomRight}, // selectors
    };
    // The view may lose 300 x 300; the commands close on the progress group
    // (200 less a gap of 5) and the selectors on the entries (20 less 4).
    EXPECT_EQ(MinimumGrowth(controls, QSize(4, 5), QSize(200, 100)), QSize(-16, -195));
    // A larger least view binds instead.
    EXPECT_EQ(MinimumGrowth(controls, QSize(4, 5), QSize(495, 350)), QSize(-5, -50));
    // Margins given up on the left and on top let every pair and the view
    // close in by that much more.
    EXPECT_EQ(MinimumGrowth(controls, QSize(4, 5), QSize(200, 100), QSize(10, 20)), QSize(-26, -215));
    EXPECT_EQ(MinimumGrowth(controls, QSize(4, 5), QSize(495, 350), QSize(10, 20)), QSize(-15, -70));
}

TEST(DialogAnchors, TheLeftAndTopMarginsGoFirst)
{
    using A = ControlAnchor;
    const QSize margin(10, 20);
    struct Case {
        const char* what;
        QRect base;
        A anchor;
        QSize grow;
        QRect placed;
    };
    const Case cases[] = {
        {"view, larger", QRect(30, 30, 500, 400), A::kFill, QSize(50, 60), QRect(30, 30, 550, 460)},
        {"view, within the margins", QRect(30, 30, 500, 400), A::kFill, QSize(-6, -15), QRect(24, 15, 500, 400)},
        {"view, past them", QRect(30, 30, 500, 400), A::kFill, QSize(-40, -50), QRect(20, 10, 470, 370)},
        {"entries, within", QRect(30, 450, 300, 80), A::kBottomLeft, QSize(-6, -15), QRect(24, 435, 300, 80)},
        {"entries, past", QRect(30, 450, 300, 80), A::kBottomLeft, QSize(-40, -50), QRect(20, 400, 300, 80)},
        {"progress, past", QRect(550, 20, 100, 100), A::kTopRight, QSize(-40, -50), QRect(510, 0, 100, 100)},
        {"commands, past", QRect(550, 300, 100, 50), A::kBottomRight, QSize(-40, -50), QRect(510, 250, 100, 50)},
        {"commands, larger", QRect(550, 300, 100, 50), A::kBottomRight, QSize(40, 50), QRect(590, 350, 100, 50)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceAnchored(c.base, c.anchor, c.grow, margin), c.placed) << c.what;
}

TEST(DialogAnchors, StartSizeIsTheTemplatesWhereItFits)
{
    struct Case {
        QSize available, start;
    };
    const QSize full(1034, 1021), minimum(1022, 758);
    const Case cases[] = {
        {QSize(1920, 1160), full},            // room enough: as it always opened
        {QSize(1590, 1160), full},
        {QSize(1270, 760), QSize(1034, 760)}, // a 1280 x 800 screen: lower
        {QSize(1014, 560), minimum},          // smaller than the least: the least
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartSize(full, minimum, c.available), c.start) << c.available.width() << "x" << c.available.height();
}

TEST_F(DialogTest, OpensAtASizeThatFitsASmallScreen)
{
    EnsureQApplication();
    struct Case {
        const char* what;
        std::optional<QRect> area;
    };
    const Case cases[] = {
        {"1280 x 800", QRect(0, 0, 1280, 800)},
        {"1440 x 900 with a panel", QRect(0, 27, 1440, 873)},
        {"1366 x 768 with a panel", QRect(0, 0, 1366, 728)},
        {"1024 x 768 with a panel", QRect(0, 0, 1024, 728)},
        {"the offscreen screen, 800 x 600", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogServices services;
        services.messages = &messages;
        services.availableArea = c.area;
        CBrackenholtDlg d({QStringLiteral("tallowmere")}, services);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        const QSize room = (c.area ? *c.area : d.screen()->availableGeometry()).size() - QSize(10, 40);
        EXPECT_EQ(d.width(), std::max(d.minimumWidth(), std::min(1034, room.width())));
        EXPECT_EQ(d.height(), std::max(d.minimumHeight(), std::min(1021, room.height())));
        if (c.area) {
            EXPECT_LE(d.height(), room.height());
            EXPECT_LE(d.width(), room.width());
        }
        // Opened lower, the view is smaller and its frames fit it.
        QWidget* view = ViewOf(d);
        EXPECT_LT(view->height(), 752);
        EXPECT_LE(d.m_view.View().m_clientRect.Height(), view->contentsRect().height());
        EXPECT_TRUE(d.rect().contains(d.Control(kIdRedraw)->geometry()));
        ExpectNothingClipped(d);
    }
}

TEST_F(DialogTest, StartSizesOnCommonScreensAt96Dpi)
{
    EnsureQApplication();
    struct Case {
        const char* what;
        QRect area;
        QSize start;
    };
    const Case cases[] = {
        {"1920 x 1200", QRect(0, 0, 1920, 1200), QSize(1034, 1021)}, // the template's size
        {"1440 x 900 with a panel", QRect(0, 27, 1440, 873), QSize(1034, 833)},
        {"1280 x 800", QRect(0, 0, 1280, 800), QSize(1034, 760)},
        {"1366 x 768 with a panel", QRect(0, 0, 1366, 728), QSize(1034, 688)},
        {"1024 x 768 with a panel", QRect(0, 0, 1024, 728), QSize(1014, 688)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogServices services;
        services.messages = &messages;
        services.availableArea = c.area;
        CBrackenholtDlg d({QStringLiteral("tallowmere")}, services);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        EXPECT_EQ(d.size(), c.start);
        // The view's text never goes below its least size; the frames may.
        const CCurveWnd& v = d.m_view.View();
        EXPECT_GE(v.m_par.scale, CFieldView::kMinViewFraction);
        EXPECT_GE(FontDpiAt(96, v.m_par.scale, 1.0, kMinTextFraction), 62);
    }
}

} // namespace
