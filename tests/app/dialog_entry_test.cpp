// Parameter entry through the dialog's widgets: integers that cannot be
// read, layer texts read like atof, real-number entries, the display
// refresh, Enter and Esc.
#include <QClipboard>

#include "app_fixture.h"

namespace {
// Each case types 13 before and 17 after one unreadable entry and then clicks Redraw. Finding 13
// stored but 17 absent pins the order in which the exchange visits the entries and shows that
// values taken before the stop are not rolled back.
TEST_F(DialogTest, UnreadableIntegerStopsTheExchangeAtItsEntry)
{
    struct Case {
        const char* what;
        int id;      // the entry made unreadable
        int earlier; // an entry before it, typed 13: taken
        int later;   // an entry after it, typed 17: not taken
        const char* pasted; // what the entry then holds: pasted, as typing refuses it
    };
    // An earlier id of 0 means that no entry is typed before the bad one. 4294967296 is 2^32, one
    // past the largest unsigned 32-bit value, so a reader that wrapped would take it as 0 instead
    // of refusing it.
    const Case cases[] = {
        {"empty first entry", kIdCellSize, 0, kIdXCells, ""},
        {"empty x Cells", kIdXCells, kIdCellSize, kIdInclination, ""},
        {"empty Soil depth", kIdSoilDepth, kIdZCells, kIdInclination, ""},
        {"junk in z Cells", kIdZCells, kIdXCells, kIdInclination, "2l"},
        {"beyond 32 bits in Inclination", kIdInclination, kIdXCells, kIdElevation, "4294967296"},
    };
    // The dialog is looked up at each call, so the lambda stays valid although every case opens a
    // new one. An id without its own case label falls through to the inclination, so a new table
    // row may need a new label here.
    auto field = [this](int id) -> int32_t& {
        CAParam& p = dlg->m_param;
        switch (id) {
        case kIdCellSize: return p.m_cellSizeCm;
        case kIdXCells: return p.m_xCells;
        case kIdZCells: return p.m_zCells;
        case kIdElevation: return p.m_searchElevation;
        default: return p.m_inclination;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        // Read before any typing; the check after the click means something only while this
        // starting value differs from 17.
        const int32_t laterBefore = field(c.later);
        if (c.earlier)
            Type(c.earlier, QStringLiteral("13"));
        Type(c.later, QStringLiteral("17"));
        Type(c.id, QString());
        if (*c.pasted) {
            QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
            QTest::keyClick(Entry(c.id), Qt::Key_V, Qt::ControlModifier);
            // If the paste had not arrived, the entry would still be empty and raise the same
            // warning, so the case would pass without testing its text.
            ASSERT_EQ(Text(c.id), QString::fromLatin1(c.pasted));
        }
        messages = {};
        Click(kIdRedraw);
        EXPECT_EQ(messages.warned, std::vector<std::string>{"Enter an integer."});
        EXPECT_EQ(QApplication::focusWidget(), Entry(c.id));
        if (c.earlier) {
            EXPECT_EQ(field(c.earlier), 13);
        }
        EXPECT_EQ(field(c.later), laterBefore);
        // Open builds the new dialog before its assignment destroys the old one; the reset keeps
        // two from existing at once.
        dlg.reset();
        messages = {};
    }
}

TEST_F(DialogTest, LayerTextsReadLikeAtofAndShownAfterValidation)
{
    Open();
    Type(kIdSnow1Mu, QStringLiteral("2,5"));
    Type(kIdSoilSigma, QStringLiteral("  3e-4junk"));
    Click(kIdRedraw);
    EXPECT_EQ(dlg->m_param.m_layers[kSnow1].m_muR, 2.0f);
    EXPECT_EQ(Text(kIdSnow1Mu), QStringLiteral("2.000"));
    EXPECT_EQ(Text(kIdSoilSigma), QStringLiteral("3.000e-04"));
    // No field yet: Redraw's recompute says so.
    EXPECT_EQ(messages.shown, std::vector<std::string>{"No valid data available."});

    // A text that is no number becomes 0 and fails its range rule; the
    // controls keep what was typed.
    messages = {};
    Type(kIdSnow1Mu, QStringLiteral("abc"));
    Click(kIdRedraw);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "1.0 <= Snow 1 \xce\xbcr <= 5.0");
    EXPECT_EQ(Text(kIdSnow1Mu), QStringLiteral("abc"));
}

TEST_F(DialogTest, ValidationMovesValuesOntoTheRasterAndShowsThem)
{
    Open();
    Type(kIdBurialDepth, QStringLiteral("96"));
    Type(kIdXCells, QStringLiteral("221"));
    // Choose sends keys only while the index differs, so this validates only if the selector does
    // not already stand at 1.
    Choose(kIdViewPlane, 1); // a selector change validates
    EXPECT_EQ(Text(kIdBurialDepth), QStringLiteral("100"));
    EXPECT_EQ(Text(kIdYCells), QStringLiteral("221"));
    // 620 * 101 / 221 is about 283.4, hence 283.
    EXPECT_EQ(dlg->m_view.View().m_par.sideHeight, 283); // nearest(620 * 101 / 221)
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DialogTest, EnterInAnEntryQuitsAndEscCloses)
{
    struct Case {
        Qt::Key key;
        int result;
    };
    for (const Case& c : {Case{Qt::Key_Return, QDialog::Accepted}, Case{Qt::Key_Escape, QDialog::Rejected}}) {
        Open();
        QLineEdit* e = Entry(kIdInclination);
        e->setFocus();
        // The key goes to the entry, not the dialog, so this also covers the entry passing it on.
        QTest::keyClick(e, c.key);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), c.result);
        dlg.reset();
    }
}

// Enter runs the exchange before it closes anything, so an unreadable entry vetoes the quit and
// the computed field must survive.
TEST_F(DialogTest, EnterInABadEntryKeepsTheDialogAndTheComputedField)
{
    Open();
    CalculateSmallCase();
    // A fatal assertion inside CalculateSmallCase returns only from that helper, so the test
    // checks for itself that there is a field to lose.
    ASSERT_TRUE(dlg->m_data.m_valid);
    Type(kIdInclination, QString());
    QTest::keyClick(Entry(kIdInclination), Qt::Key_Return);
    EXPECT_EQ(messages.warned, std::vector<std::string>{"Enter an integer."});
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->m_data.m_valid);
    EXPECT_NE(dlg->m_data.m_grid, nullptr);
}

// The choice is stored even though there is no field to recompute from; the message does not undo
// it.
TEST_F(DialogTest, AntennaChangeWithoutFieldSaysSo)
{
    Open();
    Choose(kIdAntennas, 1);
    EXPECT_EQ(dlg->m_param.m_antennaChoice, 1);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"No valid data available."});
}

TEST_F(DialogTest, PresentationModeSwitchesTheResources)
{
    Open();
    Click(kIdPresentation);
    EXPECT_EQ(dlg->m_resources.presentation, 1);
    EXPECT_EQ(dlg->m_resources.bluePen.width, 2);
    // The second click must restore the first state in full, pen width included.
    Click(kIdPresentation);
    EXPECT_EQ(dlg->m_resources.presentation, 0);
    EXPECT_EQ(dlg->m_resources.bluePen.width, 1);
    EXPECT_TRUE(messages.shown.empty());
}
} // namespace

namespace {
// Keys arrive one at a time, and a refused key is dropped while the ones after it still count.
struct Typed {
    const char* what;
    int id;
    const char* keys;  // typed into the emptied entry
    const char* shown; // what the entry then holds
};

TEST_F(DialogTest, RealNumberEntriesTakeAFractionASignAndAnExponent)
{
    // For "2.5.1" the second full stop is dropped and the 1 joins the fraction, giving 2.51; for
    // "1e5e3" the second e is dropped, leaving 1e53.
    const Typed cases[] = {
        {"a fraction", kIdSoilMu, "2.5", "2.5"},
        {"the shown text retyped", kIdSnow0Mu, "1.000", "1.000"},
        {"an exponent", kIdSnow2Mu, "1e0", "1e0"},
        {"a signed exponent", kIdSoilEps, "3.2E+1", "3.2E+1"},
        {"a negative exponent", kIdSnow1Eps, "25e-1", "25e-1"},
        {"a plus sign", kIdSnow0Eps, "+2.5", "+2.5"},
        {"no minus before the number", kIdSnow2Eps, "-2", "2"},
        {"one full stop", kIdSoilEps, "2.5.1", "2.51"},
        {"no full stop in the exponent", kIdSnow0Eps, "1e2.5", "1e25"},
        {"one exponent", kIdSnow1Eps, "1e5e3", "1e53"},
        {"no exponent without digits", kIdSoilMu, "e5", "5"},
        {"no comma, blank or letter", kIdSnow2Mu, "1, 5x", "15"},
    };
    Open();
    // One dialog serves all rows because Type empties the entry first. Only the text is compared
    // and Redraw is not clicked, so values such as 1e53 need not fit a layer's range.
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.what);
        Type(c.id, QString::fromLatin1(c.keys));
        EXPECT_EQ(Text(c.id), QString::fromLatin1(c.shown));
    }
    // Typing in the middle of a shown value: a second full stop is refused.
    QLineEdit* e = Entry(kIdSoilEps);
    e->setText(QStringLiteral("8.000"));
    e->setFocus();
    // setText leaves the cursor at the end, so it is moved between the 8 and the full stop. The
    // typed stop is refused because one already follows, and the 5 goes in there, giving 85.000
    // and not 8.0005.
    e->setCursorPosition(1);
    QTest::keyClicks(e, QStringLiteral(".5"));
    EXPECT_EQ(Text(kIdSoilEps), QStringLiteral("85.000"));
}

TEST_F(DialogTest, TypedDecimalLayerValuesAreTakenAndShown)
{
    Open();
    Type(kIdSoilEps, QStringLiteral("2.5"));
    Type(kIdSnow0Mu, QStringLiteral("1.000"));
    Type(kIdSnow2Eps, QStringLiteral("15e-1"));
    Click(kIdRedraw);
    // Validation passes; only the recompute says there is no field yet.
    EXPECT_EQ(messages.shown, std::vector<std::string>{"No valid data available."});
    // 2.5, 1 and 1.5 are exact in binary, so the floats can be compared for equality.
    EXPECT_EQ(dlg->m_param.m_layers[kSoil].m_epsR, 2.5f);
    EXPECT_EQ(dlg->m_param.m_layers[kSnow0].m_muR, 1.0f);
    EXPECT_EQ(dlg->m_param.m_layers[kSnow2].m_epsR, 1.5f);
    EXPECT_EQ(Text(kIdSoilEps), QStringLiteral("2.500"));
    EXPECT_EQ(Text(kIdSnow0Mu), QStringLiteral("1.000"));
    // 15e-1 comes back as 1.500: the entry is rewritten from the stored value, not left as typed.
    EXPECT_EQ(Text(kIdSnow2Eps), QStringLiteral("1.500"));
}
} // namespace
