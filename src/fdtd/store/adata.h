#pragma once
// The grid store: the field of every Yee node, the per-level update and
// boundary coefficients, the boundary history buffers and the run's timing.
#include <cstdint>
#include <memory>

class Archive;
class CAParam;
struct NearFieldTable; // fdtd/near_field_table.h

// The cell record of node (i, j, k): six floats at the Yee positions
// ex (i+½, j, k), ey (i, j+½, k), ez (i, j, k+½),
// hx (i, j+½, k+½), hy (i+½, j, k+½), hz (i+½, j+½, k).
struct FieldCell {
    float ex, ey, ez, hx, hy, hz;
};
static_assert(sizeof(FieldCell) == 24);

struct LevelCoefficients {
    float caX, cbX, caY, cbY, caZ, cbZ, daX, dbX, daY, dbY, daZ, dbZ;
};
static_assert(sizeof(LevelCoefficients) == 48);

struct LevelBoundary {
    float mur;     // (v·dt − dx)/(v·dt + dx)
    float courant; // v·dt/dx
};
static_assert(sizeof(LevelBoundary) == 8);

// A copy of the two or three lattice planes next to one face; element
// (a, b, c) is data[a·s0 + b·s1 + c].
struct FaceHistory {
    FieldCell* data = nullptr;
    int32_t len0 = 0, len1 = 0, len2 = 0;
    int32_t s0 = 0, s1 = 0, s2 = 0;

    FieldCell& At(int a, int b, int c) { return data[a * s0 + b * s1 + c]; }
    const FieldCell& At(int a, int b, int c) const { return data[a * s0 + b * s1 + c]; }
};

// The start of the grid record: revision word, flag, and, when the flag is
// set, the stored cell count and strides. A loader reads it first so that it
// can check the stored sizes before it allocates anything.
struct GridRecordHeader {
    int32_t revision = 0;
    bool valid = false;
    int32_t cellCount = 0; // only when valid
    int32_t strideX = 0;
    int32_t strideY = 0;
};

// Reads the header of a grid record (ArchiveError at the end of the data).
GridRecordHeader ReadGridRecordHeader(Archive& ar);

class CAData {
public:
    CAData() = default;
    ~CAData(); // releases whatever is still allocated
    CAData(const CAData&) = delete;
    CAData& operator=(const CAData&) = delete;

    bool m_valid = false;
    CAParam* m_param = nullptr; // not owned
    FieldCell* m_grid = nullptr;
    FaceHistory m_nearX, m_farX, m_nearY, m_farY, m_nearZ, m_farZ;
    int32_t m_cellCount = 0;
    int32_t m_strideX = 0;
    int32_t m_strideY = 0;
    LevelCoefficients* m_levelCoef = nullptr;
    LevelBoundary* m_levelAbc = nullptr;
    float m_dt = 1.0e-6f;
    int32_t m_abcStart = 0;
    // The near-field boundary's tables and switch step, for a run of the
    // accurate choice; null for a standard run. Made by the set-up, not
    // stored.
    std::shared_ptr<const NearFieldTable> m_nearField;
    int32_t m_revision = 0;
    // The cell counts (nx, ny, nz) the arrays were allocated for; all zero
    // while nothing is allocated. Not stored: a load allocates for the
    // loaded case.
    int32_t m_nx = 0;
    int32_t m_ny = 0;
    int32_t m_nz = 0;

    // Node index of (i, j, k).
    int64_t Index(int i, int j, int k) const
    {
        return int64_t{i} * m_strideX + int64_t{j} * m_strideY + k;
    }
    FieldCell& Cell(int i, int j, int k) { return m_grid[Index(i, j, k)]; }
    const FieldCell& Cell(int i, int j, int k) const { return m_grid[Index(i, j, k)]; }

    // Frees any previous arrays, allocates zeroed cells and tables for
    // (nx+1)(ny+1)(nz+1) nodes and the six face buffers, and records
    // (nx, ny, nz). Throws
    // std::bad_alloc on failure; never returns false.
    bool AllocateGrid(int nx, int ny, int nz);
    // Releases every array; m_valid false, dimensions zero. Always true;
    // harmless when empty.
    bool FreeGrid();

    // Exchanges everything with another store (m_param included).
    void Swap(CAData& other) noexcept;

    // Stores or loads the grid record, by the archive's direction. Loading
    // needs the store allocated for the loaded dimensions.
    void Serialize(Archive& ar);
    // Stores the grid record up to the cells: the revision word, the flag
    // and, for a computed field, the cell count and strides. The cells follow
    // as m_grid's bytes on a little-endian host.
    void StoreGridRecordHeader(Archive& ar) const;
    // The rest of a grid record after its header: the cells when the flag is
    // set. The stored count and strides must be those of the allocation, or
    // ArchiveError is raised before any cell is read. m_valid becomes true
    // only once every cell was read.
    void LoadGridRecord(Archive& ar, const GridRecordHeader& header);
};

// True when the grid holds a computed field for exactly the case's cell
// counts. Every reader of cells outside the engine asks this first and, when
// it is false, behaves as if there were no data: entries taken without
// validation can leave counts in the case that the grid was not made for.
bool CellsMatch(const CAParam& param, const CAData& data);
