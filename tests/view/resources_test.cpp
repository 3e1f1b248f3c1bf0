// The drawing resources in the normal and the presentation mode.
#include <gtest/gtest.h>

#include "view/resources.h"

namespace {

// Follows the drawing objects through their life: empty descriptions before creation, creation in
// the mode held by presentation, a rebuild by SetPresentation, and deletion. CreateResources
// refuses to run over existing objects, so a change of mode takes effect only once the old ones
// are deleted. Pens stay at their addresses throughout, because other objects keep pointers to
// them.
TEST(Resources, NormalModeHasTheTablesFontsPensAndBrushes)
{
    CResources res;
    EXPECT_FALSE(res.created);
    EXPECT_EQ(res.bluePen, PenDesc{}); // nothing exists before creation
    res.InitialiseForDialog();
    EXPECT_TRUE(res.created);
    EXPECT_EQ(res.presentation, 0);

    EXPECT_EQ(res.axisFont, (FontDesc{"Arial", 100, kFontWeightBold}));
    EXPECT_EQ(res.labelFont, (FontDesc{"Arial", 80, kFontWeightNormal}));
    EXPECT_EQ(res.blockFont, (FontDesc{"Courier New", 80, kFontWeightNormal}));
    EXPECT_EQ(res.titleFont, (FontDesc{"Arial", 120, kFontWeightBold}));
    EXPECT_EQ(res.blackPen, (PenDesc{PenStyle::kSolid, 1, Rgb{0, 0, 0}}));
    EXPECT_EQ(res.gridPen, (PenDesc{PenStyle::kDotted, 1, Rgb{200, 200, 200}}));
    EXPECT_EQ(res.greenPen, (PenDesc{PenStyle::kSolid, 1, Rgb{0, 255, 0}}));
    EXPECT_EQ(res.redPen, (PenDesc{PenStyle::kSolid, 1, Rgb{255, 0, 0}}));
    EXPECT_EQ(res.magentaPen, (PenDesc{PenStyle::kSolid, 1, Rgb{255, 0, 255}}));
    EXPECT_EQ(res.bluePen, (PenDesc{PenStyle::kSolid, 1, Rgb{0, 170, 255}}));
    EXPECT_EQ(res.sourcePen, (PenDesc{PenStyle::kSolid, 9, Rgb{255, 0, 0}}));
    EXPECT_EQ(res.blackBrush, (BrushDesc{true, Rgb{0, 0, 0}}));
    EXPECT_EQ(res.whiteBrush, (BrushDesc{true, Rgb{255, 255, 255}}));
}

TEST(Resources, PresentationModeWidensThePensAndBoldsTheLabels)
{
    CResources res;
    res.InitialiseForDialog();
    const unsigned before = res.generation;
    const PenDesc* blue = &res.bluePen;
    res.SetPresentation(1);
    // The generation must grow with a change of mode, since the unchanged pen addresses cannot
    // reveal it; the size of the step is left open.
    EXPECT_GT(res.generation, before);
    EXPECT_EQ(&res.bluePen, blue); // curves and records keep pointing at it
    for (const PenDesc* p : {&res.blackPen, &res.gridPen, &res.greenPen, &res.redPen,
                             &res.magentaPen, &res.bluePen})
        EXPECT_EQ(p->width, 2);
    // The source pen keeps its width of 9 in both modes, which is why it is missing from the loop
    // above.
    EXPECT_EQ(res.sourcePen.width, 9);
    EXPECT_EQ(res.gridPen.style, PenStyle::kDotted);
    EXPECT_EQ(res.bluePen.colour, (Rgb{0, 170, 255}));
    EXPECT_EQ(res.labelFont, (FontDesc{"Arial", 80, kFontWeightBold}));
    EXPECT_EQ(res.blockFont, (FontDesc{"Courier New", 80, kFontWeightNormal}));

    // A separately created set serves as the reference, so that leftovers of the presentation mode
    // in res cannot hide.
    CResources normal;
    normal.InitialiseForDialog();
    res.SetPresentation(0); // toggled twice: the normal objects again
    EXPECT_EQ(res.labelFont, normal.labelFont);
    EXPECT_EQ(res.gridPen, normal.gridPen);
    EXPECT_EQ(res.sourcePen, normal.sourcePen);
    EXPECT_TRUE(res.created);
}

TEST(Resources, CreatingOverExistingObjectsIsRefused)
{
    CResources res;
    ASSERT_TRUE(res.CreateResources());
    // Written directly, past SetPresentation, so nothing is rebuilt yet: the refused call leaves
    // the width at 1, and the new mode shows as width 2 after deletion and creation.
    res.presentation = 1;
    EXPECT_FALSE(res.CreateResources());
    EXPECT_EQ(res.bluePen.width, 1);
    res.DeleteResources();
    EXPECT_EQ(res.titleFont, FontDesc{});
    EXPECT_TRUE(res.CreateResources());
    EXPECT_EQ(res.bluePen.width, 2);
}

} // namespace
