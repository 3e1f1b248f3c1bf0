// The receiver model on the hand-built view: which cell a map point lies
// in, the dipole's neighbourhood, the field direction and strength.
#include <cmath>

#include "search/hand_view.h"

using search_test::HandView;

namespace {

struct CellCase {
    const char* what;
    int plane;
    double x, y;
    TraceStatus status;
    CellTriple cell; // expected triple, from the seed (77, 88, 99)
};

const CellCase kCellCases[] = {
    // Map edges (x-y map 0..100 x 0..100, 10 pixels a cell).
    {"left edge is inside", 0, 0, 55, TraceStatus::kInside, {0, 4, 99}},
    {"left of the first column, rounding in", 0, -0.4, 55, TraceStatus::kInside, {0, 4, 99}},
    {"rounding out on the left", 0, -0.6, 55, TraceStatus::kOutside, {77, 88, 99}},
    {"right edge is outside", 0, 100, 55, TraceStatus::kOutside, {77, 88, 99}},
    {"rounding onto the right edge", 0, 99.5, 55, TraceStatus::kOutside, {77, 88, 99}},
    {"last column", 0, 99.4, 55, TraceStatus::kInside, {9, 4, 99}},
    {"top edge is inside, last row", 0, 15, 0, TraceStatus::kInside, {1, 9, 99}},
    {"above the top, rounding in", 0, 15, -0.4, TraceStatus::kInside, {1, 9, 99}},
    {"bottom edge is outside", 0, 15, 100, TraceStatus::kOutside, {77, 88, 99}},
    {"just above the bottom, first row", 0, 15, 99.4, TraceStatus::kInside, {1, 0, 99}},
    // Dipole (5, 5, 3): x-y one cell around its column, whatever k.
    {"x-y dipole cell", 0, 55, 45, TraceStatus::kAtDipole, {5, 5, 99}},
    {"x-y diagonal neighbour", 0, 45, 35, TraceStatus::kAtDipole, {4, 6, 99}},
    {"x-y diagonal neighbour, other side", 0, 65, 55, TraceStatus::kAtDipole, {6, 4, 99}},
    {"x-y two cells left", 0, 35, 45, TraceStatus::kInside, {3, 5, 99}},
    {"x-y two cells up", 0, 55, 25, TraceStatus::kInside, {5, 7, 99}},
    // x-z and y-z: two cells on each side (side maps 40..100, 6 rows).
    {"x-z dipole cell", 1, 55, 65, TraceStatus::kAtDipole, {5, 88, 3}},
    {"x-z two cells off both ways", 1, 35, 85, TraceStatus::kAtDipole, {3, 88, 1}},
    {"x-z three cells left", 1, 25, 65, TraceStatus::kInside, {2, 88, 3}},
    {"x-z three cells down", 1, 55, 95, TraceStatus::kInside, {5, 88, 0}},
    {"x-z above the side map", 1, 55, 39, TraceStatus::kOutside, {77, 88, 99}},
    {"y-z two cells right and up", 2, 75, 45, TraceStatus::kAtDipole, {77, 7, 5}},
    {"y-z three cells right", 2, 85, 65, TraceStatus::kInside, {77, 8, 3}},
};

class MapToCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(MapToCellTest, StatusAndCell)
{
    const CellCase& c = GetParam();
    HandView v;
    v.Select(c.plane);
    CSearch s = v.Search();
    CellTriple cell{77, 88, 99};
    EXPECT_EQ(s.MapToCell(c.plane, cell, c.x, c.y), c.status) << c.what;
    EXPECT_EQ(cell, c.cell) << c.what;
}

INSTANTIATE_TEST_SUITE_P(EdgesAndDipole, MapToCellTest, ::testing::ValuesIn(kCellCases));

TEST(CellToMap, LowerLeftCornerOfTheCellSquare)
{
    HandView v;
    v.par.mapWidth = 620; // products in integers, quotient in doubles
    v.par.sideHeight = 66;
    CSearch s = v.Search();
    PointF p = s.CellToMap(0, 3, 2, 0);
    EXPECT_DOUBLE_EQ(p.x, 186.0);
    EXPECT_DOUBLE_EQ(p.y, 80.0);
    p = s.CellToMap(1, 3, 0, 5);
    EXPECT_DOUBLE_EQ(p.x, 186.0);
    EXPECT_DOUBLE_EQ(p.y, 100 - 330.0 / 6);
    p = s.CellToMap(2, 0, 7, 1);
    EXPECT_DOUBLE_EQ(p.x, 434.0);
    EXPECT_DOUBLE_EQ(p.y, 89.0);
}

// Field values at two neighbouring nodes along each axis of cell (2, 3, 1)
// and the direction they give at a point within the cell.
struct AngleCase {
    const char* what;
    int plane;
    float h0u, h1u, h0v, h1v; // horizontal component at the cell and its neighbour, then vertical
    double dx, dy;            // the point: pixels right of and above the cell's corner
    double angle;
};

const double kPi = std::acos(-1.0);

const AngleCase kAngleCases[] = {
    {"x-y at the corner: the cell's own values", 0, 1, 5, 1, 7, 0, 0, kPi / 4},
    {"x-y halfway along both axes", 0, 1, 3, 2, 2, 5, 5, kPi / 4},
    {"x-y interpolation is along each axis only", 0, -1, 1, 0, 4, 5, 2.5, kPi / 2},
    {"x-y pointing down the map", 0, 0, 0, -2, -2, 3, 3, -kPi / 2},
    {"x-z from hx and hz", 1, -2, -2, 0, 4, 5, 5, 3 * kPi / 4},
    {"y-z from hy and hz", 2, 3, 1, -1, -3, 5, 5, -kPi / 4},
    {"opposite to the horizontal axis is +pi", 2, -1, -1, 0, 0, 5, 5, kPi},
};

class FieldAngleTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(FieldAngleTest, InterpolatedDirection)
{
    const AngleCase& c = GetParam();
    HandView v;
    v.Select(c.plane);
    const int i = 2, j = 3, k = 1;
    FieldCell& cell = v.data.Cell(i, j, k);
    switch (c.plane) {
    case 0:
        cell.hx = c.h0u, v.data.Cell(i + 1, j, k).hx = c.h1u;
        cell.hy = c.h0v, v.data.Cell(i, j + 1, k).hy = c.h1v;
        break;
    case 1:
        cell.hx = c.h0u, v.data.Cell(i + 1, j, k).hx = c.h1u;
        cell.hz = c.h0v, v.data.Cell(i, j, k + 1).hz = c.h1v;
        break;
    default:
        cell.hy = c.h0u, v.data.Cell(i, j + 1, k).hy = c.h1u;
        cell.hz = c.h0v, v.data.Cell(i, j, k + 1).hz = c.h1v;
        break;
    }
    CSearch s = v.Search();
    const PointF corner = s.CellToMap(c.plane, i, j, k);
    const double x = corner.x + c.dx, y = corner.y - c.dy;
    CellTriple t{i, j, k};
    ASSERT_NE(s.MapToCell(c.plane, t, x, y), TraceStatus::kOutside);
    EXPECT_EQ(t, (CellTriple{i, j, k})) << c.what;
    EXPECT_NEAR(s.FieldAngle(c.plane, t, x, y), c.angle, 1e-12) << c.what;
}

INSTANTIATE_TEST_SUITE_P(HandField, FieldAngleTest, ::testing::ValuesIn(kAngleCases));

TEST(FieldStrength, CellCentreAveragesForTwoAndThreeAntennas)
{
    HandView v;
    const int i = 4, j = 2, k = 1;
    v.data.Cell(i, j, k).hx = 1, v.data.Cell(i + 1, j, k).hx = 5;  // hx 3
    v.data.Cell(i, j, k).hy = 4, v.data.Cell(i, j + 1, k).hy = 4;  // hy 4
    v.data.Cell(i, j, k).hz = 10, v.data.Cell(i, j, k + 1).hz = 14; // hz 12
    CSearch s = v.Search();
    EXPECT_DOUBLE_EQ(s.FieldStrength(i, j, k), 13.0);
    v.param.m_antennaChoice = 1;
    EXPECT_DOUBLE_EQ(s.FieldStrength(i, j, k), 5.0);

    // A purely vertical field: nothing for two antennas, all of it for three.
    v.data.Cell(7, 7, 2).hz = 6, v.data.Cell(7, 7, 3).hz = 6;
    EXPECT_EQ(s.FieldStrength(7, 7, 2), 0.0);
    v.param.m_antennaChoice = 0;
    EXPECT_DOUBLE_EQ(s.FieldStrength(7, 7, 2), 6.0);
}

TEST(FieldStrength, SumsInSinglePrecisionBeforeHalving)
{
    HandView v;
    // 1 + 2^-30 is 1 in single precision.
    v.data.Cell(1, 1, 1).hx = 1.0f, v.data.Cell(2, 1, 1).hx = 9.3132257e-10f;
    v.param.m_antennaChoice = 1;
    EXPECT_EQ(v.Search().FieldStrength(1, 1, 1), 0.5);
}

TEST(DistanceIndication, InverseCubeRoot)
{
    EXPECT_DOUBLE_EQ(CSearch::DistanceIndication(8.0), 0.5);
    EXPECT_DOUBLE_EQ(CSearch::DistanceIndication(1.0), 1.0);
    EXPECT_NEAR(CSearch::DistanceIndication(1e-9), 1000.0, 1e-9);
}

// The grid must hold the case's field for exactly the case's cell counts,
// and the cell must be one of the case's: otherwise nothing is read.
TEST(ReceiverWithoutData, ReadsNoCells)
{
    struct Case {
        const char* what;
        std::function<void(HandView&)> spoil;
        CellTriple cell;
    };
    const Case cases[] = {
        {"grid not valid", [](HandView& v) { v.data.m_valid = false; }, {4, 4, 1}},
        {"grid released", [](HandView& v) { v.data.FreeGrid(); }, {4, 4, 1}},
        {"case has more x cells than the grid", [](HandView& v) { v.param.m_xCells = 12; }, {4, 4, 1}},
        {"case has fewer z cells than the grid", [](HandView& v) { v.param.m_zCells = 4; }, {4, 4, 1}},
        {"plane index beyond the case", [](HandView&) {}, {4, 4, HandView::kNz}},
        {"negative index", [](HandView&) {}, {-1, 4, 1}},
    };
    for (const Case& c : cases) {
        HandView v;
        v.Fill([](int, int, int, FieldCell& f) { f.hx = 1, f.hy = 1, f.hz = 1; });
        c.spoil(v);
        CSearch s = v.Search();
        EXPECT_EQ(s.FieldStrength(c.cell.i, c.cell.j, c.cell.k), 0.0) << c.what;
        EXPECT_EQ(s.FieldAngle(0, c.cell, 45, 55), 0.0) << c.what;
    }
}

} // namespace
