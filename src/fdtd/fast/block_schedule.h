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
// stage by stage, each after its neighbours' pieces of the stage before.
#include <cstdint>
#include <vector>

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
