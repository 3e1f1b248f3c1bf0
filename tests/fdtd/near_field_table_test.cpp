// The near-field boundary's tables and the set-up of an accurate run: every
// tangential face value listed exactly once, no value reading another face
// value (what lets both paths set them in any order), each run in increasing
// x plane (what lets the fast path find a slice's values), the reads on the plane
// next inward, the weights positive and at most λ^p, the memory figure that
// of the table, and the step count and switch step of the set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "engine_test_support.h"
#include "fdtd/near_field_table.h"

using namespace engine_test;

namespace {

struct TableCase {
    const char* name;
    int nx, ny, nz;
    int di, dj, dk;
};

const TableCase kTableCases[] = {
    {"21x21x21 centre", 21, 21, 21, 10, 10, 10},
    {"24x17x9 uneven", 24, 17, 9, 11, 3, 4},
    {"23x23x13 low corner", 23, 23, 13, 1, 1, 1},
    {"23x23x13 high corner", 23, 23, 13, 21, 21, 11},
    {"3x3x3 smallest", 3, 3, 3, 1, 1, 1},
    {"4x3x5 dipole at the origin", 4, 3, 5, 0, 0, 0},
};

CAParam TableParam(const TableCase& c)
{
    CAParam p = GridOnly(c.nx, c.ny, c.nz);
    p.m_dipoleX = c.di;
    p.m_dipoleY = c.dj;
    p.m_dipoleZ = c.dk;
    return p;
}

using Value = std::pair<int, int64_t>; // component, node

// The tangential face values of E (or H), worked out from the Yee layout
// alone: a component that exists in the box and stands on a face (E) or
// half a cell inside it (H) of an axis other than its own.
std::set<Value> FaceValues(const CAParam& p, bool magnetic)
{
    const int cells[3] = {p.m_xCells, p.m_yCells, p.m_zCells};
    const int64_t stride[3] = {int64_t{cells[1] + 1} * (cells[2] + 1), cells[2] + 1, 1};
    std::set<Value> values;
    int n[3];
    for (n[0] = 0; n[0] <= cells[0]; ++n[0])
        for (n[1] = 0; n[1] <= cells[1]; ++n[1])
            for (n[2] = 0; n[2] <= cells[2]; ++n[2])
                for (int t = 0; t < 3; ++t) {
                    bool exists = true, onFace = false;
                    for (int a = 0; a < 3; ++a) {
                        const bool staggered = magnetic ? a != t : a == t;
                        if (staggered && n[a] == cells[a])
                            exists = false;
                        const int farPlane = magnetic ? cells[a] - 1 : cells[a];
                        if (a != t && (n[a] == 0 || n[a] == farPlane))
                            onFace = true;
                    }
                    if (exists && onFace)
                        values.insert({t, n[0] * stride[0] + n[1] * stride[1] + n[2]});
                }
    return values;
}

int64_t Along(const CAParam& p, int64_t node, int axis)
{
    const int64_t nc = p.m_zCells + 1, nb = p.m_yCells + 1;
    return axis == 0 ? node / (nb * nc) : axis == 1 ? node / nc % nb : node % nc;
}

TEST(NearFieldTable, ListsEveryFaceValueOnceAndReadsNoneOfThem)
{
    for (const TableCase& c : kTableCases) {
        const CAParam p = TableParam(c);
        const auto table = BuildNearFieldTable(p, 5);
        ASSERT_TRUE(table) << c.name;
        EXPECT_EQ(table->start, 5);
        for (const bool magnetic : {false, true}) {
            const std::string label = std::string(c.name) + (magnetic ? ", H" : ", E");
            const NearFieldValues& v = magnetic ? table->h : table->e;
            const std::set<Value> faces = FaceValues(p, magnetic);
            std::set<Value> targets;
            ASSERT_EQ(v.runs.size(), 12u) << label; // six faces, two components each
            int64_t next = 0;
            for (const NearFieldRun& run : v.runs) {
                EXPECT_EQ(run.begin, next) << label;
                next = run.end;
                for (int64_t n = run.begin; n < run.end; ++n) {
                    const NearFieldEntry& e = v.entries[static_cast<size_t>(n)];
                    EXPECT_TRUE(targets.insert({run.component, e.target}).second)
                        << label << ": value set twice, node " << e.target;
                    for (const int64_t read : {int64_t{e.base}, int64_t{e.base} + run.d2, int64_t{e.base} + run.d1,
                                               int64_t{e.base} + run.d1 + run.d2})
                        ASSERT_EQ(faces.count({run.component, read}), 0u)
                            << label << ": node " << e.target << " reads the face value at node " << read;
                    // λ^p folded in: the weights are positive and sum to at
                    // most 1 (0 where the dipole sits next to the face).
                    double sum = 0;
                    for (float w : e.w) {
                        EXPECT_GE(w, 0.0f) << label;
                        sum += w;
                    }
                    EXPECT_LE(sum, 1.0 + 1e-6) << label;
                }
            }
            EXPECT_EQ(next, static_cast<int64_t>(v.entries.size())) << label;
            EXPECT_EQ(targets, faces) << label;
        }
    }
}

TEST(NearFieldTable, ReadsThePlaneNextInwardOfTheFace)
{
    // The first face of each axis pair is the near one (inner plane 1), the
    // second the far one (E: nx − 1, H: nx − 2); the read's corners lie on
    // that plane, beside the value along the two other axes.
    for (const TableCase& c : kTableCases) {
        const CAParam p = TableParam(c);
        const int cells[3] = {p.m_xCells, p.m_yCells, p.m_zCells};
        const auto table = BuildNearFieldTable(p, 0);
        for (const bool magnetic : {false, true}) {
            const NearFieldValues& v = magnetic ? table->h : table->e;
            for (size_t r = 0; r < v.runs.size(); ++r) {
                const int axis = static_cast<int>(r / 4);
                const bool far = r % 4 >= 2;
                const int64_t inner = far ? (magnetic ? cells[axis] - 2 : cells[axis] - 1) : 1;
                const int64_t face = far ? (magnetic ? cells[axis] - 1 : cells[axis]) : 0;
                const NearFieldRun& run = v.runs[r];
                EXPECT_NE(run.component, axis);
                for (int64_t n = run.begin; n < run.end; ++n) {
                    const NearFieldEntry& e = v.entries[static_cast<size_t>(n)];
                    ASSERT_EQ(Along(p, e.target, axis), face) << c.name << " run " << r;
                    ASSERT_EQ(Along(p, e.base, axis), inner) << c.name << " run " << r;
                    ASSERT_EQ(Along(p, e.base + run.d1 + run.d2, axis), inner) << c.name << " run " << r;
                }
            }
        }
    }
}

TEST(NearFieldTable, ListsTheValuesOfEachRunInIncreasingXPlane)
{
    // The fast path finds a slice's face values by plane with a binary
    // search in each run, so a run out of plane order would leave values
    // unset or set twice.
    for (const TableCase& c : kTableCases) {
        const CAParam p = TableParam(c);
        const auto table = BuildNearFieldTable(p, 0);
        for (const bool magnetic : {false, true}) {
            const NearFieldValues& v = magnetic ? table->h : table->e;
            for (size_t r = 0; r < v.runs.size(); ++r)
                for (int64_t n = v.runs[r].begin + 1; n < v.runs[r].end; ++n)
                    ASSERT_LE(Along(p, v.entries[static_cast<size_t>(n - 1)].target, 0),
                              Along(p, v.entries[static_cast<size_t>(n)].target, 0))
                        << c.name << (magnetic ? " H" : " E") << " run " << r;
        }
    }
}

TEST(NearFieldTable, RefusesAGridOfFewerThanThreeCellsAlongAnAxis)
{
    for (const CAParam& p : {GridOnly(2, 5, 5), GridOnly(5, 2, 5), GridOnly(5, 5, 2)})
        EXPECT_THROW(BuildNearFieldTable(p, 0), std::invalid_argument);
}

TEST(NearFieldTable, RunTableBytesIsTheAccurateRunsTable)
{
    for (const CAParam& base : {SmallCase(), DefaultCase()}) {
        CAParam p = base;
        EXPECT_EQ(RunTableBytes(p), 0); // standard: no table
        p.m_fieldAccuracy = kFieldAccuracyToTheEdge;
        const auto table = BuildNearFieldTable(p, 0);
        EXPECT_EQ(RunTableBytes(p), table->Bytes());
        // 24 bytes for each tangential face value of E and H.
        const int64_t values = static_cast<int64_t>(table->e.entries.size() + table->h.entries.size());
        EXPECT_GT(table->Bytes(), 24 * values);
        EXPECT_LT(table->Bytes(), 24 * values + 4096);
    }
    // The default grid: about 0.65 million values, 15.6 MB.
    CAParam p = DefaultCase();
    p.m_fieldAccuracy = kFieldAccuracyToTheEdge;
    EXPECT_NEAR(static_cast<double>(RunTableBytes(p)), 15.6e6, 0.2e6);
}

TEST(RunSetup, AccurateRunTakesThreeTimesTheStepsAndSwitchesAfterTheFront)
{
    // The switch step is the light-travel steps across the box diagonal, the
    // standard step count's first term (312 on the default case, where the
    // count is 612); the boundary start stays.
    const struct {
        int inclination;
        int standardSteps, start;
    } cases[] = {{0, 612, 312}, {90, 1224, 312}};
    for (const auto& c : cases) {
        Bench standard(DefaultCase(c.inclination));
        ASSERT_TRUE(standard.engine.Setup());
        EXPECT_EQ(standard.param.m_stepCount, c.standardSteps);
        EXPECT_EQ(standard.data.m_nearField, nullptr);

        CAParam p = DefaultCase(c.inclination);
        p.m_fieldAccuracy = kFieldAccuracyToTheEdge;
        Bench accurate(p);
        ASSERT_TRUE(accurate.engine.Setup());
        EXPECT_TRUE(accurate.messages.shown.empty());
        EXPECT_EQ(accurate.param.m_stepCount, 3 * c.standardSteps) << c.inclination;
        EXPECT_EQ(accurate.data.m_abcStart, standard.data.m_abcStart);
        EXPECT_EQ(accurate.data.m_dt, standard.data.m_dt);
        ASSERT_NE(accurate.data.m_nearField, nullptr);
        EXPECT_EQ(accurate.data.m_nearField->start, c.start);

        // A later standard set-up of the same store drops the table.
        accurate.param.m_fieldAccuracy = 0;
        ASSERT_TRUE(accurate.engine.Setup());
        EXPECT_EQ(accurate.data.m_nearField, nullptr);
        EXPECT_EQ(accurate.param.m_stepCount, c.standardSteps);
    }
}

} // namespace
