#pragma once
// The field of a fast run: one array per component (same node index as the
// cell records), the per-level coefficients one array per member, and the
// lattice sizes the kernels and the boundary need.
#include <cstddef>
#include <cstdint>

class CAData;

// A 64-byte aligned float array owned by one object (large blocks are also
// offered to the system as huge pages).
class AlignedFloats {
public:
    AlignedFloats() = default;
    explicit AlignedFloats(size_t count); // zero-filled; throws std::bad_alloc
    ~AlignedFloats();
    AlignedFloats(AlignedFloats&& other) noexcept;
    AlignedFloats& operator=(AlignedFloats&& other) noexcept;
    AlignedFloats(const AlignedFloats&) = delete;
    AlignedFloats& operator=(const AlignedFloats&) = delete;

    float* Data() const { return m_data; }
    size_t Size() const { return m_count; }

private:
    float* m_data = nullptr;
    size_t m_count = 0;
};

struct FastLattice {
    int nx = 0, ny = 0, nz = 0;     // cell counts
    int na = 0, nb = 0, nc = 0;     // node counts nx + 1, ny + 1, nz + 1
    int64_t sx = 0, sy = 0;         // node strides along x and y (k is 1)
    int64_t nodes = 0;              // na·nb·nc
};

class FastFields {
public:
    // Sizes from the case, coefficients and cells from the set-up store.
    FastFields(int nx, int ny, int nz, const CAData& data);

    // Copies the cell records of planes i = lo … hi in.
    void LoadPlanes(const CAData& data, int lo, int hi);
    // Gives the (zero) arrays of planes lo … hi their memory, from the
    // calling thread, without reading the grid store.
    void TouchPlanes(int lo, int hi);
    // Copies planes lo … hi back into the cell records. With `release` the
    // run is over: the arrays' pages of those planes are given back to the
    // system as they are stored, and read as zeros afterwards.
    void StorePlanes(CAData& data, int lo, int hi, bool release = false);

    FastLattice lat;

    float* ex = nullptr;
    float* ey = nullptr;
    float* ez = nullptr;
    float* hx = nullptr;
    float* hy = nullptr;
    float* hz = nullptr;

    // Per level k = 0 … nz.
    const float* caX = nullptr;
    const float* cbX = nullptr;
    const float* caY = nullptr;
    const float* cbY = nullptr;
    const float* caZ = nullptr;
    const float* cbZ = nullptr;
    const float* daX = nullptr;
    const float* dbX = nullptr;
    const float* daY = nullptr;
    const float* dbY = nullptr;
    const float* daZ = nullptr;
    const float* dbZ = nullptr;
    const float* mur = nullptr;
    const float* courant = nullptr;

private:
    void StoreRange(CAData& data, int64_t begin, int64_t end) const;

    AlignedFloats m_cells[6];
    AlignedFloats m_levels;
};
