// The arrays streamed in slabs by several threads: whatever the slab size
// and the thread count, the files are those the whole arrays give, also for
// grids whose planes do not divide into the slabs evenly.
#include <hdf5.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include "export/field_arrays.h"
#include "export_fixture.h"

namespace export_test {
namespace {

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// True when two HDF5 files are the same bytes but for the modification
// times the library stamps on each dataset when it is made (a message of
// version 1, three reserved bytes and the seconds since 1970, which differ
// between files made in different seconds). `stamps`: at most as many such
// times may differ.
bool SameButForTimes(const std::string& a, const std::string& b, size_t stamps)
{
    if (a.size() != b.size())
        return false;
    const int64_t now = std::time(nullptr);
    auto seconds = [](const std::string& f, size_t at) {
        uint32_t v;
        std::memcpy(&v, f.data() + at, sizeof v);
        return int64_t{v};
    };
    auto isStamp = [&](size_t at) {
        if (at < 4 || at + 4 > a.size() || a[at - 4] != 1 || a.compare(at - 3, 3, std::string(3, '\0')) != 0 ||
            b.compare(at - 4, 4, a, at - 4, 4) != 0)
            return false;
        for (const std::string* f : {&a, &b})
            if (std::abs(seconds(*f, at) - now) > 24 * 3600)
                return false;
        return true;
    };
    std::set<size_t> seen;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        bool stamped = false;
        for (size_t at = i >= 3 ? i - 3 : 0; at <= i && !stamped; ++at)
            if (isStamp(at)) {
                seen.insert(at);
                stamped = true;
            }
        if (!stamped)
            return false;
    }
    return seen.size() <= stamps;
}

struct Grid {
    int nx, ny, nz; // cells
};

// The large arrays filled in the file's pages wherever the file system
// allows (the folder of the tests may be on a disk), or written.
constexpr ExportSlabs::InPages kWhereAllowed = ExportSlabs::InPages::WhereAllowed;
constexpr ExportSlabs::InPages kNever = ExportSlabs::InPages::Never;

// Odd sizes, one cell thick, and the fixture's own.
const Grid kGrids[] = {{6, 4, 8}, {1, 1, 1}, {41, 41, 21}, {2, 7, 3}};

// Slabs in planes: one plane, a number that leaves a short last slab, all.
const int kSlabPlanes[] = {1, 3, 5};
const int kThreads[] = {1, 2, 3};

class SlabExportTest : public ExportTest {
protected:
    void UseGrid(const Grid& g)
    {
        m_param.m_xCells = g.nx;
        m_param.m_yCells = g.ny;
        m_param.m_zCells = g.nz;
        ASSERT_TRUE(m_data.AllocateGrid(g.nx, g.ny, g.nz));
        for (int64_t n = 0; n < m_data.m_cellCount; ++n) {
            float* f = &m_data.m_grid[n].ex;
            for (int c = 0; c < 6; ++c)
                f[c] = static_cast<float>((n * 7 + c * 3) % 23) * ((n + c) % 2 ? 0.37f : -0.11f) + 1e-3f * c;
        }
        m_data.m_valid = true;
        m_lattice = {g.nx + 1, g.ny + 1, g.nz + 1, m_param.m_cellSizeCm / 100.0};
    }

    // A slab size of `planes` planes of an array: x planes in the HDF5 file
    // (where the points, three values a node, get a third as many), z
    // planes in the VTK file.
    size_t SlabBytes(int planes, bool vti) const
    {
        const size_t plane = vti ? size_t(m_lattice.na) * m_lattice.nb : size_t(m_lattice.nb) * m_lattice.nc;
        return planes * sizeof(float) * plane;
    }

    // The VTK file from the whole arrays: the header as written, then each
    // array's byte count and its values with x fastest, then the tail.
    std::string WholeVti(const std::string& written) const
    {
        const size_t underscore = written.find("   _") + 4;
        std::string expected = written.substr(0, underscore);
        const uint64_t bytes = uint64_t(m_lattice.Nodes()) * sizeof(float);
        for (int a = 0; a < kFieldArrayCount; ++a) {
            const auto array = static_cast<FieldArray>(a);
            const std::vector<float> v = XFastest(ExtractArray(m_data, m_lattice, array), m_lattice);
            expected.append(reinterpret_cast<const char*>(&bytes), sizeof bytes);
            expected.append(reinterpret_cast<const char*>(v.data()), bytes);
        }
        return expected + "\n  </AppendedData>\n</VTKFile>\n";
    }

    std::vector<float> ReadFloats(const std::string& path, const char* name) const
    {
        std::vector<float> values;
        const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
        if (file < 0)
            return values;
        const hid_t set = H5Dopen2(file, name, H5P_DEFAULT);
        if (set >= 0) {
            const hid_t space = H5Dget_space(set);
            values.resize(static_cast<size_t>(H5Sget_simple_extent_npoints(space)));
            if (H5Dread(set, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) < 0)
                values.clear();
            H5Sclose(space);
            H5Dclose(set);
        }
        H5Fclose(file);
        return values;
    }

    Lattice m_lattice;
};

TEST_F(SlabExportTest, VtiEqualsTheWholeArraysForEverySlabAndThreadCount)
{
    for (const Grid& g : kGrids) {
        UseGrid(g);
        for (int planes : kSlabPlanes)
            for (int threads : kThreads) {
                SCOPED_TRACE(testing::Message() << g.nx << "x" << g.ny << "x" << g.nz << " cells, slabs of "
                                                << planes << " planes, " << threads << " threads");
                const ExportSlabs slabs{SlabBytes(planes, true), threads};
                WriteFieldVti(Path("f.vti"), m_param, m_data, Inputs(), slabs);
                const std::string written = Bytes(Path("f.vti"));
                ASSERT_EQ(written, WholeVti(written));
            }
    }
}

// Filled in the file's own pages, a slab holds the same planes of all seven
// arrays (twice the slab size in all); through plain writes, one array's.
// Either way the file is the one the whole arrays give.
TEST_F(SlabExportTest, VtiEqualsTheWholeArraysInPagesAndThroughWrites)
{
    for (const Grid& g : kGrids) {
        UseGrid(g);
        for (bool inPages : {true, false})
            for (int planes : kSlabPlanes)
                for (int threads : kThreads) {
                    SCOPED_TRACE(testing::Message() << g.nx << "x" << g.ny << "x" << g.nz << " cells, slabs of "
                                                    << planes << " planes, " << threads << " threads, "
                                                    << (inPages ? "in pages" : "written"));
                    const size_t slabBytes = inPages ? SlabBytes(planes, true) * kFieldArrayCount / 2
                                                     : SlabBytes(planes, true);
                    WriteFieldVti(Path("f.vti"), m_param, m_data, Inputs(),
                                  ExportSlabs{slabBytes, threads, inPages ? kWhereAllowed : kNever});
                    const std::string written = Bytes(Path("f.vti"));
                    ASSERT_EQ(written, WholeVti(written));
                }
    }
}

TEST_F(SlabExportTest, Hdf5IsTheSameFileForEverySlabAndThreadCountWithTheWholeArrays)
{
    for (const Grid& g : kGrids) {
        UseGrid(g);
        // One slab holding each whole array, on the caller's thread alone.
        WriteFieldHdf5(Path("whole.h5"), Path("whole.xdmf"), m_param, m_data, Inputs(),
                       ExportSlabs{size_t{1} << 40, 1});
        const std::string whole = Bytes(Path("whole.h5"));
        for (int a = 0; a < kFieldArrayCount; ++a) {
            const auto array = static_cast<FieldArray>(a);
            EXPECT_EQ(ReadFloats(Path("whole.h5"), InfoOf(array).name), ExtractArray(m_data, m_lattice, array))
                << InfoOf(array).name;
        }
        const std::vector<float> points = ReadFloats(Path("whole.h5"), "points");
        ASSERT_EQ(points.size(), size_t(m_lattice.Nodes()) * 3);
        const size_t last = points.size() - 3;
        EXPECT_FLOAT_EQ(points[last], static_cast<float>(g.nx * m_lattice.cellSize));
        EXPECT_FLOAT_EQ(points[last + 1], static_cast<float>(g.ny * m_lattice.cellSize));
        EXPECT_FLOAT_EQ(points[last + 2], static_cast<float>(g.nz * m_lattice.cellSize));
        for (int planes : kSlabPlanes)
            for (int threads : kThreads) {
                SCOPED_TRACE(testing::Message() << g.nx << "x" << g.ny << "x" << g.nz << " cells, slabs of "
                                                << planes << " planes, " << threads << " threads");
                WriteFieldHdf5(Path("f.h5"), Path("f.xdmf"), m_param, m_data, Inputs(),
                               ExportSlabs{SlabBytes(planes, false), threads});
                ASSERT_TRUE(SameButForTimes(Bytes(Path("f.h5")), whole, kFieldArrayCount + 4));
            }
    }
}

} // namespace
} // namespace export_test

namespace export_test {
namespace {

// Filled in the file's own pages where the library placed each dataset, the
// HDF5 file is the one plain writes of the slabs give, for every slab and
// thread count.
TEST_F(SlabExportTest, Hdf5InPagesIsTheFileThatPlainWritesGive)
{
    for (const Grid& g : kGrids) {
        UseGrid(g);
        WriteFieldHdf5(Path("plain.h5"), Path("plain.xdmf"), m_param, m_data, Inputs(),
                       ExportSlabs{SlabBytes(2, false), 2, kNever});
        const std::string plain = Bytes(Path("plain.h5"));
        for (int planes : kSlabPlanes)
            for (int threads : kThreads) {
                SCOPED_TRACE(testing::Message() << g.nx << "x" << g.ny << "x" << g.nz << " cells, slabs of "
                                                << planes << " planes, " << threads << " threads");
                WriteFieldHdf5(Path("f.h5"), Path("f.xdmf"), m_param, m_data, Inputs(),
                               ExportSlabs{SlabBytes(planes, false), threads, kWhereAllowed});
                ASSERT_TRUE(SameButForTimes(Bytes(Path("f.h5")), plain, kFieldArrayCount + 4));
            }
    }
}

} // namespace
} // namespace export_test
