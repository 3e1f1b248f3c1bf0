#include "fdtd/fast/fields.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "fdtd/store/adata.h"
#include "platform/memory.h"

namespace {
constexpr size_t kAlign = 64;
// Blocks from this size on are mapped directly, so that they can be backed
// by huge pages (every half step reads the field arrays end to end) and their
// pages are given memory by the thread that first writes them.
constexpr size_t kMapThreshold = size_t{4} << 20;
// Floats between two writes that give a fresh array its pages (one a page).
constexpr int64_t kPageFloats = 4096 / sizeof(float);
// Floats of each array stored back between two releases of their pages:
// small, since every slice holds one such block of both copies at a time.
constexpr int64_t kReleaseFloats = int64_t{1} << 15;

size_t ByteSize(size_t count)
{
    if (count > (SIZE_MAX - kAlign) / sizeof(float))
        throw std::bad_alloc();
    size_t bytes = count * sizeof(float);
    return (bytes + kAlign - 1) / kAlign * kAlign;
}

float* Allocate(size_t count)
{
    size_t bytes = ByteSize(count == 0 ? 1 : count);
    if (bytes >= kMapThreshold) {
        if (void* p = MapZeroPages(bytes)) {
            AdviseHugePages(p, bytes);
            return static_cast<float*>(p); // zero pages, page aligned
        }
        throw std::bad_alloc();
    }
    void* p = std::aligned_alloc(kAlign, bytes);
    if (!p)
        throw std::bad_alloc();
    std::memset(p, 0, bytes);
    return static_cast<float*>(p);
}

void Release(float* p, size_t count)
{
    if (!p)
        return;
    size_t bytes = ByteSize(count == 0 ? 1 : count);
    if (bytes >= kMapThreshold) {
        UnmapPages(p, bytes);
        return;
    }
    std::free(p);
}
} // namespace

AlignedFloats::AlignedFloats(size_t count) : m_data(Allocate(count)), m_count(count) {}

AlignedFloats::~AlignedFloats()
{
    Release(m_data, m_count);
}

AlignedFloats::AlignedFloats(AlignedFloats&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_count(std::exchange(other.m_count, 0))
{
}

AlignedFloats& AlignedFloats::operator=(AlignedFloats&& other) noexcept
{
    if (this != &other) {
        Release(m_data, m_count);
        m_data = std::exchange(other.m_data, nullptr);
        m_count = std::exchange(other.m_count, 0);
    }
    return *this;
}

FastFields::FastFields(int nx, int ny, int nz, const CAData& data)
{
    lat.nx = nx;
    lat.ny = ny;
    lat.nz = nz;
    lat.na = nx + 1;
    lat.nb = ny + 1;
    lat.nc = nz + 1;
    lat.sy = lat.nc;
    lat.sx = int64_t{lat.nb} * lat.nc;
    lat.nodes = lat.sx * lat.na;

    for (AlignedFloats& cells : m_cells)
        cells = AlignedFloats(static_cast<size_t>(lat.nodes));
    ex = m_cells[0].Data();
    ey = m_cells[1].Data();
    ez = m_cells[2].Data();
    hx = m_cells[3].Data();
    hy = m_cells[4].Data();
    hz = m_cells[5].Data();

    // Fourteen member arrays of nc levels, each starting on its own cache line.
    const size_t nc = static_cast<size_t>(lat.nc);
    const size_t step = (nc + 15) / 16 * 16;
    m_levels = AlignedFloats(14 * step);
    float* base = m_levels.Data();
    float* member[14];
    for (int m = 0; m < 14; ++m)
        member[m] = base + m * step;
    for (size_t k = 0; k < nc; ++k) {
        const LevelCoefficients& c = data.m_levelCoef[k];
        const float values[12] = {c.caX, c.cbX, c.caY, c.cbY, c.caZ, c.cbZ,
                                  c.daX, c.dbX, c.daY, c.dbY, c.daZ, c.dbZ};
        for (int m = 0; m < 12; ++m)
            member[m][k] = values[m];
        member[12][k] = data.m_levelAbc[k].mur;
        member[13][k] = data.m_levelAbc[k].courant;
    }
    caX = member[0];
    cbX = member[1];
    caY = member[2];
    cbY = member[3];
    caZ = member[4];
    cbZ = member[5];
    daX = member[6];
    dbX = member[7];
    daY = member[8];
    dbY = member[9];
    daZ = member[10];
    dbZ = member[11];
    mur = member[12];
    courant = member[13];
}

void FastFields::TouchPlanes(int lo, int hi)
{
    const int64_t begin = lo * lat.sx;
    const int64_t end = (hi + 1) * lat.sx;
    for (float* a : {ex, ey, ez, hx, hy, hz}) {
        // The arrays start zero: writing a zero only gives a page its memory.
        for (int64_t n = begin; n < end; n += kPageFloats)
            a[n] = 0.0f;
        a[end - 1] = 0.0f;
    }
}

void FastFields::LoadPlanes(const CAData& data, int lo, int hi)
{
    const int64_t begin = lo * lat.sx;
    const int64_t end = (hi + 1) * lat.sx;
    const FieldCell* cells = data.m_grid;
    for (int64_t n = begin; n < end; ++n) {
        const FieldCell& c = cells[n];
        ex[n] = c.ex;
        ey[n] = c.ey;
        ez[n] = c.ez;
        hx[n] = c.hx;
        hy[n] = c.hy;
        hz[n] = c.hz;
    }
}

void FastFields::StorePlanes(CAData& data, int lo, int hi, bool release)
{
    if (!release || ByteSize(static_cast<size_t>(lat.nodes)) < kMapThreshold) {
        StoreRange(data, lo * lat.sx, (hi + 1) * lat.sx);
        return;
    }
    // Block by block, each block's pages given back once it is stored, so
    // that the run layout and the grid store are never both whole in memory.
    const int64_t end = (hi + 1) * lat.sx;
    for (int64_t from = lo * lat.sx; from < end;) {
        const int64_t to = std::min(end, from + kReleaseFloats);
        StoreRange(data, from, to);
        for (float* a : {ex, ey, ez, hx, hy, hz})
            ReleasePages(a + from, static_cast<size_t>(to - from) * sizeof(float));
        from = to;
    }
}

void FastFields::StoreRange(CAData& data, int64_t begin, int64_t end) const
{
    FieldCell* cells = data.m_grid;
    for (int64_t n = begin; n < end; ++n) {
        FieldCell& c = cells[n];
        c.ex = ex[n];
        c.ey = ey[n];
        c.ez = ez[n];
        c.hx = hx[n];
        c.hy = hy[n];
        c.hz = hz[n];
    }
}
