#include "fdtd/fast/block_schedule.h"

#include <algorithm>
#include <stdexcept>

int AutoTileRows(int nb, int nc, int stages)
{
    const double rowBytes = 6.0 * sizeof(float) * nc * (stages / 2 + 2);
    const int rows = std::max(stages + 2, static_cast<int>(kBlockTileBytes / rowBytes));
    return nb / rows >= 2 ? rows : nb;
}

// E of plane q reads H of planes q − 1 and q. H of plane 0 is final only
// with the x face done with plane 1, H of plane nx − 2 only with the one done
// with plane nx − 1: so E of plane 0 also waits for H of plane 1, and E of
// planes nx − 2 and nx − 1 for H of plane nx − 1.
// H of plane p reads E of planes p and p + 1. E of plane nx − 1 is final only
// with the x face done with plane nx: so H of planes nx − 2 and nx − 1 also
// wait for E of plane nx (E of plane 0 is finished by plane 1, which they
// read anyway).
// The planes a piece overwrites are read in the stage before only by pieces
// in the same lists, so these lists also keep every value alive as long as
// it is read.
int PrevStagePlanes(int nx, bool magnetic, int p, int out[4])
{
    int n = 0;
    if (!magnetic) {
        if (p >= 1)
            out[n++] = p - 1;
        out[n++] = p;
        if (p == 0)
            out[n++] = 1;
        if (p == nx - 2 || p == nx - 1)
            out[n++] = nx - 1;
    } else {
        out[n++] = p;
        if (p + 1 <= nx)
            out[n++] = p + 1;
        if (p == nx - 2 || p == nx - 1)
            out[n++] = nx;
    }
    return n;
}

// The x face at x = 0 is applied with plane 1 and reads plane 0 of the same
// stage (its snapshot); the one at x = nx with plane nx (E) or nx − 1 (H),
// reading the plane below.
int SameStagePlanes(int nx, bool magnetic, int p, int out[1])
{
    if (p == 1) {
        out[0] = 0;
        return 1;
    }
    if ((!magnetic && p == nx) || (magnetic && p == nx - 1)) {
        out[0] = p - 1;
        return 1;
    }
    return 0;
}

void BlockScheduler::Schedule(int nx, const bool* magnetic, int stages, int lo, int hi,
                              std::vector<BlockPiece>& pieces)
{
    pieces.clear();
    m_own = 0;
    const int width = hi - lo + 1;
    if (stages <= 0 || width <= 0)
        return;
    const size_t cells = static_cast<size_t>(stages) * static_cast<size_t>(width);
    m_inside.assign(cells, 0);
    m_done.assign(cells, 0);
    m_next.assign(static_cast<size_t>(stages), lo);
    auto at = [&](int stage, int p) { return static_cast<size_t>(stage) * width + (p - lo); };
    auto ownsAll = [&](int stage, const int* planes, int count, const std::vector<uint8_t>& set) {
        for (int d = 0; d < count; ++d) {
            const int q = planes[d];
            if (q < lo || q > hi || !set[at(stage, q)])
                return false;
        }
        return true;
    };

    // The trapezoid: in the first stage every plane of the slice (the stage
    // before it is the previous block's, all final); in each later one the
    // planes whose dependencies all lie in the trapezoid.
    for (int p = lo; p <= hi; ++p)
        m_inside[at(0, p)] = 1;
    for (int s = 1; s < stages; ++s)
        for (int p = lo; p <= hi; ++p) {
            int prev[4], same[1];
            const int np = PrevStagePlanes(nx, magnetic[s], p, prev);
            const int ns = SameStagePlanes(nx, magnetic[s], p, same);
            m_inside[at(s, p)] = ownsAll(s - 1, prev, np, m_inside) && ownsAll(s, same, ns, m_inside);
        }

    // Its wavefront: in each round every stage takes its next plane if what
    // that needs is already ordered.
    for (bool more = true; more;) {
        more = false;
        bool progress = false;
        for (int s = 0; s < stages; ++s) {
            int& p = m_next[static_cast<size_t>(s)];
            while (p <= hi && !m_inside[at(s, p)])
                ++p;
            if (p > hi)
                continue;
            more = true;
            int prev[4], same[1];
            const int np = s > 0 ? PrevStagePlanes(nx, magnetic[s], p, prev) : 0;
            const int ns = SameStagePlanes(nx, magnetic[s], p, same);
            if ((s > 0 && !ownsAll(s - 1, prev, np, m_done)) || !ownsAll(s, same, ns, m_done))
                continue;
            pieces.push_back({p, s});
            m_done[at(s, p)] = 1;
            ++p;
            progress = true;
        }
        if (more && !progress)
            throw std::logic_error("block schedule: no piece can run");
    }
    m_own = static_cast<int>(pieces.size());

    // The rest, stage by stage, each in increasing x (a piece's same-stage
    // dependency is the plane below it).
    for (int s = 1; s < stages; ++s)
        for (int p = lo; p <= hi; ++p)
            if (!m_inside[at(s, p)])
                pieces.push_back({p, s});
}
