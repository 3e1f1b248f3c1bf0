#pragma once
// The order in which a fast run does several half steps (levels) of the
// field in one pass over memory, plane by plane, slice by slice.
//
// A level is the E or the H half of one step, levels alternating in time
// order. The work of one level on one node plane i is the plane's update
// with its part of the boundary, as the one-level sweeps do it (x faces
// with the plane that finishes them). Such a piece may run once the pieces
// it reads are final and those that still read what it overwrites are done;
// with the stencil of this lattice both are the same short list of planes
// (PrevLevelPlanes, SameLevelPlanes), so any order that keeps those
// dependencies gives the cells of one level after the other.
//
// Each slice owns the pieces of its planes on every level. It first does
// those that need only its own planes (the trapezoid: all planes on the
// first level, then one plane fewer at a side per level, except at x = 0
// and x = nx), as a wavefront in which every level follows the one below
// it as closely as its dependencies allow, so that a plane is brought from
// memory once for all levels. Then come the pieces next to its neighbours,
// level by level, each after its neighbours' pieces of the level below.
#include <cstdint>
#include <vector>

// One piece of work: level `level` (0 = the block's first) on plane `plane`.
struct BlockPiece {
    int32_t plane = 0;
    int32_t level = 0;
};

// The planes (at most four, into `out`) whose previous level must be final
// before the piece on plane p runs, on a lattice of nx cells along x.
int PrevLevelPlanes(int nx, bool magnetic, int p, int out[4]);
// The plane (at most one) whose same level must be final first: the x faces
// are applied with the plane that finishes them.
int SameLevelPlanes(int nx, bool magnetic, int p, int out[1]);

// The order of the pieces of one slice (planes lo … hi) for the given
// levels (magnetic[l]: level l is an H half). `pieces` is refilled; it and
// `scratch` keep their memory from block to block.
class BlockScheduler {
public:
    void Schedule(int nx, const bool* magnetic, int levels, int lo, int hi, std::vector<BlockPiece>& pieces);

    // How many of the pieces just scheduled come before the first one that
    // may wait for a neighbour (the trapezoid).
    int OwnPieces() const { return m_own; }

private:
    std::vector<uint8_t> m_inside; // per level and plane: in the trapezoid
    std::vector<uint8_t> m_done;   // per level and plane: already ordered
    std::vector<int> m_next;       // per level: the next plane to order
    int m_own = 0;
};
