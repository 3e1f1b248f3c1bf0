/*
 * Pins down the memory layout of the field store, its life cycle, and the byte format of its
 * archive record. Layout tests compare extents, strides and indices with numbers worked out by
 * hand; life cycle tests follow a store through allocation, reallocation, swap and release. Record
 * tests serialize into a memory sink and load the bytes into a second store, which must already be
 * allocated to the same size, since loading checks the record against the allocation. The valid
 * flag ties these together: allocating clears it, a complete load sets it, and a failed load
 * leaves it false.
 */
#include "fdtd/store/adata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "case/aparam.h"
#include "platform/archive.h"

namespace {
// Compares bytes, not values, so a float of -0.0 counts as non-zero because its sign bit is set.
bool AllZero(const void* p, size_t bytes)
{
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t n = 0; n < bytes; ++n)
        if (b[n] != 0)
            return false;
    return true;
}

// Gives the cells distinct contents with both signs and very small and large magnitudes. Cell 0
// holds only zeros, some of them negative, so checks of content have to look at later cells.
void FillPattern(CAData& data)
{
    for (int32_t n = 0; n < data.m_cellCount; ++n) {
        FieldCell& c = data.m_grid[n];
        c = {n * 1.0f, n * -2.0f, n * 0.5f, n * 1e-30f, n * 3.0e20f, -static_cast<float>(n)};
    }
}
} // namespace

TEST(GridStore, SmallestGridIndexing)
{
    CAData data;
    ASSERT_TRUE(data.AllocateGrid(2, 2, 2));
    EXPECT_EQ(data.m_cellCount, 27);
    EXPECT_EQ(data.m_strideX, 9);
    EXPECT_EQ(data.m_strideY, 3);
    // A grid of 2 cells has 3 nodes per axis, so the strides are 9, 3 and 1, and node (1, 2, 0)
    // lies at 1 * 9 + 2 * 3 + 0 = 15.
    EXPECT_EQ(data.Index(1, 2, 0), 15);
    EXPECT_EQ(&data.Cell(1, 2, 0), data.m_grid + 15);
    EXPECT_FALSE(data.m_valid);
}

TEST(GridStore, FaceBufferShapes)
{
    // Distinct counts along the three axes, so that a swapped extent shows.
    const int nx = 4, ny = 5, nz = 6;
    const int NA = nx + 1, NB = ny + 1, NC = nz + 1;
    CAData data;
    data.AllocateGrid(nx, ny, nz);
    EXPECT_EQ(data.m_cellCount, NA * NB * NC);
    EXPECT_EQ(data.m_strideX, NB * NC);
    EXPECT_EQ(data.m_strideY, NC);
    struct Shape {
        const char* name;
        const FaceHistory* face;
        int len0, len1, len2, s0, s1, s2;
    };
    // Near faces keep two layers along their normal and far faces three; the other two extents are
    // the node counts. The last index runs fastest, so s1 is len2 and s0 is len1 * len2. For farY
    // here that is 5 x 3 x 7 with strides 21, 7 and 1.
    const Shape shapes[] = {
        {"nearX", &data.m_nearX, 2, NB, NC, NB * NC, NC, 1},
        {"farX", &data.m_farX, 3, NB, NC, NB * NC, NC, 1},
        {"nearY", &data.m_nearY, NA, 2, NC, 2 * NC, NC, 1},
        {"farY", &data.m_farY, NA, 3, NC, 3 * NC, NC, 1},
        {"nearZ", &data.m_nearZ, NA, NB, 2, 2 * NB, 2, 1},
        {"farZ", &data.m_farZ, NA, NB, 3, 3 * NB, 3, 1},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        EXPECT_NE(s.face->data, nullptr);
        EXPECT_EQ(s.face->len0, s.len0);
        EXPECT_EQ(s.face->len1, s.len1);
        EXPECT_EQ(s.face->len2, s.len2);
        EXPECT_EQ(s.face->s0, s.s0);
        EXPECT_EQ(s.face->s1, s.s1);
        EXPECT_EQ(s.face->s2, s.s2);
        // The last element lies exactly at the end of the buffer.
        EXPECT_EQ(&s.face->At(s.len0 - 1, s.len1 - 1, s.len2 - 1) + 1,
                  s.face->data + s.len0 * s.len1 * s.len2);
    }
}

TEST(GridStore, ReallocationClearsACompleteResult)
{
    CAData data;
    data.AllocateGrid(6, 6, 4);
    FillPattern(data);
    // Five entries, one per z node of 4 cells. The second allocation keeps nz at 4, so the same
    // five entries must come back zeroed even if the memory is reused.
    std::memset(data.m_levelCoef, 0x5A, 5 * sizeof(LevelCoefficients));
    std::memset(data.m_levelAbc, 0x5A, 5 * sizeof(LevelBoundary));
    data.m_valid = true;

    data.AllocateGrid(8, 8, 4);
    EXPECT_FALSE(data.m_valid);
    EXPECT_EQ(data.m_cellCount, 9 * 9 * 5);
    EXPECT_TRUE(AllZero(data.m_grid, data.m_cellCount * sizeof(FieldCell)));
    EXPECT_TRUE(AllZero(data.m_levelCoef, 5 * sizeof(LevelCoefficients)));
    EXPECT_TRUE(AllZero(data.m_levelAbc, 5 * sizeof(LevelBoundary)));
}

TEST(GridStore, FreeGridIsHarmlessTwiceAndOnANewStore)
{
    CAData fresh;
    EXPECT_TRUE(fresh.FreeGrid());
    EXPECT_TRUE(fresh.FreeGrid());
    EXPECT_EQ(fresh.m_grid, nullptr);

    CAData data;
    data.AllocateGrid(4, 4, 2);
    data.m_valid = true;
    data.m_dt = 2.5e-9f;
    data.m_abcStart = 17;
    EXPECT_TRUE(data.FreeGrid());
    EXPECT_TRUE(data.FreeGrid());
    EXPECT_EQ(data.m_grid, nullptr);
    EXPECT_EQ(data.m_levelCoef, nullptr);
    EXPECT_EQ(data.m_levelAbc, nullptr);
    for (const FaceHistory* f :
         {&data.m_nearX, &data.m_farX, &data.m_nearY, &data.m_farY, &data.m_nearZ, &data.m_farZ})
        EXPECT_EQ(f->data, nullptr);
    EXPECT_EQ(data.m_cellCount, 0);
    EXPECT_FALSE(data.m_valid);
    // Strides, extents and the run's timing stay.
    EXPECT_EQ(data.m_strideX, 15);
    EXPECT_EQ(data.m_strideY, 3);
    EXPECT_EQ(data.m_farZ.len2, 3);
    EXPECT_EQ(data.m_dt, 2.5e-9f);
    EXPECT_EQ(data.m_abcStart, 17);
}

TEST(GridRecord, WithoutFieldIsFiveBytes)
{
    CAData data;
    data.AllocateGrid(4, 4, 2);
    data.m_revision = 9; // written as 0 whatever it holds
    MemorySink sink;
    Archive ar(sink);
    data.Serialize(ar);
    ar.Close();
    // Four bytes of revision, then one flag byte of 0 for no valid field; no counts, strides or
    // cells follow.
    EXPECT_EQ(sink.m_bytes, std::string(5, '\0'));
}

TEST(GridRecord, CellsAsLittleEndianFloatsAndBack)
{
    CAData data;
    data.AllocateGrid(2, 2, 2);
    FillPattern(data);
    data.m_grid[1] = {1.0f, -2.0f, 0.5f, 0.0f, -0.0f, 1.2566371e-6f};
    data.m_valid = true;
    MemorySink sink;
    {
        Archive ar(sink);
        data.Serialize(ar);
        ar.Close();
    }
    // Revision, flag, three 32-bit integers (count, stride x, stride y), then 27 cells of six
    // floats: 665 bytes.
    ASSERT_EQ(sink.m_bytes.size(), 4u + 1 + 12 + 27 * 24);
    // The length is passed because the literal holds zero bytes that would otherwise end the
    // string. 0x1B is the count of 27, followed by the strides 9 and 3.
    const std::string head("\0\0\0\0\x01\x1B\0\0\0\x09\0\0\0\x03\0\0\0", 17);
    EXPECT_EQ(sink.m_bytes.substr(0, 17), head);
    const std::string cell1("\0\0\x80\x3F\0\0\0\xC0\0\0\0\x3F\0\0\0\0\0\0\0\x80\xB9\xA9\xA8\x35", 24);
    EXPECT_EQ(sink.m_bytes.substr(17 + 24, 24), cell1);

    CAData back;
    back.AllocateGrid(2, 2, 2);
    MemorySource source(sink.m_bytes.data(), sink.m_bytes.size());
    Archive in(source);
    back.Serialize(in);
    EXPECT_TRUE(back.m_valid);
    // A comparison of bits, so the -0.0 in cell 1 must keep its sign, which comparing floats would
    // not show.
    EXPECT_EQ(std::memcmp(back.m_grid, data.m_grid, 27 * sizeof(FieldCell)), 0);
}

TEST(GridRecord, LoadRefusesWhatDoesNotFitTheAllocation)
{
    struct Case {
        const char* what;
        int32_t count, strideX, strideY;
    };
    // Each row departs from the fitting record (27, 9, 3) in one number, so each check is tested
    // by itself.
    const Case cases[] = {
        {"count too large", 28, 9, 3},
        {"count too small", 26, 9, 3},
        {"negative count", -27, 9, 3},
        {"stride x", 27, 8, 3},
        {"stride y", 27, 9, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySink sink;
        {
            Archive ar(sink);
            ar.WriteInt32(0);
            ar.WriteByte(1);
            ar.WriteInt32(c.count);
            ar.WriteInt32(c.strideX);
            ar.WriteInt32(c.strideY);
            // Thirty cells are more than the largest count of 28 needs, so the refusal cannot come
            // from running out of data. The bytes are non-zero, so any cell loaded before the
            // refusal would show in the AllZero check.
            std::string cells(30 * 24, '\x7F');
            ar.WriteBytes(cells.data(), cells.size());
            ar.Close();
        }
        CAData data;
        data.AllocateGrid(2, 2, 2);
        MemorySource source(sink.m_bytes.data(), sink.m_bytes.size());
        Archive in(source);
        EXPECT_THROW(data.Serialize(in), ArchiveError);
        EXPECT_FALSE(data.m_valid);
        EXPECT_TRUE(AllZero(data.m_grid, 27 * sizeof(FieldCell)));
    }

    // A record with data for a store that was never allocated.
    const std::string head("\0\0\0\0\x01\x1B\0\0\0\x09\0\0\0\x03\0\0\0", 17);
    CAData empty;
    MemorySource source(head.data(), head.size());
    Archive in(source);
    EXPECT_THROW(empty.Serialize(in), ArchiveError);
}

TEST(GridRecord, CutInsideTheCellsLeavesNoValidField)
{
    CAData data;
    data.AllocateGrid(2, 2, 2);
    FillPattern(data);
    data.m_valid = true;
    MemorySink sink;
    {
        Archive ar(sink);
        data.Serialize(ar);
        ar.Close();
    }
    CAData back;
    back.AllocateGrid(2, 2, 2);
    // One byte short: the header fits and its flag says there is a field, but the last float of
    // the last cell is incomplete.
    MemorySource source(sink.m_bytes.data(), sink.m_bytes.size() - 1);
    Archive in(source);
    EXPECT_THROW(back.Serialize(in), ArchiveError);
    EXPECT_FALSE(back.m_valid);
}

TEST(GridStore, RecordsTheDimensionsItWasAllocatedFor)
{
    CAData data;
    EXPECT_EQ(data.m_nx + data.m_ny + data.m_nz, 0);
    data.AllocateGrid(6, 6, 4);
    data.AllocateGrid(9, 7, 5);
    EXPECT_EQ(data.m_nx, 9);
    EXPECT_EQ(data.m_ny, 7);
    EXPECT_EQ(data.m_nz, 5);

    CAData other;
    other.Swap(data);
    // The dimensions travel with the grid in a swap, and data takes over the zeros of the store
    // that was never allocated.
    EXPECT_EQ(other.m_nx, 9);
    EXPECT_EQ(other.m_nz, 5);
    EXPECT_EQ(data.m_nx, 0);

    other.FreeGrid();
    EXPECT_EQ(other.m_nx + other.m_ny + other.m_nz, 0);
}

// The gate of every reader of cells: a complete field allocated for
// exactly the case's cell counts.
TEST(GridStore, CellsMatchOnlyTheCaseTheFieldWasComputedFor)
{
    struct Row {
        const char* what;
        int nx, ny, nz; // the case's counts
        bool valid, allocated, match;
    };
    const Row rows[] = {
        {"same counts, complete field", 21, 21, 11, true, true, true},
        {"field not complete", 21, 21, 11, false, true, false},
        {"no grid", 21, 21, 11, true, false, false},
        {"x cells differ", 23, 21, 11, true, true, false},
        {"y cells differ", 21, 19, 11, true, true, false},
        {"z cells differ", 21, 21, 13, true, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CAParam param;
        param.m_xCells = r.nx;
        param.m_yCells = r.ny;
        param.m_zCells = r.nz;
        CAData data;
        if (r.allocated)
            data.AllocateGrid(21, 21, 11);
        // Set after AllocateGrid, which clears the flag. In the row without a grid the flag alone
        // is true, and that must not count as a match.
        data.m_valid = r.valid;
        EXPECT_EQ(CellsMatch(param, data), r.match);
    }
}
