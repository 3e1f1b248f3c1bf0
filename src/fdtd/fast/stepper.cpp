// The fast path of a run.
//
// Slices are contiguous ranges of node planes i over 0 … nx, each taken in
// increasing i. In the E pass a slice does, plane by plane: the snapshot of
// the plane's face values (boundary steps only), the E update, the source
// components lying in the plane (in table order), and the y and z faces of
// the E boundary; the x faces are done as soon as the planes they read are
// updated. The H pass is the same with the H update and H boundary.
//
// Why this gives the reference's cells for any split:
// - an update of plane i writes only that plane's E (or H) and reads only the
//   other field, which no slice writes in the same pass;
// - the y and z faces at plane i read and write only plane i, and a face
//   reads values set by an earlier face only at the same i, so faces in
//   order plane by plane is the reference order restricted to each plane;
// - the x faces read the next plane inward (E: 1 and nx − 1; H: 1 and
//   nx − 2), so the slice with i = 0 also owns i = 1, and the last slice owns
//   nx − 2 … nx: every slice has at least three planes;
// - source components are distinct cells, so writing them by plane keeps
//   the values the reference leaves.
// Since any split gives the same cells, the split may change between steps:
// with workers, the planes are shared out anew whenever the last step's
// timings say that a better balance would shorten a step noticeably (a
// processor shared with another program gets fewer planes).
//
// The same plane operations also make the two other ways of going over the
// field: H of one step with E of the next in one pass (SliceHE), and blocks
// of several half steps (stages) in one pass (SliceBlock, in the order block_schedule
// gives), each plane operation waiting only for the planes it needs; the
// operations beside a boundary between two slices are all done by the lower
// one (ScheduleBlock). On a grid of large planes a block also splits them
// along y into tiles (TileRows says why a tile's rows one row lower at each
// stage give the cells of whole planes, and which pieces of other tiles a
// piece needs): the plane operations then do the rows of a tile, with the
// boundary faces and source cells of those rows.
// Such a wait (and the near-field one below) goes through the worker pool:
// the slice watches its neighbour's count for a moment and then sleeps
// until the neighbour, having published a plane next to it, wakes it. The
// order of the plane operations, and so the cells, is the same whether a
// slice watched or slept.
//
// An accurate run's steps with the near-field boundary go otherwise, since
// a face value reads the inner plane a few planes off its own, in another
// slice, and so only once the whole pass before is done: the E (or H) pass
// without a boundary, and its boundary at the start of the next pass, each
// slice the face values in its own planes (near_field_pass.h). So such a
// step takes two passes, as its half steps one by one (held half steps of
// one pass or of a block too), with the reference's cells:
// - the face values read only inner values of their own field, which the
//   pass they start does not write, and no face value reads another;
// - in the H pass after the E boundary, H of plane p reads E of planes p
//   and p + 1: a slice other than the last updates H of its highest plane
//   last, once the slice above has said its E face values are set; in the
//   E pass after the H boundary, E of plane q reads H of q and q − 1: a
//   slice other than the first updates E of its lowest plane last, once the
//   slice below has said so;
// - a boundary not yet done when the cells are stored, or when a pass of
//   another kind follows, gets a pass of its own first (shared out by the
//   values' place in the table), as it does where there are no workers.
#include "fdtd/fast/stepper.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include "case/aparam.h"
#include "fdtd/store/adata.h"
#include "fdtd/fast/block_schedule.h"
#include "fdtd/fast/boundary.h"
#include "fdtd/fast/fields.h"
#include "fdtd/fast/kernels.h"
#include "fdtd/fast/near_field_pass.h"
#include "fdtd/fast/slice_balance.h"
#include "fdtd/fast/slice_pool.h"
#include "platform/threads.h"

namespace {
enum class Pass { Load, E, H, HE, Block, Store, NearE, NearH };

// One of the twelve source components: its cell and the plane it lies in.
struct SourceCell {
    float* cell = nullptr;
    int plane = -1;
    int row = -1;
};

} // namespace

struct FastStepper::Impl {
    Impl(const CAParam& param, CAData& store, FastStart start)
        : data(store), zeroStart(start == FastStart::ZeroCells), kernels(FastKernels(PreferredFastKernels())),
          fields(param.m_xCells, param.m_yCells, param.m_zCells, store), boundary(fields, store, *kernels),
          nearField(fields, store.m_nearField)
    {
        slices = SplitPlanes(fields.lat.na, 1);
        PlaceSource(param.m_dipoleX, param.m_dipoleY, param.m_dipoleZ);
        PrepareBlocks(1);
    }

    // Scheduling space for a block of any length over any split the balance
    // may choose, so that a block allocates nothing.
    void PrepareBlocks(size_t sliceCount)
    {
        const size_t na = static_cast<size_t>(fields.lat.na);
        // A tile has at least three rows; a plane's counts fill whole cache lines.
        tileSlots = (static_cast<size_t>(fields.lat.nb) / 3 + 1 + 7) / 8 * 8;
        tileDone = std::make_unique<std::atomic<int64_t>[]>(na * tileSlots);
        countedTiles = 0;
        blockPieces.resize(sliceCount);
        boundaryPieces.resize(sliceCount);
        ownPieces.assign(sliceCount, 0);
        for (auto& pieces : boundaryPieces)
            pieces.reserve(na * FastStepper::kMaxBlockStages);
        schedulers.resize(sliceCount);
        sliceWait = std::make_unique<SliceWait[]>(sliceCount);
        for (auto& pieces : blockPieces)
            pieces.reserve(na * FastStepper::kMaxBlockStages);
    }

    void PlaceSource(int i, int j, int k);
    void SetSourceValues(float S, float C, float* values) const;
    void WriteSource(int plane, int j0, int j1, const float* values) const;
    void Load();

    void Measure(bool lessWaits = false);
    void Rebalance();
    // Past the boundary start: Mur, or the near-field boundary of an
    // accurate run from its start step on.
    bool NearFieldAt(int n) const { return NearFieldStep(nearField.Table(), data.m_abcStart, n); }
    bool MurAt(int n) const { return n > data.m_abcStart && !NearFieldAt(n); }
    // One half step (H, or E with the source values S and C) in its own
    // pass, after the other field's near-field boundary still to be done,
    // measured for the balance.
    void Half(bool magnetic, int n, float S = 0, float C = 0);
    // Rows j0 … j1 − 1 of plane i (by default all of them).
    void PlaneE(int i, bool abc, const float* sourceValues, int j0 = 0, int j1 = -1);
    void PlaneH(int i, bool abc, int j0 = 0, int j1 = -1);
    void SliceE(int slice, const SliceRange& r, const std::atomic<bool>& stop);
    void SliceHE(int slice, const SliceRange& r);
    void SliceH(int slice, const SliceRange& r, const std::atomic<bool>& stop);
    // The near-field boundary of the last half step, when not yet done.
    void FlushNear();
    // Whether the pending boundary can start the next pass: each slice has
    // a worker of its own (the slices wait for their neighbours), or there
    // is only one. (Not before a Mur half step, whose planes keep their
    // order.)
    bool NearWithPass() const { return pool.Count() > 0 || slices.size() == 1; }
    void SignalNear(int slice);
    bool AwaitNear(int slice, int from);
    // Each slice's pieces of the block: its own (ownPieces), and those next
    // to the boundary with the slice above on both sides of it.
    void ScheduleBlock(const std::vector<SliceRange>& ranges);
    void SliceBlock(int slice, const SliceRange& r);
    bool AwaitPlanes(int slice, const BlockPiece& piece, bool magnetic, int tile, double& waited);
    // `count` pieces of the slice on tile t, in order; false when the
    // workers are being ended.
    bool TilePieces(int slice, const SliceRange& r, int t, const BlockPiece* pieces, size_t count, double& waited);
    // The block's tiles along y: how many, and the rows of tile t at stage s.
    void PlaceTiles();
    int TileRowsFor(int stages) const;
    void TileRows(int t, int stage, int& j0, int& j1) const;
    void RunPass(Pass pass);
    static void Body(void* context, int slice, const std::atomic<bool>& stop);

    CAData& data;
    bool zeroStart = false;
    bool lastStore = false;
    const FastKernelSet* kernels;
    FastFields fields;
    FastBoundary boundary;
    FastNearField nearField;
    std::vector<SliceRange> slices;
    SlicePool pool;
    bool loaded = false;
    std::atomic<bool> neverStop{false};
    std::vector<int> processors; // ideal processors of the slices

    // Load balance: per slice the start lags and body times of the last step,
    // and the smoothed timing model; all sized by Start, so that balancing
    // allocates nothing during the steps.
    bool balancing = true;
    std::vector<SliceTiming> lastStep;
    int measuredPasses = 0;
    std::vector<SliceTiming> timing;
    std::vector<int> proposedSizes;
    std::vector<SliceRange> proposed;

    SourceCell source[12];
    int sourceLevel = 0;
    float sourceValue[12] = {};

    // The pass being run; written by the run thread before the workers start.
    Pass pass = Pass::E;
    bool boundaryStep = false;
    bool boundaryStepH = false; // of the H half in a fused pass (H, then E)

    // The near-field boundary of the last half step when it is still to be
    // done (of E, or of H), and whether the pass being run does it first.
    enum class NearPending { None, E, H };
    NearPending nearPending = NearPending::None;
    bool nearFirst = false;

    // Fused passes (H, then E): per slice, the number of the last fused pass
    // in which H of its highest plane is final (read by the next slice before
    // it updates E of its lowest plane). Sized by Start.
    struct alignas(64) EdgeReady {
        std::atomic<int64_t> pass{0};
    };
    std::unique_ptr<EdgeReady[]> edgeReady = std::make_unique<EdgeReady[]>(1);
    int64_t fusedPass = 0;
    // Passes that start with the near-field boundary: per slice the number
    // of the last such pass in which its face values are set. Sized by Start.
    std::unique_ptr<EdgeReady[]> nearReady = std::make_unique<EdgeReady[]>(1);
    int64_t nearPass = 0;

    // Blocks: the stages of the block being run, and per node plane and tile
    // the number of stages done since the stepper was made (every count
    // holds `stagesBefore` between blocks, those of the first `countedTiles`
    // tiles at least). Per slice its pieces and their scheduler, kept from
    // block to block.
    struct BlockStage {
        bool abc = false;
        float source[12] = {};
    };
    BlockStage blockStages[FastStepper::kMaxBlockStages];
    bool blockMagnetic[FastStepper::kMaxBlockStages] = {}; // per stage: an H half
    int blockCount = 0;
    int tileRowsAsked = FastStepper::kAutoTileRows;
    int tileRows = 0;      // of the block being run
    int tileCount = 1;
    int64_t stagesBefore = 0;
    size_t tileSlots = 8; // per plane
    std::unique_ptr<std::atomic<int64_t>[]> tileDone;
    int countedTiles = 0;
    std::atomic<int64_t>& TileDone(int plane, int t)
    {
        return tileDone[static_cast<size_t>(plane) * tileSlots + static_cast<size_t>(t)];
    }
    // Before a block: the counts of its tiles at `stagesBefore`.
    void CountTiles()
    {
        if (countedTiles == tileCount)
            return;
        for (int p = 0; p < fields.lat.na; ++p)
            for (int t = 0; t < tileCount; ++t)
                TileDone(p, t).store(stagesBefore, std::memory_order_relaxed);
        countedTiles = tileCount;
    }
    std::vector<std::vector<BlockPiece>> blockPieces;
    std::vector<std::vector<BlockPiece>> boundaryPieces;
    std::vector<size_t> ownPieces;
    std::vector<BlockScheduler> schedulers;
    struct alignas(64) SliceWait {
        double seconds = 0; // in the last block, written by the slice's thread
    };
    std::unique_ptr<SliceWait[]> sliceWait;
};

void FastStepper::Impl::PlaceSource(int i, int j, int k)
{
    const FastLattice& L = fields.lat;
    struct Place {
        float* field;
        int di, dj, dk;
    };
    // Table order: components 1 … 12 around the dipole cell (i, j, k).
    const Place places[12] = {
        {fields.ex, 0, 0, 0}, {fields.ey, 0, 0, 0}, {fields.ez, 0, 0, 0}, {fields.ex, 0, 1, 0},
        {fields.ez, 0, 1, 0}, {fields.ey, 1, 0, 0}, {fields.ez, 1, 0, 0}, {fields.ez, 1, 1, 0},
        {fields.ex, 0, 0, 1}, {fields.ey, 0, 0, 1}, {fields.ex, 0, 1, 1}, {fields.ey, 1, 0, 1},
    };
    sourceLevel = k;
    for (int n = 0; n < 12; ++n) {
        const int ci = i + places[n].di, cj = j + places[n].dj, ck = k + places[n].dk;
        if (ci < 0 || ci > L.nx || cj < 0 || cj > L.ny || ck < 0 || ck > L.nz || k + 1 > L.nz || k < 0)
            continue; // a dipole off the lattice writes nothing
        source[n].cell = places[n].field + ci * L.sx + cj * L.sy + ck;
        source[n].plane = ci;
        source[n].row = cj;
    }
}

void FastStepper::Impl::SetSourceValues(float S, float C, float* v) const
{
    const int k = sourceLevel;
    if (source[0].cell == nullptr && source[11].cell == nullptr)
        return;
    const float* cbX = fields.cbX;
    const float* cbY = fields.cbY;
    const float* cbZ = fields.cbZ;
    v[0] = -S * cbX[k];
    v[1] = (S - C) * cbY[k];
    v[2] = C * cbZ[k];
    v[3] = S * cbX[k];
    v[4] = -C * cbZ[k];
    v[5] = -(S + C) * cbY[k];
    v[6] = C * cbZ[k];
    v[7] = -C * cbZ[k];
    v[8] = -S * cbX[k + 1];
    v[9] = (S + C) * cbY[k + 1];
    v[10] = S * cbX[k + 1];
    v[11] = (C - S) * cbY[k + 1];
}

void FastStepper::Impl::WriteSource(int plane, int j0, int j1, const float* values) const
{
    for (int n = 0; n < 12; ++n)
        if (source[n].plane == plane && source[n].row >= j0 && source[n].row < j1)
            *source[n].cell = values[n];
}

void FastStepper::Impl::Load()
{
    if (!loaded)
        RunPass(Pass::Load);
    loaded = true;
}

// Adds the last pass to the balance's record of each slice. A pass of a
// block counts without the time a slice spent waiting for its neighbours:
// the waits come from the slower ones, and the split must not move planes
// away from a slice for them.
void FastStepper::Impl::Measure(bool lessWaits)
{
    const int count = pool.Count();
    if (count < 2)
        return;
    if (measuredPasses == 0)
        lastStep.assign(static_cast<size_t>(count), SliceTiming{}); // capacity reserved by Start
    for (int s = 0; s < count; ++s) {
        SliceTiming& t = lastStep[static_cast<size_t>(s)];
        t.lag += pool.StartLag(s);
        t.cost += pool.BodySeconds(s) - (lessWaits ? sliceWait[s].seconds : 0.0);
    }
    ++measuredPasses;
}

void FastStepper::Impl::Rebalance()
{
    constexpr double kKeep = 0.7;     // weight of the earlier estimate
    constexpr double kWorthIt = 0.97; // a new split must shorten a step by 3 %
    const size_t count = slices.size();
    const bool complete = measuredPasses == 2 && lastStep.size() == count && timing.size() == count;
    measuredPasses = 0;
    if (!balancing || count < 2 || !complete)
        return;
    for (size_t s = 0; s < count; ++s) {
        SliceTiming now = lastStep[s];
        now.cost /= slices[s].hi - slices[s].lo + 1;
        if (!(now.cost > 0))
            return;
        SliceTiming& t = timing[s];
        if (t.cost > 0) {
            t.lag = kKeep * t.lag + (1 - kKeep) * now.lag;
            t.cost = kKeep * t.cost + (1 - kKeep) * now.cost;
        } else {
            t = now;
        }
    }
    BalancedSizes(fields.lat.na, timing, proposedSizes);
    RangesFromSizes(proposedSizes, proposed);
    if (Makespan(proposed, timing) < kWorthIt * Makespan(slices, timing))
        slices.swap(proposed);
}

void FastStepper::Impl::PlaneE(int i, bool abc, const float* sourceValues, int j0, int j1)
{
    const int nx = fields.lat.nx;
    if (j1 < 0)
        j1 = fields.lat.nb;
    if (abc)
        boundary.SnapshotE(i, j0, j1);
    kernels->updateEPlane(fields, i, j0, j1, abc ? boundary.ZRowsE(i) : ZFaceRows{});
    WriteSource(i, j0, j1, sourceValues);
    if (abc) {
        if (i == 1) {
            boundary.Face(false, MurAxis::X, MurSide::Near, 0, j0, j1);
            boundary.FacesYZ(false, 0, j0, j1);
            boundary.FacesYZ(false, 1, j0, j1);
        } else if (i == nx) {
            boundary.Face(false, MurAxis::X, MurSide::Far, 0, j0, j1);
            boundary.FacesYZ(false, nx - 1, j0, j1);
            boundary.FacesYZ(false, nx, j0, j1);
        } else if (i != 0 && i != nx - 1) {
            boundary.FacesYZ(false, i, j0, j1);
        } // planes 0 and nx − 1 wait for their x face
    }
}

void FastStepper::Impl::PlaneH(int i, bool abc, int j0, int j1)
{
    const int nx = fields.lat.nx;
    if (j1 < 0)
        j1 = fields.lat.nb;
    if (abc)
        boundary.SnapshotH(i, j0, j1);
    kernels->updateHPlane(fields, i, j0, j1, abc ? boundary.ZRowsH(i) : ZFaceRows{});
    if (abc) {
        if (i == 1) {
            boundary.Face(true, MurAxis::X, MurSide::Near, 0, j0, j1);
            boundary.FacesYZ(true, 0, j0, j1);
            boundary.FacesYZ(true, 1, j0, j1);
        } else if (i == nx - 1) {
            boundary.Face(true, MurAxis::X, MurSide::Far, 0, j0, j1);
            boundary.FacesYZ(true, nx - 2, j0, j1);
            boundary.FacesYZ(true, nx - 1, j0, j1);
        } else if (i != 0 && i != nx - 2) {
            boundary.FacesYZ(true, i, j0, j1);
        } // planes 0 and nx − 2 wait for their x face
    }
}

void FastStepper::Impl::SignalNear(int slice)
{
    nearReady[slice].pass.store(nearPass, std::memory_order_release);
    pool.Wake(slice - 1);
    pool.Wake(slice + 1);
}

// In slice `slice`: waits until slice `from` has set its face values in
// this pass; false when the workers are being ended.
bool FastStepper::Impl::AwaitNear(int slice, int from)
{
    const std::atomic<int64_t>& ready = nearReady[from].pass;
    return pool.Await(slice, [&] { return ready.load(std::memory_order_acquire) >= nearPass; });
}

// With the H boundary first: the slice's H face values, then E of its
// planes, the lowest (which reads H of the plane below) last.
void FastStepper::Impl::SliceE(int slice, const SliceRange& r, const std::atomic<bool>& stop)
{
    const bool near = nearFirst;
    if (near) {
        nearField.ApplyPlanes(true, r.lo, r.hi, fields.lat.sx);
        SignalNear(slice);
    }
    const bool lowestLast = near && r.lo > 0;
    for (int i = lowestLast ? r.lo + 1 : r.lo; i <= r.hi; ++i) {
        PlaneE(i, boundaryStep, sourceValue);
        if (stop.load(std::memory_order_relaxed))
            return;
    }
    if (lowestLast && AwaitNear(slice, slice - 1))
        PlaneE(r.lo, boundaryStep, sourceValue);
}

// With the E boundary first: the slice's E face values, then H of its
// planes, the highest (which reads E of the plane above) last.
void FastStepper::Impl::SliceH(int slice, const SliceRange& r, const std::atomic<bool>& stop)
{
    const bool near = nearFirst;
    if (near) {
        nearField.ApplyPlanes(false, r.lo, r.hi, fields.lat.sx);
        SignalNear(slice);
    }
    const bool highestLast = near && r.hi < fields.lat.nx;
    for (int i = r.lo; i <= (highestLast ? r.hi - 1 : r.hi); ++i) {
        PlaneH(i, boundaryStep);
        if (stop.load(std::memory_order_relaxed))
            return;
    }
    if (highestLast && AwaitNear(slice, slice + 1))
        PlaneH(r.hi, boundaryStep);
}

// H of step n and E of step n + 1 in one pass over the slice's planes, in
// increasing i, each plane's operations exactly those of the two passes:
// - H of plane p reads E of planes p and p + 1, which stay at step n until
//   E of plane p is updated after it (and the next slice updates its lowest
//   plane only once H of this slice's highest one is done);
// - E of plane q reads H of planes q and q − 1 and is updated as soon as
//   both are final, that is after H of plane q, except that the H boundary
//   finishes plane 0 only with plane 1 and plane nx − 2 only with nx − 1;
// - a slice other than the last does H of its highest plane first and says
//   so; a slice other than the first updates E of its lowest plane last,
//   once the slice below has said so. Those planes are never 0, 1, nx − 2,
//   nx − 1 or nx, so their operations touch only their own plane.
void FastStepper::Impl::SliceHE(int slice, const SliceRange& r)
{
    const int nx = fields.lat.nx;
    const bool first = r.lo == 0, last = r.hi == nx;
    const bool abcH = boundaryStepH, abcE = boundaryStep;
    if (!last) {
        PlaneH(r.hi, abcH);
        edgeReady[slice].pass.store(fusedPass, std::memory_order_release);
        pool.Wake(slice + 1);
    }
    int q = first ? r.lo : r.lo + 1; // the next E plane
    const int hEnd = last ? r.hi : r.hi - 1;
    for (int p = r.lo; p <= hEnd; ++p) {
        PlaneH(p, abcH);
        for (; q <= p; ++q) {
            const bool waits = (q == 0 && p < 1) || ((q == nx - 2 || q == nx - 1) && p < nx - 1);
            if (waits)
                break;
            PlaneE(q, abcE, sourceValue);
        }
    }
    for (; q <= r.hi; ++q)
        PlaneE(q, abcE, sourceValue);
    if (first)
        return;
    const std::atomic<int64_t>& below = edgeReady[slice - 1].pass;
    if (pool.Await(slice, [&] { return below.load(std::memory_order_acquire) >= fusedPass; }))
        PlaneE(r.lo, abcE, sourceValue); // (not when the workers are being ended)
}

// Waits until the pieces this one depends on are done (those this slice
// did itself are): on the planes PrevStagePlanes names the stage before in
// its tile and in the tile before it, on SameStagePlanes's its own stage in
// its tile. False when the workers are being ended.
bool FastStepper::Impl::AwaitPlanes(int slice, const BlockPiece& piece, bool magnetic, int tile, double& waited)
{
    const int nx = fields.lat.nx;
    int prev[4], same[1];
    const int np = piece.stage > 0 ? PrevStagePlanes(nx, magnetic, piece.plane, prev) : 0;
    const int ns = SameStagePlanes(nx, magnetic, piece.plane, same);
    auto reached = [&](int plane, int t, int64_t stages) {
        const std::atomic<int64_t>& done = TileDone(plane, t);
        if (done.load(std::memory_order_acquire) >= stages)
            return true;
        const auto since = std::chrono::steady_clock::now();
        if (!pool.Await(slice, [&] { return done.load(std::memory_order_acquire) >= stages; }))
            return false;
        waited += std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
        return true;
    };
    const int64_t base = stagesBefore + piece.stage;
    for (int d = 0; d < np; ++d)
        if (!reached(prev[d], tile, base) || (tile > 0 && !reached(prev[d], tile - 1, base)))
            return false;
    for (int d = 0; d < ns; ++d)
        if (!reached(same[d], tile, base + 1))
            return false;
    return true;
}

// Tiles of `tileRows` rows, at least two of them (else whole planes), and
// enough rows that the first tile holds rows 0 … 2 and the last rows
// ny − 2 … ny at every stage (what the y faces need).
void FastStepper::Impl::PlaceTiles()
{
    tileRows = TileRowsFor(blockCount);
    tileCount = fields.lat.nb / tileRows;
}

int FastStepper::Impl::TileRowsFor(int stages) const
{
    const int nb = fields.lat.nb;
    if (tileRowsAsked == FastStepper::kAutoTileRows)
        return AutoTileRows(nb, fields.lat.nc, stages);
    const int rows = tileRowsAsked > 0 ? std::max(tileRowsAsked, stages + 2) : nb;
    return nb / rows >= 2 ? rows : nb;
}

// Tile t covers rows t·W … (t + 1)·W − 1 at the block's first stage and one
// row lower at each stage after it, the first tile starting at row 0 and the
// last one ending at ny on every stage. So each stage's rows are split among
// the tiles, and a tile's rows at stage s lie one row below its rows at
// stage s − 1. A piece (plane, tile t, stage s) then needs, of stage s − 1,
// only the pieces of tiles t and t − 1 on the planes the x schedule names:
// - E of row j reads H of rows j − 1 and j: at stage s − 1 they lie in tile
//   t, or row j − 1 at the top of tile t − 1; H of row j reads E of rows j
//   and j + 1, and tile t reached a row higher at stage s − 1;
// - the values it overwrites (stage s − 2's) are read at stage s − 1 only by
//   rows of the same tiles t and t − 1 on the same planes, so the same
//   pieces; tile t + 1 at stage s − 1 starts above the rows it writes;
// - a tile before it at a later stage works below all rows it reads or
//   writes (tile t − 1 at stage s + 1 ends a row below tile t's lowest at
//   stage s − 1), and a tile after it at an earlier stage above them.
// So tile t + 1 may run ahead of the last stages of tile t, and a count per
// plane and tile of its stages done says when a piece is final. The faces'
// old values are taken by a piece and used by it, or by the piece of the
// next plane at the same tile and stage (x = 0: planes 0 and 1; x = nx: nx − 1
// and nx); a piece that takes new ones for the same rows of that plane
// depends on that piece through the stages between them.
void FastStepper::Impl::TileRows(int t, int stage, int& j0, int& j1) const
{
    j0 = t == 0 ? 0 : t * tileRows - stage;
    j1 = t == tileCount - 1 ? fields.lat.nb : (t + 1) * tileRows - stage;
}

bool FastStepper::Impl::TilePieces(int slice, const SliceRange& r, int t, const BlockPiece* pieces, size_t count,
                                   double& waited)
{
    for (size_t n = 0; n < count; ++n) {
        const BlockPiece& piece = pieces[n];
        const BlockStage& stage = blockStages[piece.stage];
        const bool magnetic = blockMagnetic[piece.stage];
        if (!AwaitPlanes(slice, piece, magnetic, t, waited))
            return false;
        int j0 = 0, j1 = 0;
        TileRows(t, piece.stage, j0, j1);
        if (magnetic)
            PlaneH(piece.plane, stage.abc, j0, j1);
        else
            PlaneE(piece.plane, stage.abc, stage.source, j0, j1);
        TileDone(piece.plane, t).store(stagesBefore + piece.stage + 1, std::memory_order_release);
        // The boundary pieces of the slice below read this slice's own
        // pieces up to a block's stages inside it; those of this slice's
        // upper boundary lie on both sides of it.
        if (piece.plane <= r.lo + blockCount + 1)
            pool.Wake(slice - 1);
        if (piece.plane >= r.hi - blockCount - 1)
            pool.Wake(slice + 1);
    }
    return true;
}

// A slice's pieces not its own (outside its trapezoid) lie next to one of
// its two neighbours; those of a boundary between two slices, on both sides
// of it, are done by the slice below it, stage by stage in increasing x
// (the order of the pieces' dependencies across the boundary). They need
// only the two slices' own pieces and each other: a slice then waits for
// its neighbour's own pieces of a tile, which the neighbour does first,
// instead of both slices waiting for each other stage by stage.
void FastStepper::Impl::ScheduleBlock(const std::vector<SliceRange>& ranges)
{
    const size_t count = ranges.size();
    for (size_t s = 0; s < count; ++s) {
        schedulers[s].Schedule(fields.lat.nx, blockMagnetic, blockCount, ranges[s].lo, ranges[s].hi, blockPieces[s]);
        ownPieces[s] = static_cast<size_t>(schedulers[s].OwnPieces());
    }
    auto lowSide = [&](size_t s, const BlockPiece& piece) {
        return piece.plane - ranges[s].lo < ranges[s].hi - piece.plane;
    };
    for (size_t s = 0; s < count; ++s) {
        std::vector<BlockPiece>& out = boundaryPieces[s];
        out.clear();
        // The slice's first boundary pieces (below it) have no slice below
        // to take them when it is the first; there are none then.
        const std::vector<BlockPiece>& mine = blockPieces[s];
        size_t a = ownPieces[s];
        size_t b = s + 1 < count ? ownPieces[s + 1] : 0;
        const std::vector<BlockPiece>* above = s + 1 < count ? &blockPieces[s + 1] : nullptr;
        auto nextMine = [&]() -> const BlockPiece* {
            while (a < mine.size() && lowSide(s, mine[a]) && s > 0)
                ++a;
            return a < mine.size() ? &mine[a] : nullptr;
        };
        auto nextAbove = [&]() -> const BlockPiece* {
            while (above && b < above->size() && !lowSide(s + 1, (*above)[b]))
                ++b;
            return above && b < above->size() ? &(*above)[b] : nullptr;
        };
        for (;;) {
            const BlockPiece* m = nextMine();
            const BlockPiece* n = nextAbove();
            if (!m && !n)
                break;
            if (m && (!n || m->stage < n->stage || (m->stage == n->stage && m->plane < n->plane))) {
                out.push_back(*m);
                ++a;
            } else {
                out.push_back(*n);
                ++b;
            }
        }
    }
}

// The slice's pieces of the block tile by tile: a tile's own pieces (the
// trapezoid, which needs no neighbour), then the boundary pieces of the tile
// before it, whose neighbour has meanwhile done its own. A piece next to a
// neighbour wakes it (when it sleeps waiting for that plane).
void FastStepper::Impl::SliceBlock(int slice, const SliceRange& r)
{
    const std::vector<BlockPiece>& pieces = blockPieces[static_cast<size_t>(slice)];
    const std::vector<BlockPiece>& boundaryOnes = boundaryPieces[static_cast<size_t>(slice)];
    const size_t own = ownPieces[static_cast<size_t>(slice)];
    double waited = 0;
    for (int t = 0; t <= tileCount; ++t) {
        if (t < tileCount && !TilePieces(slice, r, t, pieces.data(), own, waited))
            break;
        if (t > 0 && !TilePieces(slice, r, t - 1, boundaryOnes.data(), boundaryOnes.size(), waited))
            break;
    }
    sliceWait[static_cast<size_t>(slice)].seconds = waited;
}

void FastStepper::Impl::Body(void* context, int slice, const std::atomic<bool>& stop)
{
    auto* self = static_cast<Impl*>(context);
    const SliceRange& r = self->slices[static_cast<size_t>(slice)];
    switch (self->pass) {
    case Pass::Load:
        if (self->zeroStart)
            self->fields.TouchPlanes(r.lo, r.hi);
        else
            self->fields.LoadPlanes(self->data, r.lo, r.hi);
        break;
    case Pass::Store:
        self->fields.StorePlanes(self->data, r.lo, r.hi, self->lastStore);
        break;
    case Pass::E:
        self->SliceE(slice, r, stop);
        break;
    case Pass::H:
        self->SliceH(slice, r, stop);
        break;
    case Pass::HE:
        self->SliceHE(slice, r);
        break;
    case Pass::Block:
        self->SliceBlock(slice, r);
        break;
    case Pass::NearE:
    case Pass::NearH:
        self->nearField.Apply(self->pass == Pass::NearH, slice, static_cast<int>(self->slices.size()));
        break;
    }
}

void FastStepper::Impl::RunPass(Pass which)
{
    pass = which;
    if (pool.Count() > 0)
        pool.RunPass();
    else
        for (int s = 0; s < static_cast<int>(slices.size()); ++s)
            Body(this, s, neverStop);
}

FastStepper::FastStepper(const CAParam& param, CAData& data, FastStart start)
    : m_impl(std::make_unique<Impl>(param, data, start))
{
}

FastStepper::~FastStepper()
{
    Stop();
}

bool FastStepper::Start(int slices, const std::vector<int>& processors)
{
    Impl& d = *m_impl;
    d.pool.Stop();
    d.processors = processors;
    d.slices = SplitPlanes(d.fields.lat.na, slices);
    const size_t n = d.slices.size();
    d.measuredPasses = 0;
    d.lastStep.clear();
    d.lastStep.reserve(n);
    d.timing.assign(n, SliceTiming{});
    d.proposedSizes.assign(n, 0);
    d.proposed.assign(n, SliceRange{});
    d.balancing = true;
    d.edgeReady = std::make_unique<Impl::EdgeReady[]>(n);
    d.fusedPass = 0;
    d.nearReady = std::make_unique<Impl::EdgeReady[]>(n);
    d.nearPass = 0;
    d.PrepareBlocks(n);
    const int count = static_cast<int>(n);
    if (count > 1 && !d.pool.Start(count, processors, &Impl::Body, &d)) {
        d.slices = SplitPlanes(d.fields.lat.na, 1);
        return false;
    }
    // The cells are brought in by the workers, each for its own planes.
    d.Load();
    return true;
}

void FastStepper::Impl::FlushNear()
{
    if (nearPending == NearPending::E)
        RunPass(Pass::NearE);
    else if (nearPending == NearPending::H)
        RunPass(Pass::NearH);
    nearPending = NearPending::None;
}

void FastStepper::Impl::Half(bool magnetic, int n, float S, float C)
{
    nearFirst = nearPending == (magnetic ? NearPending::E : NearPending::H) && NearWithPass() && !MurAt(n);
    if (nearFirst)
        ++nearPass;
    else
        FlushNear();
    boundaryStep = MurAt(n);
    if (!magnetic)
        SetSourceValues(S, C, sourceValue);
    RunPass(magnetic ? Pass::H : Pass::E);
    nearFirst = false;
    Measure();
    nearPending = !NearFieldAt(n) ? NearPending::None : magnetic ? NearPending::H : NearPending::E;
}

void FastStepper::StepE(int n, float S, float C)
{
    Impl& d = *m_impl;
    d.Load();
    d.Rebalance();
    d.Half(false, n, S, C);
}

void FastStepper::StepH(int n)
{
    Impl& d = *m_impl;
    d.Load();
    d.Half(true, n);
}

void FastStepper::StepHE(int nH, float S, float C)
{
    Impl& d = *m_impl;
    d.Load();
    if (d.NearFieldAt(nH) || d.NearFieldAt(nH + 1)) {
        d.Half(true, nH);
        d.Half(false, nH + 1, S, C);
        d.Rebalance();
        return;
    }
    d.FlushNear();
    d.boundaryStepH = nH > d.data.m_abcStart;
    d.boundaryStep = nH + 1 > d.data.m_abcStart;
    d.SetSourceValues(S, C, d.sourceValue);
    ++d.fusedPass;
    d.RunPass(Pass::HE);
    d.Measure();
    d.Measure(); // one fused pass stands for both passes of the balance
    d.Rebalance();
}

void FastStepper::StepBlock(const FastHalfStep* stages, int count)
{
    Impl& d = *m_impl;
    if (count <= 0)
        return;
    if (count > kMaxBlockStages)
        throw std::invalid_argument("block too long");
    for (int s = 1; s < count; ++s)
        if (stages[s].magnetic == stages[s - 1].magnetic)
            throw std::invalid_argument("block stages must alternate between E and H");
    d.Load();
    bool nearField = false;
    for (int s = 0; s < count; ++s)
        nearField = nearField || d.NearFieldAt(stages[s].n);
    if (nearField) {
        for (int s = 0; s < count; ++s) {
            if (stages[s].magnetic) {
                d.Half(true, stages[s].n);
                d.Rebalance();
            } else {
                d.Half(false, stages[s].n, stages[s].S, stages[s].C);
            }
        }
        return;
    }
    d.FlushNear();
    for (int s = 0; s < count; ++s) {
        Impl::BlockStage& stage = d.blockStages[s];
        stage.abc = stages[s].n > d.data.m_abcStart;
        d.blockMagnetic[s] = stages[s].magnetic;
        if (!stages[s].magnetic)
            d.SetSourceValues(stages[s].S, stages[s].C, stage.source);
    }
    d.blockCount = count;
    d.PlaceTiles();
    d.CountTiles();
    if (d.pool.Count() > 0) {
        d.ScheduleBlock(d.slices);
        d.RunPass(Pass::Block);
    } else { // no workers (any more): one slice of all planes, none to wait for
        const SliceRange all{0, d.fields.lat.nx};
        d.ScheduleBlock({all});
        d.SliceBlock(0, all);
    }
    d.stagesBefore += count;
    d.Measure(true);
    d.Measure(true); // one pass stands for both of the balance
    d.Rebalance();
}

bool FastStepper::SetSlicePlanes(const std::vector<int>& planes)
{
    Impl& d = *m_impl;
    if (planes.size() != d.slices.size())
        return false;
    int total = 0;
    for (int p : planes) {
        if (p < kMinPlanesPerSlice)
            return false;
        total += p;
    }
    if (total != d.fields.lat.na)
        return false;
    RangesFromSizes(planes, d.slices);
    d.balancing = false;
    return true;
}

void FastStepper::SetBlockTileRows(int rows)
{
    m_impl->tileRowsAsked = std::max(kAutoTileRows, rows);
}

int FastStepper::TileRowsFor(int stages) const
{
    return m_impl->TileRowsFor(std::clamp(stages, 1, kMaxBlockStages));
}

std::vector<int> FastStepper::SlicePlanes() const
{
    std::vector<int> planes;
    for (const SliceRange& r : m_impl->slices)
        planes.push_back(r.hi - r.lo + 1);
    return planes;
}

void FastStepper::Stop()
{
    m_impl->pool.Stop();
}

void FastStepper::StoreCells(bool last)
{
    Impl& d = *m_impl;
    d.Load();
    d.FlushNear();
    d.lastStore = last;
    if (d.pool.Count() > 0) {
        d.RunPass(Pass::Store);
        return;
    }
    // After Stop: the copy is shared by short-lived threads, one per slice
    // (a slice whose thread cannot start is copied here).
    const size_t count = d.slices.size();
    std::vector<std::thread> helpers(count);
    std::vector<char> launched(count, 0);
    for (size_t s = 1; s < count; ++s) {
        const int ideal = s < d.processors.size() ? d.processors[s] : -1;
        const SliceRange r = d.slices[s];
        launched[s] = LaunchThread(
            helpers[s], [&d, r, last] { d.fields.StorePlanes(d.data, r.lo, r.hi, last); }, ThreadPriority::Normal,
            ideal);
    }
    for (size_t s = 0; s < count; ++s)
        if (!launched[s])
            d.fields.StorePlanes(d.data, d.slices[s].lo, d.slices[s].hi, last);
    for (size_t s = 1; s < count; ++s)
        if (launched[s])
            helpers[s].join();
}

int FastStepper::SliceCount() const
{
    return static_cast<int>(m_impl->slices.size());
}

const char* FastStepper::KernelVariant() const
{
    return m_impl->kernels->name;
}

bool FastStepper::UseKernels(FastKernelVariant variant)
{
    const FastKernelSet* set = FastKernels(variant);
    if (!set)
        return false;
    m_impl->kernels = set;
    m_impl->boundary.SetKernels(*set);
    return true;
}
