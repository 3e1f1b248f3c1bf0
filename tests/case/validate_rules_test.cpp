// The validation rules, one row per case: the entry changed from the default
// case, the one message expected (none when the case passes), and what must
// hold afterwards, including values moved onto the raster before a failure.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "case/aparam.h"
#include "case/validate.h"
#include "support/recording_messages.h"

namespace {

using Edit = std::function<void(CAParam&)>;
using Check = std::function<void(const CAParam&)>;

// A row drives one run of the test below: edit changes a default case, Validate judges it, and
// check looks at what is left. The rows are brace-initialised in this order, so a new field
// belongs at the end.
struct RuleCase {
    // Becomes part of the test's name, so it has to be unique among the rows and made of letters,
    // digits and underscores. Signs are therefore spelled out, as in Snow0Minus20.
    std::string name;
    // May change several entries at once, which is how a row sets up two failures to see which one
    // is reported.
    Edit edit;
    std::string message; // empty: the case passes
    // Called after failures as well as passes. The default does nothing, so a row without a check
    // can be run like the rest; an empty std::function would throw when called.
    Check check = [](const CAParam&) {};
};

// NaN compares false with every bound, so a test for "below the minimum or above the maximum" lets
// it through, while one for "at least the minimum and at most the maximum" refuses it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Adding half a cell to this, 2147483647 + 5, does not fit in 32 bits. A sum that wrapped would
// turn negative and could slip under an upper limit.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

// Edits need a writable layer and checks get a const case, hence the two overloads. The index goes
// straight into m_layers, so it has to be one of the layer constants.
CLayer& Layer(CAParam& p, int n) { return p.m_layers[n]; }
const CLayer& Layer(const CAParam& p, int n) { return p.m_layers[n]; }

// The numbers below build on the default case: 201 x 201 x 101 cells of 10 cm, soil 200 cm, snow
// 110, 10 and 160 cm. A depth goes onto the raster as (depth + half a cell) / cell size in
// integers, times the cell size. Heights carry another half cell, so the snow surface stands at
// 200 + 280 + 5 = 485 cm.
std::vector<RuleCase> RuleCases()
{
    // Rows do not depend on each other, as each one edits its own default case. Where a row breaks
    // two rules, the expected message is that of the rule met first, so reordering the rules in
    // Validate fails here even if each rule still works alone.
    return {
        // Rule 1: cell size.
        {"CellSize21", [](CAParam& p) { p.m_cellSizeCm = 21; p.m_cellSize = 0.5f; },
         "2 <= Yee Cell Size <= 20",
         [](const CAParam& p) { EXPECT_EQ(p.m_cellSize, 0.5f); }},
        {"CellSize1", [](CAParam& p) { p.m_cellSizeCm = 1; }, "2 <= Yee Cell Size <= 20"},
        {"CellSizeNegative", [](CAParam& p) { p.m_cellSizeCm = -10; }, "2 <= Yee Cell Size <= 20"},
        // c = 2 passes rule 1, but the default layers stand far too high.
        {"CellSize2", [](CAParam& p) { p.m_cellSizeCm = 2; },
         "The maximum surface height is 161 cm.",
         [](const CAParam& p) {
             // Spelled as the single-precision product because EXPECT_EQ allows no difference, not
             // even in the last bit.
             EXPECT_EQ(p.m_cellSize, 2.0f * 0.01f);
             // 101 z cells of 2 cm. Eight tenths of it, 202 * 8 / 10, is cut to the 161 of the
             // message.
             EXPECT_EQ(p.m_modelHeight, 202);
             // Layer depths are centimetres and do not shrink with the cell: 200 + 110 + 10 + 160
             // = 480, plus half a cell of 1.
             EXPECT_EQ(p.m_surfaceHeight, 481);
         }},
        {"CellSize20", [](CAParam& p) { p.m_cellSizeCm = 20; }, "",
         [](const CAParam& p) {
             EXPECT_EQ(Layer(p, kSnow0).m_depth, 120); // (110 + 10) / 20 = 6 cells
             // 120 + 20 + 160. The 10 cm of Snow 1 are exactly half a cell and round up to a whole
             // one: (10 + 10) / 20 = 1.
             EXPECT_EQ(p.m_snowDepth, 300);
             // Soil 200, snow 300 and half a cell of 10.
             EXPECT_EQ(p.m_surfaceHeight, 510);
             // The snow ends at cell 10 + 6 + 1 + 8 = 25, and a burial depth of 100 cm is 5 cells
             // below that.
             EXPECT_EQ(p.m_dipoleZ, 20);
         }},

        // Rules 2, 3: x cells.
        {"X403", [](CAParam& p) { p.m_xCells = 403; }, "21 <= x Cells <= 401"},
        {"X19", [](CAParam& p) { p.m_xCells = 19; }, "21 <= x Cells <= 401"},
        {"X200", [](CAParam& p) { p.m_xCells = 200; }, "The number of x Cells must be odd."},
        {"X401", [](CAParam& p) { p.m_xCells = 401; }, "",
         [](const CAParam& p) {
             // y follows x, so the default of 201 must not survive a change of x.
             EXPECT_EQ(p.m_yCells, 401);
             // 401 / 2 in integers is the middle cell, with 200 cells on either side. An even
             // count has no such cell.
             EXPECT_EQ(p.m_dipoleX, 200);
             EXPECT_EQ(p.m_dipoleY, 200);
         }},
        {"YTypedIsOverwritten", [](CAParam& p) { p.m_yCells = 5; }, "",
         [](const CAParam& p) { EXPECT_EQ(p.m_yCells, 201); }},

        // Rules 4 to 6: z cells.
        {"Z19", [](CAParam& p) { p.m_zCells = 19; }, "21 <= z Cells <= 201"},
        {"Z203", [](CAParam& p) { p.m_zCells = 203; }, "21 <= z Cells <= 201"},
        {"Z100", [](CAParam& p) { p.m_zCells = 100; }, "The number of z Cells must be odd."},
        {"X101Z53",
         [](CAParam& p) { p.m_xCells = 101; p.m_zCells = 53; p.m_burialDepth = 105; },
         "The maximum number of Z cells is 51.",
         [](const CAParam& p) {
             // The z limit depends on x: 101 x cells allow 51, while the default 201 pass with
             // 101. The row lowers x because 53 lies well inside the fixed range of 21 to 201.
             EXPECT_EQ(p.m_yCells, 101);       // rule 3 passed
             // A move would give (105 + 5) / 10 = 11 cells, so 110 here would mean that it ran
             // before the z rule.
             EXPECT_EQ(p.m_burialDepth, 105);  // not yet moved
         }},

        // Rule 7: soil depth, checked before the stacking rounds it.
        {"Soil90", [](CAParam& p) { Layer(p, kSoil).m_depth = 90; p.m_burialDepth = 285; },
         "The soil layer depth must be >= 91.",
         [](const CAParam& p) {
             EXPECT_EQ(p.m_modelHeight, 1010);
             // (285 + 5) / 10 = 29 cells. The entry is off the raster on purpose; one already on
             // it would not show whether the move took place.
             EXPECT_EQ(p.m_burialDepth, 290); // moved by rule 6, stays moved
             EXPECT_EQ(Layer(p, kSoil).m_depth, 90);
         }},
        {"Soil91", [](CAParam& p) { Layer(p, kSoil).m_depth = 91; }, "",
         [](const CAParam& p) {
             // The typed 91 meets the bound, and (91 + 5) / 10 = 9 cells then make it 90. A test
             // after the rounding would refuse this entry.
             EXPECT_EQ(Layer(p, kSoil).m_depth, 90);
             EXPECT_EQ(Layer(p, kSoil).m_cells, 9);
         }},

        // Rule 8: surface height at most 8/10 of the model.
        {"Surface815", [](CAParam& p) { Layer(p, kSnow2).m_depth = 490; },
         "The maximum surface height is 808 cm.",
         [](const CAParam& p) {
             // 200 + 110 + 10 + 490 + 5, against a limit of 1010 * 8 / 10 = 808.
             EXPECT_EQ(p.m_surfaceHeight, 815);
             EXPECT_EQ(Layer(p, kSnow2).m_topHeight, 815);
             // The default case holds a placeholder of 510 here, so the 0 comes from Validate
             // itself.
             EXPECT_EQ(Layer(p, kAir).m_depth, 0); // cleared, not yet derived
         }},
        {"Surface805", [](CAParam& p) { Layer(p, kSnow2).m_depth = 480; }, "",
         [](const CAParam& p) {
             // The highest surface that 10 cm cells can reach below the limit: these heights end
             // in 5, and the next one is the 815 of the row above.
             EXPECT_EQ(p.m_surfaceHeight, 805);
             // What is left of 101 cells above 20 + 11 + 1 + 48 = 80.
             EXPECT_EQ(Layer(p, kAir).m_cells, 21);
             EXPECT_EQ(Layer(p, kAir).m_depth, 210);
         }},

        // A negative layer depth is refused as it stands, before the
        // stacking would move a small one to 0 cells.
        {"Snow0Minus20", [](CAParam& p) { Layer(p, kSnow0).m_depth = -20; },
         "The Snow 0 depth must be >= 0 cm",
         [](const CAParam& p) {
             // Stacking would have given (-20 + 5) / 10 = -1 cell, as integer division cuts
             // towards zero, and so a depth of -10. For the -3 of the next row it would have given
             // (-3 + 5) / 10 = 0.
             EXPECT_EQ(Layer(p, kSnow0).m_depth, -20);
             EXPECT_EQ(Layer(p, kSnow0).m_cells, 0); // not stacked
         }},
        {"Snow0Minus3", [](CAParam& p) { Layer(p, kSnow0).m_depth = -3; },
         "The Snow 0 depth must be >= 0 cm",
         [](const CAParam& p) { EXPECT_EQ(Layer(p, kSnow0).m_depth, -3); }},
        {"Snow2Minus1AfterAnOffRasterSnow0",
         [](CAParam& p) { Layer(p, kSnow0).m_depth = 114; Layer(p, kSnow2).m_depth = -1; },
         "The Snow 2 depth must be >= 0 cm",
         [](const CAParam& p) { EXPECT_EQ(Layer(p, kSnow0).m_depth, 114); }},
        {"SoilNegativeFailsTheSoilRule", [](CAParam& p) { Layer(p, kSoil).m_depth = -5; },
         "The soil layer depth must be >= 91."},
        {"Snow1Zero", [](CAParam& p) { Layer(p, kSnow1).m_depth = 0; }, "",
         [](const CAParam& p) { EXPECT_EQ(p.m_snowDepth, 270); }},

        // μr and εr, compared in single precision at their bounds.
        {"Snow1Mu05", [](CAParam& p) { Layer(p, kSnow1).m_muR = 0.5f; },
         "1.0 <= Snow 1 μr <= 5.0"},
        {"SoilEps12", [](CAParam& p) { Layer(p, kSoil).m_epsR = 12.0f; },
         "1.0 <= Soil εr <= 10.0"},
        {"MaterialBoundsPass",
         [](CAParam& p) {
             // The bounds belong to the ranges: the upper ones are tried in Snow 2, the lower ones
             // in the soil. The nextafter rows below stand a single float step outside.
             Layer(p, kSnow2).m_muR = 5.0f; Layer(p, kSnow2).m_epsR = 10.0f;
             Layer(p, kSoil).m_muR = 1.0f; Layer(p, kSoil).m_epsR = 1.0f;
         },
         ""},
        {"MuJustAbove5", [](CAParam& p) { Layer(p, kSnow2).m_muR = std::nextafter(5.0f, 6.0f); },
         "1.0 <= Snow 2 μr <= 5.0"},
        {"EpsJustBelow1", [](CAParam& p) { Layer(p, kSnow0).m_epsR = std::nextafter(1.0f, 0.0f); },
         "1.0 <= Snow 0 εr <= 10.0"},
        {"AirMuFromFile", [](CAParam& p) { Layer(p, kAir).m_muR = 7.0f; },
         "1.0 <= Air μr <= 5.0"},

        // Values read from a file may be NaN or infinite: refused, not passed.
        {"SoilMuNaN", [](CAParam& p) { Layer(p, kSoil).m_muR = kNaN; }, "1.0 <= Soil μr <= 5.0"},
        {"Snow0EpsNaN", [](CAParam& p) { Layer(p, kSnow0).m_epsR = kNaN; },
         "1.0 <= Snow 0 εr <= 10.0"},
        {"Snow2SigmaNaN", [](CAParam& p) { Layer(p, kSnow2).m_sigma = kNaN; },
         "1.0e-10 <= Snow 2 σ <= 1.0e-3"},
        {"AirSigmaNaN", [](CAParam& p) { Layer(p, kAir).m_sigma = kNaN; },
         "0.0e+00 <= Air σ <= 1.0e-3"},
        {"Snow1MuInfinite", [](CAParam& p) { Layer(p, kSnow1).m_muR = kInf; },
         "1.0 <= Snow 1 μr <= 5.0"},
        {"SoilSigmaMinusInfinite", [](CAParam& p) { Layer(p, kSoil).m_sigma = -kInf; },
         "1.0e-10 <= Soil σ <= 1.0e-3"},

        // σ: the lower bound is 1.0e-10 below the air and 0 for the air.
        {"SoilSigma0", [](CAParam& p) { Layer(p, kSoil).m_sigma = 0.0f; },
         "1.0e-10 <= Soil σ <= 1.0e-3",
         [](const CAParam& p) {
             // μ and ε of the failing layer were derived before σ was tested.
             EXPECT_EQ(Layer(p, kSoil).m_mu, 1.0f * 1.2566371e-6f);
             // 8 is the soil's default εr. The constant has to be a float here too, or the
             // comparison would be made with a double product.
             EXPECT_EQ(Layer(p, kSoil).m_eps, 8.0f * 8.854188e-12f);
         }},
        {"AirSigma0", [](CAParam& p) { Layer(p, kAir).m_sigma = 0.0f; }, ""},
        {"AirSigmaNegative", [](CAParam& p) { Layer(p, kAir).m_sigma = -1.0e-20f; },
         "0.0e+00 <= Air σ <= 1.0e-3"},
        {"Snow2SigmaAtLowerBound", [](CAParam& p) { Layer(p, kSnow2).m_sigma = 1.0e-10f; }, ""},
        // The bounds are compared in single precision: a typed 1.0e-3 (the
        // float just above the double 1.0e-3) passes the bound the message
        // shows, the next float above it does not.
        {"SoilSigmaSingleOneThousandth", [](CAParam& p) { Layer(p, kSoil).m_sigma = 1.0e-3f; }, ""},
        {"AirSigmaSingleOneThousandth", [](CAParam& p) { Layer(p, kAir).m_sigma = 1.0e-3f; }, ""},
        {"SoilSigmaJustAboveBound",
         [](CAParam& p) { Layer(p, kSoil).m_sigma = std::nextafter(1.0e-3f, 1.0f); },
         "1.0e-10 <= Soil σ <= 1.0e-3"},
        {"SoilSigmaJustBelowBound", [](CAParam& p) { Layer(p, kSoil).m_sigma = 9.999e-4f; }, ""},
        {"Snow0SigmaJustBelowLowerBound",
         [](CAParam& p) { Layer(p, kSnow0).m_sigma = std::nextafter(1.0e-10f, 0.0f); },
         "1.0e-10 <= Snow 0 σ <= 1.0e-3"},

        // The loop visits the layers in index order, each μr before its εr.
        {"LoopOrderAcrossLayers",
         [](CAParam& p) {
             // Snow 1 fails on μr and Snow 0 on εr. A loop that tested every μr first would report
             // Snow 1; going layer by layer reaches Snow 0 first.
             Layer(p, kSnow1).m_muR = 0.5f;
             Layer(p, kSnow0).m_epsR = 12.0f;
             // A marker that differs from the 280 validation would write. It survives because the
             // failing material rule ends the run before the snow depth is set.
             p.m_snowDepth = 12345;
         },
         "1.0 <= Snow 0 εr <= 10.0",
         [](const CAParam& p) { EXPECT_EQ(p.m_snowDepth, 12345); }},
        {"LoopOrderWithinLayer",
         [](CAParam& p) { Layer(p, kSnow1).m_epsR = 12.0f; Layer(p, kSnow1).m_muR = 0.5f; },
         "1.0 <= Snow 1 μr <= 5.0"},

        // Rule 11 and the lower bound, checked before the move onto the
        // raster: the dipole lies in the snow.
        {"Burial285", [](CAParam& p) { p.m_burialDepth = 285; },
         "The burial depth must not exceed 280 cm",
         [](const CAParam& p) {
             // (285 + 5) / 10 = 29 cells, one more than the 28 cells of snow. The moved value
             // stays in the case although the rule fails.
             EXPECT_EQ(p.m_burialDepth, 290);
             // 110 + 10 + 160, the same number that the message gives as the limit. The soil does
             // not count.
             EXPECT_EQ(p.m_snowDepth, 280);
         }},
        {"Burial280", [](CAParam& p) { p.m_burialDepth = 280; }, "",
         [](const CAParam& p) { EXPECT_EQ(p.m_dipoleZ, 20); }},
        {"BurialMinus20", [](CAParam& p) { p.m_burialDepth = -20; },
         "The burial depth must be >= 0 cm",
         [](const CAParam& p) {
             // A move would have left (-20 + 5) / 10 = -1 cell, that is -10.
             EXPECT_EQ(p.m_burialDepth, -20);
             EXPECT_EQ(p.m_modelHeight, 1010); // rule 6 passed
         }},
        {"BurialMinus3BeforeTheSoilRule",
         [](CAParam& p) { p.m_burialDepth = -3; Layer(p, kSoil).m_depth = 10; },
         "The burial depth must be >= 0 cm",
         [](const CAParam& p) { EXPECT_EQ(p.m_burialDepth, -3); }},
        {"Burial0", [](CAParam& p) { p.m_burialDepth = 0; }, "",
         [](const CAParam& p) { EXPECT_EQ(p.m_dipoleZ, 48); }}, // in the top snow cell

        // Rule 12: inclination.
        {"Inclination91", [](CAParam& p) { p.m_inclination = 91; }, "0° <= Dipole Inclination <= 90°"},
        {"InclinationMinus1", [](CAParam& p) { p.m_inclination = -1; },
         "0° <= Dipole Inclination <= 90°"},
        {"Inclination90", [](CAParam& p) { p.m_inclination = 90; }, "",
         [](const CAParam& p) {
             // The angle is worked out in float and only then widened, so a comparison with a
             // double-precision half pi would fail.
             EXPECT_EQ(p.m_inclinationRad, static_cast<double>(90.0f * 3.1415927f / 180.0f));
         }},

        // Rule 13: the search plane lies inside the air.
        {"Elevation525", [](CAParam& p) { p.m_searchElevation = 525; },
         "0 <= Search Plane Elevation <= 525",
         [](const CAParam& p) {
             // 1010 - 485 leaves 525 cm of air. The entry equals that number but moves to (525 +
             // 5) / 10 = 53 cells, and 485 + 530 = 1015 lies above the model.
             EXPECT_EQ(p.m_searchElevation, 530);
             // Snow top at cell 48, less 100 / 10 cells of burial depth.
             EXPECT_EQ(p.m_dipoleZ, 38); // rule 12 passed
         }},
        {"Elevation520", [](CAParam& p) { p.m_searchElevation = 520; }, "",
         [](const CAParam& p) { EXPECT_EQ(p.m_searchPlaneZ, 100); }},
        {"Elevation524", [](CAParam& p) { p.m_searchElevation = 524; }, "",
         [](const CAParam& p) {
             // (524 + 5) / 10 = 52 cells: one centimetre less than the failing entry rounds down
             // instead of up.
             EXPECT_EQ(p.m_searchElevation, 520);
             // 485 + 520. Dividing by 10 then cuts 1005 to plane 100, still below the 101 z cells.
             EXPECT_EQ(p.m_searchPlaneHeight, 1005);
             EXPECT_EQ(p.m_searchPlaneZ, 100);
         }},
        {"ElevationMinus20", [](CAParam& p) { p.m_searchElevation = -20; },
         "The search plane elevation must be >= 0 cm",
         [](const CAParam& p) { EXPECT_EQ(p.m_searchElevation, -20); }},
        {"ElevationMinus4", [](CAParam& p) { p.m_searchElevation = -4; p.m_burialDepth = 104; },
         "The search plane elevation must be >= 0 cm",
         [](const CAParam& p) {
             // A move would give (-4 + 5) / 10 = 0, which passes, so the sign has to be tested on
             // the entry as typed.
             EXPECT_EQ(p.m_searchElevation, -4);
             // 104 would move to 100. Its survival shows that both signs are tested before either
             // value is moved.
             EXPECT_EQ(p.m_burialDepth, 104); // nothing moved yet
         }},
        {"BurialBeforeElevation", [](CAParam& p) { p.m_searchElevation = -4; p.m_burialDepth = -4; },
         "The burial depth must be >= 0 cm"},
        {"Elevation0", [](CAParam& p) { p.m_searchElevation = 0; }, "",
         [](const CAParam& p) { EXPECT_EQ(p.m_searchPlaneZ, 48); }},
        {"LayerDepthsStayMoved",
         [](CAParam& p) { Layer(p, kSnow0).m_depth = 114; p.m_inclination = 91; },
         "0° <= Dipole Inclination <= 90°",
         [](const CAParam& p) { EXPECT_EQ(Layer(p, kSnow0).m_depth, 110); }},

        // The display choices index tables.
        {"ViewPlane3", [](CAParam& p) { p.m_viewPlane = 3; }, "0 <= View Plane <= 2"},
        {"ViewPlaneMinus1", [](CAParam& p) { p.m_viewPlane = -1; }, "0 <= View Plane <= 2"},
        {"ViewPlane2", [](CAParam& p) { p.m_viewPlane = 2; }, ""},
        {"Profile2", [](CAParam& p) { p.m_profileMode = 2; }, "0 <= H Field Profile <= 1"},
        {"ProfileMinus1", [](CAParam& p) { p.m_profileMode = -1; }, "0 <= H Field Profile <= 1"},
        {"Profile1", [](CAParam& p) { p.m_profileMode = 1; }, ""},
        {"Antenna2", [](CAParam& p) { p.m_antennaChoice = 2; }, "0 <= # of Rx Antennas <= 1"},
        {"AntennaMinus1", [](CAParam& p) { p.m_antennaChoice = -1; },
         "0 <= # of Rx Antennas <= 1"},
        {"Antenna1", [](CAParam& p) { p.m_antennaChoice = 1; }, ""},
        // The field-accuracy choice, after the display choices.
        {"FieldAccuracy2", [](CAParam& p) { p.m_fieldAccuracy = 2; }, "0 <= Field Accuracy <= 1"},
        {"FieldAccuracyMinus1", [](CAParam& p) { p.m_fieldAccuracy = -1; }, "0 <= Field Accuracy <= 1"},
        {"FieldAccuracy1", [](CAParam& p) { p.m_fieldAccuracy = 1; }, ""},
        {"FieldAccuracyAfterAntennas", [](CAParam& p) { p.m_fieldAccuracy = 7; p.m_antennaChoice = 2; },
         "0 <= # of Rx Antennas <= 1"},
        {"FieldAccuracyBeforeSigmaM", [](CAParam& p) { p.m_fieldAccuracy = 7; Layer(p, kSoil).m_sigmaM = kNaN; },
         "0 <= Field Accuracy <= 1"},
        // The magnetic conductivity, last: no rule of the dialog covers it.
        {"SoilSigmaMNaN", [](CAParam& p) { Layer(p, kSoil).m_sigmaM = kNaN; },
         "0 <= Soil σm <= 1.0e30 (magnetic conductivity in Ω/m)"},
        {"AirSigmaMInfinite", [](CAParam& p) { Layer(p, kAir).m_sigmaM = kInf; },
         "0 <= Air σm <= 1.0e30 (magnetic conductivity in Ω/m)"},
        {"Snow1SigmaMMinusInfinite", [](CAParam& p) { Layer(p, kSnow1).m_sigmaM = -kInf; },
         "0 <= Snow 1 σm <= 1.0e30 (magnetic conductivity in Ω/m)"},
        {"Snow2SigmaMNegative", [](CAParam& p) { Layer(p, kSnow2).m_sigmaM = -1.0e-20f; },
         "0 <= Snow 2 σm <= 1.0e30 (magnetic conductivity in Ω/m)"},
        {"Snow0SigmaMJustAboveBound",
         [](CAParam& p) { Layer(p, kSnow0).m_sigmaM = std::nextafter(1.0e30f, kInf); },
         "0 <= Snow 0 σm <= 1.0e30 (magnetic conductivity in Ω/m)"},
        {"SigmaMAtBounds",
         [](CAParam& p) { Layer(p, kSoil).m_sigmaM = 0.0f; Layer(p, kAir).m_sigmaM = 1.0e30f; },
         ""},
        {"SigmaMAfterTheOtherRules",
         [](CAParam& p) { Layer(p, kSoil).m_sigmaM = kNaN; p.m_antennaChoice = 2; },
         "0 <= # of Rx Antennas <= 1"},

        {"SearchPlaneBeforeDisplayChoices",
         [](CAParam& p) { p.m_searchElevation = 600; p.m_viewPlane = 5; },
         "0 <= Search Plane Elevation <= 525"},

        // Absurd lengths from a file fail a rule; nothing wraps around.
        {"SoilIntMax", [](CAParam& p) { Layer(p, kSoil).m_depth = kIntMax; },
         "The maximum surface height is 808 cm."},
        {"Snow0IntMin", [](CAParam& p) { Layer(p, kSnow0).m_depth = kIntMin; },
         "The Snow 0 depth must be >= 0 cm"},
        {"BurialIntMax", [](CAParam& p) { p.m_burialDepth = kIntMax; },
         "The burial depth must not exceed 280 cm",
         [](const CAParam& p) { EXPECT_EQ(p.m_burialDepth % 10, 0); }},
        {"BurialIntMin", [](CAParam& p) { p.m_burialDepth = kIntMin; },
         "The burial depth must be >= 0 cm"},
        {"ElevationIntMax", [](CAParam& p) { p.m_searchElevation = kIntMax; },
         "0 <= Search Plane Elevation <= 525"},
    };
}

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// RuleCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const RuleCase& row, std::ostream* os) { *os << row.name; }

// Holds no state: the case and the recorder are locals of the test, so nothing carries over from
// one row to the next.
class ValidateRule : public ::testing::TestWithParam<RuleCase> {};

// A failing row has to show exactly one message, so Validate must stop at the first broken rule; a
// second message fails the row even if the first is right.
TEST_P(ValidateRule, ShowsTheFirstFailingRuleOnly)
{
    const RuleCase& row = GetParam();
    CAParam param;
    row.edit(param);
    RecordingMessages messages;
    const bool ok = Validate(param, messages);
    if (row.message.empty()) {
        EXPECT_TRUE(ok);
        // The streamed front() is evaluated only when the expectation fails, so an empty list is
        // not read.
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    } else {
        EXPECT_FALSE(ok);
        // ASSERT leaves the test at once. Otherwise front() could be read from an empty list; the
        // row's check is skipped as well.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown.front(), row.message);
    }
    EXPECT_TRUE(messages.asked.empty());
    // Runs for both outcomes, since the values left after a failure are part of what the rows pin
    // down.
    row.check(param);
}

// The table is expanded when the tests are registered, so adding a row to RuleCases() is enough to
// add a test.
INSTANTIATE_TEST_SUITE_P(Rules, ValidateRule, ::testing::ValuesIn(RuleCases()),
                         [](const ::testing::TestParamInfo<RuleCase>& info) {
                             // Names replace GoogleTest's running numbers. A single row can then
                             // be picked with --gtest_filter, and inserting a row does not rename
                             // the others.
                             return info.param.name;
                         });

} // namespace
