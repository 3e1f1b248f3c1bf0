/*
 * Owns the memory behind the grid store: allocation, release, exchange and the test of whether the
 * cells fit a case. AllocateGrid sizes everything from the three cell counts through saturating
 * 32-bit products, and an allocation that fails throws. Arrays obtained before the throw stay in
 * their members, where the next AllocateGrid or the destructor finds them. FreeGrid is the common
 * release path and nulls each pointer, so running it twice is harmless.
 */
#include "fdtd/store/adata.h"

#include "case/aparam.h"
#include "platform/memory.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

namespace {
// Byte sizes are computed in 32 bits; a product that overflows becomes the
// largest unsigned value, so that the allocation fails.
uint32_t Mul32(uint32_t a, uint32_t b)
{
    uint64_t p = uint64_t{a} * b;
    return p > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                    : static_cast<uint32_t>(p);
}

template <typename T>
T* AllocZeroed(uint32_t count)
{
    uint32_t bytes = Mul32(count, sizeof(T));
    // The saturated product doubles as the overflow mark. With 24-byte cells the largest count
    // that passes is 178956970.
    if (bytes == std::numeric_limits<uint32_t>::max())
        throw std::bad_alloc();
    // calloc: large blocks come as untouched zero pages.
    void* p = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (!p)
        throw std::bad_alloc();
    return static_cast<T*>(p);
}

// Like AllocZeroed but with indeterminate contents, so the caller must write elements before
// reading them.
template <typename T>
T* AllocRaw(uint32_t count)
{
    uint32_t bytes = Mul32(count, sizeof(T));
    if (bytes == std::numeric_limits<uint32_t>::max())
        throw std::bad_alloc();
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (!p)
        throw std::bad_alloc();
    return static_cast<T*>(p);
}

void AllocFace(FaceHistory& face, int len0, int len1, int len2, int s0, int s1)
{
    face.len0 = len0;
    face.len1 = len1;
    face.len2 = len2;
    face.s0 = s0;
    face.s1 = s1;
    face.s2 = 1;
    face.data = AllocRaw<FieldCell>(Mul32(Mul32(len0, len1), len2));
}

void ReleaseFace(FaceHistory& face)
{
    std::free(face.data);
    face.data = nullptr;
}
} // namespace

CAData::~CAData()
{
    FreeGrid();
}

bool CAData::AllocateGrid(int nx, int ny, int nz)
{
    if (m_grid)
        FreeGrid();
    if (nx < 0 || ny < 0 || nz < 0)
        throw std::bad_alloc();
    const uint32_t na = static_cast<uint32_t>(nx) + 1;
    const uint32_t nb = static_cast<uint32_t>(ny) + 1;
    const uint32_t nc = static_cast<uint32_t>(nz) + 1;
    const uint32_t count = Mul32(Mul32(na, nb), nc);
    // The count is kept as a signed 32-bit value. Since na is at least 1, passing this check also
    // means that nb * nc below cannot wrap.
    if (count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        throw std::bad_alloc();
    m_grid = AllocZeroed<FieldCell>(count);
    m_cellCount = static_cast<int32_t>(count);
    // For 2 x 3 x 4 cells there are 3 x 4 x 5 = 60 nodes with strides 20 and 5, so node (1, 2, 3)
    // has index 20 + 10 + 3 = 33.
    m_strideX = static_cast<int32_t>(nb * nc);
    m_strideY = static_cast<int32_t>(nc);
    m_levelCoef = AllocZeroed<LevelCoefficients>(nc);
    m_levelAbc = AllocZeroed<LevelBoundary>(nc);
    m_valid = false;
    const int NA = static_cast<int>(na), NB = static_cast<int>(nb), NC = static_cast<int>(nc);
    // Near faces hold two planes and far faces three; the short dimension sits on the face's own
    // axis, and s0 is always len1 * len2.
    AllocFace(m_nearX, 2, NB, NC, NB * NC, NC);
    AllocFace(m_farX, 3, NB, NC, NB * NC, NC);
    AllocFace(m_nearY, NA, 2, NC, 2 * NC, NC);
    AllocFace(m_farY, NA, 3, NC, 3 * NC, NC);
    AllocFace(m_nearZ, NA, NB, 2, 2 * NB, 2);
    AllocFace(m_farZ, NA, NB, 3, 3 * NB, 3);
    m_nx = nx;
    m_ny = ny;
    m_nz = nz;
    return true;
}

bool CAData::FreeGrid()
{
    // Needs the cell count, so it must run before the count is cleared and while the block is
    // still allocated.
    if (m_grid)
        ReleasePagesInParallel(m_grid, static_cast<size_t>(m_cellCount) * sizeof(FieldCell));
    std::free(m_grid);
    m_grid = nullptr;
    m_cellCount = 0;
    std::free(m_levelCoef);
    m_levelCoef = nullptr;
    std::free(m_levelAbc);
    m_levelAbc = nullptr;
    for (FaceHistory* face : {&m_nearX, &m_farX, &m_nearY, &m_farY, &m_nearZ, &m_farZ})
        ReleaseFace(*face);
    m_nearField.reset();
    m_nx = m_ny = m_nz = 0;
    m_valid = false;
    return true;
}

// Exchanges pointers without copying cells, so each array keeps exactly one owner. A member added
// to the class must be added here too.
void CAData::Swap(CAData& other) noexcept
{
    std::swap(m_valid, other.m_valid);
    std::swap(m_param, other.m_param);
    std::swap(m_grid, other.m_grid);
    std::swap(m_nearX, other.m_nearX);
    std::swap(m_farX, other.m_farX);
    std::swap(m_nearY, other.m_nearY);
    std::swap(m_farY, other.m_farY);
    std::swap(m_nearZ, other.m_nearZ);
    std::swap(m_farZ, other.m_farZ);
    std::swap(m_cellCount, other.m_cellCount);
    std::swap(m_strideX, other.m_strideX);
    std::swap(m_strideY, other.m_strideY);
    std::swap(m_levelCoef, other.m_levelCoef);
    std::swap(m_levelAbc, other.m_levelAbc);
    std::swap(m_dt, other.m_dt);
    std::swap(m_abcStart, other.m_abcStart);
    std::swap(m_nearField, other.m_nearField);
    std::swap(m_revision, other.m_revision);
    std::swap(m_nx, other.m_nx);
    std::swap(m_ny, other.m_ny);
    std::swap(m_nz, other.m_nz);
}

bool CellsMatch(const CAParam& param, const CAData& data)
{
    // Compares each count, because 2 x 3 x 4 and 4 x 3 x 2 cells give equal node totals but
    // different strides.
    return data.m_valid && data.m_grid != nullptr && data.m_nx == param.m_xCells &&
           data.m_ny == param.m_yCells && data.m_nz == param.m_zCells;
}
