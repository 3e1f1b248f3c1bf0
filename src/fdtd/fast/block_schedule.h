#pragma once
// The order in which a fast run does several half steps (stages) of the
// field in one pass over memory, plane by plane, slice by slice.
//
// A stage is the E or the H half of one step, stages alternating in time
// order. The work of one stage on one node plane i is the plane's update
// with its part of the boundary, as the passes of one half step do it (x faces
// with the plane that finishes them). Such a piece may run once the pieces
// it reads are final and those that still read what it overwrites are done;
// with the stencil of this lattice both are the same short list of planes
// (PrevStagePlanes, SameStagePlanes), so any order that keeps those
// dependencies gives the cells of one stage after the other.
//
// Each slice owns the pieces of its planes on every stage. It first does
// those that need only its own planes (the trapezoid: all planes on the
// first stage, then one plane fewer at a side per stage, except at x = 0
// and x = nx), as a wavefront in which every stage follows the one before
// it as closely as its dependencies allow, so that a plane is brought from
// memory once for all stages. Then come the pieces next to its neighbours,
// stage by stage, each after its neighbours' pieces of the stage before (the
// stepper gives those of both sides of a boundary to the slice below it).
#include <cstdint>
#include <vector>

// A block over whole planes keeps about stages / 2 + 2 planes of a slice in
// flight (an H stage runs a plane behind the E stage before it, an E stage
// on the same plane as the H stage before it): on a grid of large planes
// more than a processor's caches hold. Blocks then split the planes along y
// into tiles, so that those planes are a tile's rows only. The tile height
// that keeps them within kBlockTileBytes, at least stages + 2 rows; whole
// planes (ny + 1 rows) when fewer than two tiles would result.
// Measured with bench_engine on the largest grid (403 × 203 nodes a plane,
// blocks of 4 steps, 15 Zen 2 processors with 512 KB of L2 each, steps s at
// 1 / 4 / 15 threads): 24 rows 2.13 / 0.87 / 0.37, 48 rows 2.30 / 0.66 /
// 0.31, 72 rows 1.74 / 0.59 / 0.31, 96 rows 1.87 / 0.57 / 0.28, whole planes
// 2.87 / 1.12 / 0.76; over 136 rows the 15 threads lost again (0.80 s at
// 136). On the default grid (202 × 102 nodes a plane) tiles gained nothing
// at 15 threads and lost 5–10 % at 4, and the rule keeps its planes whole.
constexpr double kBlockTileBytes = 2.5e6;
int AutoTileRows(int nb, int nc, int stages);

// One piece of work: stage `stage` (0 = the block's first) on plane `plane`.
struct BlockPiece {
    int32_t plane = 0;
    int32_t stage = 0;
};

// The planes (at most four, into `out`) whose previous stage must be final
// before the piece on plane p runs, on a lattice of nx cells along x.
int PrevStagePlanes(int nx, bool magnetic, int p, int out[4]);
// The plane (at most one) whose same stage must be final first: the x faces
// are applied with the plane that finishes them.
int SameStagePlanes(int nx, bool magnetic, int p, int out[1]);

// The order of the pieces of one slice (planes lo … hi) for the given
// stages (magnetic[s]: stage s is an H half). `pieces` is refilled; it and
// `scratch` keep their memory from block to block.
class BlockScheduler {
public:
    void Schedule(int nx, const bool* magnetic, int stages, int lo, int hi, std::vector<BlockPiece>& pieces);

    // How many of the pieces just scheduled come before the first one that
    // may wait for a neighbour (the trapezoid).
    int OwnPieces() const { return m_own; }

private:
    std::vector<uint8_t> m_inside; // per stage and plane: in the trapezoid
    std::vector<uint8_t> m_done;   // per stage and plane: already ordered
    std::vector<int> m_next;       // per stage: the next plane to order
    int m_own = 0;
};
