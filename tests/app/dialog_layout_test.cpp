// The main dialog as it opens: its template converted from dialog units, the
// default case in the controls, the entry styles, the read-only look and the selectors.
#include <QGroupBox>
#include <QImage>
#include <map>

#include "app/dialog_units.h"
#include "app_fixture.h"

namespace {
// Opens the main dialog and compares it with tables of expected values: positions in pixels,
// texts, key handling, list items and colours. Most tests loop over such a table and name the row
// with SCOPED_TRACE, so that a failure shows which control it concerns. The pixel values hold only
// for the base units that the first test asserts before it uses them. The colour test relies on
// BackgroundOf, which takes the commonest pixel colour of a painted widget.
struct PixelRect {
    const char* what;
    int id;
    QRect rect; // 96 dpi, base units 6 x 13
};

TEST_F(DialogTest, TemplateRectanglesConvertFromDialogUnits)
{
    Open();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral(" Tallowmere"));
    // The expected rectangles depend on the dialog's font, so a font with other base units stops
    // the test here and not in a row of confusing mismatches. With 6 and 13 the size works out as
    // 689·6/4 = 1033.5, rounded to 1034, and 628·13/8 = 1020.5, rounded to 1021.
    const DialogBaseUnits du = BaseUnitsOf(dlg->font());
    ASSERT_EQ(du.x, 6);
    ASSERT_EQ(du.y, 13);
    // 689 x 628 dialog units.
    EXPECT_EQ(dlg->size(), QSize(1034, 1021));

    // Rectangles worked by hand from the template: x·6/4, y·13/8 per edge, rounded.
    const PixelRect cases[] = {
        {"Calculate (558, 384) 48 x 14", kIdCalculate, QRect(QPoint(837, 624), QPoint(908, 646))},
        {"Quit (624, 432) 48 x 14", kIdQuit, QRect(QPoint(936, 702), QPoint(1007, 724))},
        {"Presentation Mode (558, 462)", kIdPresentation, QRect(QPoint(837, 751), QPoint(986, 766))},
    };
    for (const PixelRect& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dlg->Control(c.id)->geometry(), c.rect);
    }
    struct Group {
        const char* title;
        QRect rect;
    };
    const Group groups[] = {
        {"Project", QRect(QPoint(36, 800), QPoint(242, 994))},
        {"Progress", QRect(QPoint(828, 29), QPoint(1007, 191))},
    };
    for (const Group& g : groups) {
        SCOPED_TRACE(g.title);
        // Group boxes are looked up by title here. The pointer stays null if no title matches, and
        // the assertion then ends the test before the box is used.
        QGroupBox* box = nullptr;
        for (QGroupBox* b : dlg->findChildren<QGroupBox*>())
            if (b->title() == QString::fromLatin1(g.title))
                box = b;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->geometry(), g.rect);
    }

    // The view stands at its own rectangle, clear of the controls around it.
    QWidget* view = dlg->findChild<QWidget*>(QStringLiteral("Output"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->geometry(), QRect(QPoint(35, 35), QPoint(738, 786)));
    // The outer rectangle is 704 x 752 pixels, so a frame of 4 pixels in each direction, both
    // sides together, surrounds the drawing area.
    EXPECT_EQ(view->contentsRect().size(), QSize(700, 748));
    // Only direct children are compared, because geometry() is relative to the parent and deeper
    // widgets would be measured from another origin. Hidden widgets cannot cover the view and are
    // passed over.
    for (QWidget* w : dlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == view || !w->isVisible())
            continue;
        EXPECT_FALSE(w->geometry().intersects(view->geometry())) << w->metaObject()->className() << " "
                                                                  << w->objectName().toStdString();
    }
}

TEST_F(DialogTest, DefaultCaseInTheControls)
{
    Open();
    struct Shown {
        int id;
        const char* text;
    };
    // The texts are compared as written, so the number of decimals and the exponent form are
    // checked along with the values. The computing time is empty because nothing has been
    // calculated yet.
    const Shown cases[] = {
        {kIdCellSize, "10"},        {kIdXCells, "201"},          {kIdYCells, "201"},
        {kIdZCells, "101"},         {kIdSoilDepth, "200"},       {kIdSoilMu, "1.000"},
        {kIdSoilEps, "8.000"},      {kIdSoilSigma, "1.000e-04"}, {kIdAirMu, "1.000"},
        {kIdAirEps, "1.000"},       {kIdAirSigma, "0.000e+00"},  {kIdBurialDepth, "100"},
        {kIdInclination, "0"},      {kIdElevation, "80"},        {kIdComputingTime, ""},
    };
    for (const Shown& c : cases)
        EXPECT_EQ(Text(c.id), QString::fromLatin1(c.text)) << c.id;
    // The derived Air depth: the model height less the four lower layers.
    EXPECT_EQ(Text(kIdAirDepth), QString::number(dlg->m_param.m_layers[kAir].m_depth));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DialogTest, EntryStylesRefuseWhatTheyMustNotTake)
{
    Open();
    struct Style {
        int id;
        bool digitsOnly;
        bool readOnly;
    };
    const Style cases[] = {
        {kIdCellSize, true, false}, {kIdYCells, true, true},     {kIdSoilDepth, true, false},
        {kIdSnow1Mu, false, false}, {kIdSoilSigma, false, false}, {kIdAirDepth, true, true},
        {kIdAirSigma, false, true}, {kIdStep, true, true},        {kIdComputingTime, false, true},
    };
    for (const Style& c : cases) {
        SCOPED_TRACE(c.id);
        QLineEdit* e = Entry(c.id);
        const QString before = e->text();
        e->setFocus();
        // Puts the cursor at the end with nothing selected, so that the keys add to the text and
        // do not replace it.
        e->end(false);
        // One input tells the three styles apart. A read-only entry ignores both keys, a
        // digits-only entry drops the full stop, so "10" becomes "105", and a free entry takes
        // both.
        QTest::keyClicks(e, QStringLiteral(".5"));
        if (c.readOnly)
            EXPECT_EQ(e->text(), before);
        else if (c.digitsOnly)
            EXPECT_EQ(e->text(), before + QStringLiteral("5"));
        else
            EXPECT_EQ(e->text(), before + QStringLiteral(".5"));
        // The alignment is a set of flags, so only the bit for the right side is tested.
        EXPECT_TRUE(e->alignment() & Qt::AlignRight);
    }
}

TEST_F(DialogTest, SelectorsAreFixedLists)
{
    Open();
    struct Items {
        int id;
        QStringList items;
    };
    // The leading space belongs to the item text. The order matters as well, since the case stores
    // the index of the chosen item, as the checks at the end show.
    const Items cases[] = {
        {kIdViewPlane, {QStringLiteral(" x - y"), QStringLiteral(" x - z"), QStringLiteral(" y - z")}},
        {kIdProfileMode, {QStringLiteral(" absolute"), QStringLiteral(" signed")}},
        {kIdAntennas, {QStringLiteral(" 3"), QStringLiteral(" 2")}},
    };
    for (const Items& c : cases) {
        auto* s = qobject_cast<QComboBox*>(dlg->Control(c.id));
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->isEditable());
        QStringList items;
        for (int i = 0; i < s->count(); ++i)
            items << s->itemText(i);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(s->currentIndex(), 0);
    }
    Choose(kIdViewPlane, 2);
    EXPECT_EQ(dlg->m_param.m_viewPlane, 2);
    Choose(kIdProfileMode, 1);
    EXPECT_EQ(dlg->m_param.m_profileMode, 1);
}
} // namespace

namespace {
// The colour most of a widget is painted in: its background.
QColor BackgroundOf(QWidget* w)
{
    // The widget must have a size. An empty picture would leave the map without an entry to start
    // the search from.
    const QImage image = w->grab().toImage();
    std::map<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++count[image.pixel(x, y)];
    // Finds the colour with the highest count. On a tie the first one in the map's order stays,
    // because only a greater count replaces it.
    auto most = count.begin();
    for (auto it = count.begin(); it != count.end(); ++it)
        if (it->second > most->second)
            most = it;
    return QColor::fromRgb(most->first);
}

TEST_F(DialogTest, ReadOnlyFieldsLookReadOnly)
{
    struct Field {
        const char* what;
        int id;
        bool readOnly;
    };
    const Field cases[] = {
        {"y Cells", kIdYCells, true},         {"Air depth", kIdAirDepth, true},
        {"Air mu", kIdAirMu, true},           {"Air eps", kIdAirEps, true},
        {"Air sigma", kIdAirSigma, true},     {"current step", kIdStep, true},
        {"total steps", kIdStepCount, true},  {"Computing Time", kIdComputingTime, true},
        {"x Cells", kIdXCells, false},        {"Soil sigma", kIdSoilSigma, false},
        {"Burial Depth", kIdBurialDepth, false},
    };
    Open();
    const QColor face = dlg->palette().color(QPalette::Window);
    const QColor base = dlg->palette().color(QPalette::Base);
    // If the two colours were equal, the background check below could not tell a read-only entry
    // from an editable one.
    ASSERT_NE(face, base);
    // An editable entry gives the reference, so a read-only entry with greyed text would fail.
    const QColor text = Entry(kIdXCells)->palette().color(QPalette::Active, QPalette::Text);
    for (const Field& c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit* e = Entry(c.id);
        EXPECT_EQ(e->isReadOnly(), c.readOnly);
        // Read-only, not disabled: the text stays readable and can be copied.
        EXPECT_TRUE(e->isEnabled());
        EXPECT_EQ(e->palette().color(QPalette::Active, QPalette::Text), text);
        EXPECT_EQ(BackgroundOf(e), c.readOnly ? face : base);
    }
}
} // namespace
