// The order of a block's pieces: every piece of every slice exactly once,
// each slice's own pieces after what they need from the slice itself, and
// the slices together never stuck waiting for each other, whatever the
// split, the block's length and whether it starts with E or H.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "fdtd/fast/block_schedule.h"

namespace {

struct Split {
    int nx;
    std::vector<int> planes; // per slice, nx + 1 in all
};

// Runs the slices' lists as threads would, round-robin, each piece only once
// what it depends on is done; returns "" or what went wrong.
using StageKinds = std::array<bool, 16>; // per stage: an H half

std::string Simulate(const Split& split, const StageKinds& magnetic, int stages)
{
    const int nx = split.nx;
    const size_t count = split.planes.size();
    std::vector<std::vector<BlockPiece>> lists(count);
    std::vector<BlockScheduler> schedulers(count);
    const bool* mag = magnetic.data();
    int lo = 0;
    std::vector<int> owner(static_cast<size_t>(nx) + 1);
    for (size_t s = 0; s < count; ++s) {
        const int hi = lo + split.planes[s] - 1;
        schedulers[s].Schedule(nx, mag, stages, lo, hi, lists[s]);
        for (int p = lo; p <= hi; ++p)
            owner[static_cast<size_t>(p)] = static_cast<int>(s);
        if (lists[s].size() != static_cast<size_t>(stages) * split.planes[s])
            return "slice " + std::to_string(s) + " has " + std::to_string(lists[s].size()) + " pieces";
        lo = hi + 1;
    }
    std::vector<int> done(static_cast<size_t>(nx) + 1, 0); // stages done per plane
    std::vector<size_t> at(count, 0);
    for (bool more = true; more;) {
        more = false;
        bool progress = false;
        for (size_t s = 0; s < count; ++s) {
            if (at[s] == lists[s].size())
                continue;
            more = true;
            const BlockPiece piece = lists[s][at[s]];
            const bool m = magnetic[static_cast<size_t>(piece.stage)];
            if (owner[static_cast<size_t>(piece.plane)] != static_cast<int>(s))
                return "slice " + std::to_string(s) + " does plane " + std::to_string(piece.plane);
            if (done[static_cast<size_t>(piece.plane)] != piece.stage)
                return "plane " + std::to_string(piece.plane) + " stage " + std::to_string(piece.stage) +
                       " out of turn";
            int prev[4], same[1];
            const int np = piece.stage > 0 ? PrevStagePlanes(nx, m, piece.plane, prev) : 0;
            const int ns = SameStagePlanes(nx, m, piece.plane, same);
            bool ready = true;
            for (int d = 0; d < np; ++d)
                ready = ready && done[static_cast<size_t>(prev[d])] >= piece.stage;
            for (int d = 0; d < ns; ++d)
                ready = ready && done[static_cast<size_t>(same[d])] >= piece.stage + 1;
            if (!ready) {
                // A slice never waits for itself before its trapezoid ends.
                if (at[s] < static_cast<size_t>(schedulers[s].OwnPieces()))
                    for (int d = 0; d < np; ++d)
                        if (owner[static_cast<size_t>(prev[d])] != static_cast<int>(s))
                            return "a trapezoid piece of slice " + std::to_string(s) + " needs a neighbour";
                continue;
            }
            ++done[static_cast<size_t>(piece.plane)];
            ++at[s];
            progress = true;
        }
        if (more && !progress)
            return "the slices wait for each other";
    }
    if (lo != nx + 1)
        return "the split covers " + std::to_string(lo) + " planes";
    for (int p = 0; p <= nx; ++p)
        if (done[static_cast<size_t>(p)] != stages)
            return "plane " + std::to_string(p) + " ends at stage " + std::to_string(done[static_cast<size_t>(p)]);
    return "";
}

StageKinds Alternating(bool firstMagnetic)
{
    StageKinds m{};
    for (size_t st = 0; st < m.size(); ++st)
        m[st] = ((st % 2) == 1) != firstMagnetic;
    return m;
}

} // namespace

TEST(BlockSchedule, EveryPieceOnceAndNoSliceStuck)
{
    const Split splits[] = {
        {4, {5}},
        {5, {3, 3}},
        {8, {3, 3, 3}},
        {20, {21}},
        {20, {4, 3, 7, 3, 4}},
        {30, {10, 11, 10}},
        {40, {3, 35, 3}},
        {101, {7, 7, 6, 6, 6, 6, 7, 6, 6, 6, 6, 7, 7, 6, 6, 7}},
    };
    for (const Split& split : splits)
        for (int stages = 1; stages <= 16; ++stages)
            for (bool firstH : {false, true}) {
                const std::string why = Simulate(split, Alternating(firstH), stages);
                EXPECT_EQ(why, "") << "nx " << split.nx << ", " << split.planes.size() << " slices, " << stages
                                   << " stages from " << (firstH ? "H" : "E");
            }
}

TEST(BlockSchedule, WideSlicesKeepMostPiecesToThemselves)
{
    // 8 stages from E on 40 planes in the middle of the lattice: each stage
    // one plane fewer than the one before (H loses the top plane, E the
    // lowest), so 40·8 − (0 + 1 + … + 7) pieces are the slice's own, and
    // each stage follows the one before by at most two planes.
    BlockScheduler scheduler;
    std::vector<BlockPiece> pieces;
    scheduler.Schedule(200, Alternating(false).data(), 8, 80, 119, pieces);
    ASSERT_EQ(pieces.size(), 320u);
    EXPECT_EQ(scheduler.OwnPieces(), 320 - 28);
    std::array<int, 8> front{};
    front.fill(-1);
    for (int n = 0; n < scheduler.OwnPieces(); ++n) {
        const BlockPiece& piece = pieces[static_cast<size_t>(n)];
        front[static_cast<size_t>(piece.stage)] = piece.plane;
        if (piece.stage > 0 && front[0] < 119) {
            EXPECT_LE(front[static_cast<size_t>(piece.stage) - 1] - piece.plane, 2) << "piece " << n;
        }
    }
}

TEST(BlockSchedule, TilesOnlyWherePlanesOutgrowTheCache)
{
    // Rows of a tile for (node rows, node levels, stages): whole planes on
    // the default grid and on small ones, tiles on the largest, never fewer
    // rows than the stages + 2 nor a single tile.
    struct Case {
        int nb, nc, stages, rows;
    };
    const Case cases[] = {
        {202, 102, 8, 202}, // default grid, blocks of 4 steps: whole planes
        {202, 102, 4, 202},
        {403, 203, 8, 85},  // largest grid: 4 tiles and the rest
        {403, 203, 4, 128}, // blocks of 2 steps: fewer planes in flight
        {403, 203, 16, 51},
        {20000, 4000, 16, 18}, // planes so large that the stages set the height
        {35, 4000, 16, 35},    // then too few rows for two tiles
        {11, 3, 1, 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoTileRows(c.nb, c.nc, c.stages), c.rows) << c.nb << " x " << c.nc << ", " << c.stages << " stages";
}
