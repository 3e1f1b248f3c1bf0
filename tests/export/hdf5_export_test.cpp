// The HDF5 export read back with the HDF5 library, its sidecar, and h5py.
#include <hdf5.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "export/field_arrays.h"
#include "export_fixture.h"

namespace export_test {
namespace {

// Exports the fixture's small case with WriteFieldHdf5 and reads the result back by three ways:
// the HDF5 library, the text of the sidecar and h5py. The helpers open a dataset or attribute by
// name, copy it into a vector or string and close their handles, while H5File holds the file open
// for the length of a test. Datasets come back flat, and the tests find node (i, j, k) at (i * kNB
// + j) * kNC + k. The expected values come from the cells in memory, never from a stored reference
// file.
struct H5File {
    // A failed open is not reported here; it leaves a negative id, which a test can check before
    // reading.
    explicit H5File(const std::string& path) : id(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT)) {}
    // Only an id that was really opened is closed. Do not copy the object, as both copies would
    // close the same id.
    ~H5File()
    {
        if (id >= 0)
            H5Fclose(id);
    }
    hid_t id;
};

// The rank is asked for first, to size the vector that receives the extents. They are listed with
// the slowest-varying axis first; the null pointer says the maximum extents are not wanted.
std::vector<hsize_t> ShapeOf(hid_t file, const char* name)
{
    const hid_t set = H5Dopen2(file, name, H5P_DEFAULT);
    const hid_t space = H5Dget_space(set);
    std::vector<hsize_t> dims(H5Sget_simple_extent_ndims(space));
    H5Sget_simple_extent_dims(space, dims.data(), nullptr);
    H5Sclose(space);
    H5Dclose(set);
    return dims;
}

// T and type must describe the same memory layout, since the library writes straight into the
// vector and converts from the stored type to the one given. The count starts at 1, so a scalar
// dataset, which has no extents, gives one element.
template <typename T>
std::vector<T> ReadAll(hid_t file, const char* name, hid_t type)
{
    std::vector<hsize_t> dims = ShapeOf(file, name);
    size_t n = 1;
    for (hsize_t d : dims)
        n *= d;
    std::vector<T> v(n);
    const hid_t set = H5Dopen2(file, name, H5P_DEFAULT);
    EXPECT_GE(H5Dread(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data()), 0) << name;
    H5Dclose(set);
    return v;
}

// Reads scalars and arrays alike: a scalar attribute has one point and gives a vector of one.
std::vector<double> DoubleAttribute(hid_t file, const char* name)
{
    const hid_t attr = H5Aopen(file, name, H5P_DEFAULT);
    const hid_t space = H5Aget_space(attr);
    const hssize_t n = H5Sget_simple_extent_npoints(space);
    std::vector<double> v(n);
    H5Aread(attr, H5T_NATIVE_DOUBLE, v.data());
    H5Sclose(space);
    H5Aclose(attr);
    return v;
}

// Meant for fixed-length strings, whose type size is their length in bytes. The stored type is
// also used for reading, so nothing is converted or trimmed; a stored terminator or padding would
// make the string longer than the text it is compared with.
std::string StringAttribute(hid_t file, const char* name)
{
    const hid_t attr = H5Aopen(file, name, H5P_DEFAULT);
    const hid_t type = H5Aget_type(attr);
    std::string s(H5Tget_size(type), '\0');
    H5Aread(attr, type, s.data());
    H5Tclose(type);
    H5Aclose(attr);
    return s;
}

class Hdf5ExportTest : public ExportTest {};

TEST_F(Hdf5ExportTest, ComponentsReadBackEqualToTheCellsInTheStoresOrder)
{
    WriteFieldHdf5(Path("f.h5"), Path("f.xdmf"), m_param, m_data, Inputs());
    EXPECT_EQ(Files(), (std::vector<std::string>{"f.h5", "f.xdmf"}));
    H5File f(Path("f.h5"));
    ASSERT_GE(f.id, 0);
    const char* names[6] = {"ex", "ey", "ez", "hx", "hy", "hz"};
    // c indexes both the dataset name and the float counted from ex, so names must keep the order
    // of the members in FieldCell.
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(ShapeOf(f.id, names[c]), (std::vector<hsize_t>{kNA, kNB, kNC})) << names[c];
        const std::vector<float> v = ReadAll<float>(f.id, names[c], H5T_NATIVE_FLOAT);
        ASSERT_EQ(v.size(), static_cast<size_t>(m_data.m_cellCount));
        // The samples take the first, an inner and the last node of each axis. All three extents
        // enter the check: node (7, 13, 5) is at (7 * 42 + 13) * 22 + 5 = 6759, and swapped axes
        // would read another cell's value.
        for (int i : {0, 7, 41})
            for (int j : {0, 13, 41})
                for (int k : {0, 5, 21})
                    EXPECT_EQ(v[(i * kNB + j) * kNC + k], (&m_data.Cell(i, j, k).ex)[c])
                        << names[c] << " at " << i << "," << j << "," << k;
    }
    // Coordinates: whole centimetres in metres.
    const std::vector<double> z = ReadAll<double>(f.id, "z", H5T_NATIVE_DOUBLE);
    // 21 cells have 22 node planes, and the last lies at 21 * 10 cm = 2.1 m.
    ASSERT_EQ(z.size(), 22u);
    EXPECT_DOUBLE_EQ(z[21], 2.1);
    EXPECT_EQ(ShapeOf(f.id, "points"), (std::vector<hsize_t>{hsize_t(kNA) * kNB * kNC, 3}));
    const std::vector<float> points = ReadAll<float>(f.id, "points", H5T_NATIVE_FLOAT);
    // Node (3, 4, 5) is row (3 * 42 + 4) * 22 + 5 = 2865 of the points, with x, y and z side by
    // side in its three columns.
    const size_t node = (3 * kNB + 4) * kNC + 5;
    EXPECT_FLOAT_EQ(points[node * 3 + 0], 0.3f);
    EXPECT_FLOAT_EQ(points[node * 3 + 1], 0.4f);
    EXPECT_FLOAT_EQ(points[node * 3 + 2], 0.5f);
}

// |H| at a node: each component averaged over its staggered positions
// around the node inside the box (four inside, two on a face, one on an edge).
TEST_F(Hdf5ExportTest, HtotAveragesEachComponentOntoTheNode)
{
    WriteFieldHdf5(Path("f.h5"), Path("f.xdmf"), m_param, m_data, Inputs());
    H5File f(Path("f.h5"));
    const std::vector<float> htot = ReadAll<float>(f.id, "htot", H5T_NATIVE_FLOAT);
    auto cell = [this](int i, int j, int k) { return m_data.Cell(i, j, k); };
    struct Node {
        int i, j, k;
    };
    // An inner node, one on the face i = 0, one on the edge where j is lowest and k highest, and a
    // corner. For hx they average 4, 4, 1 and 1 positions; for hy 4, 2, 2 and 1.
    for (Node n : {Node{5, 6, 7}, Node{0, 6, 7}, Node{5, 0, 21}, Node{41, 41, 0}}) {
        // The three flags tell along which axes the component is staggered. On those axes the
        // positions at n - 1 and n are both tried, on the others only n.
        auto mean = [&](float FieldCell::*m, bool si, bool sj, bool sk) {
            double sum = 0;
            int count = 0;
            for (int di = si ? -1 : 0; di <= 0; ++di)
                for (int dj = sj ? -1 : 0; dj <= 0; ++dj)
                    for (int dk = sk ? -1 : 0; dk <= 0; ++dk) {
                        const int i = n.i + di, j = n.j + dj, k = n.k + dk;
                        // A staggered axis has one position fewer than it has nodes, so its last
                        // index is the extent minus 2. At i = 41 the position 41 is dropped and 40
                        // kept; at i = 0 the position -1 is dropped. One position per axis always
                        // remains, so count is never zero.
                        if (i < 0 || j < 0 || k < 0 || (si && i > kNA - 2) || (sj && j > kNB - 2) || (sk && k > kNC - 2))
                            continue;
                        sum += cell(i, j, k).*m;
                        ++count;
                    }
            return sum / count;
        };
        // A magnetic component is staggered along the two axes other than its own, hence the
        // single false in each call.
        const double hx = mean(&FieldCell::hx, false, true, true);
        const double hy = mean(&FieldCell::hy, true, false, true);
        const double hz = mean(&FieldCell::hz, true, true, false);
        // The components are averaged first and squared afterwards; averaging |H| over the cells
        // would give another number. The sum is kept in double and rounded to float once, at the
        // end.
        EXPECT_FLOAT_EQ(htot[(n.i * kNB + n.j) * kNC + n.k], static_cast<float>(std::sqrt(hx * hx + hy * hy + hz * hz)))
            << n.i << "," << n.j << "," << n.k;
    }
}

TEST_F(Hdf5ExportTest, CaseInputsAndLayerBoundariesAreAttributes)
{
    WriteFieldHdf5(Path("f.h5"), Path("f.xdmf"), m_param, m_data, Inputs());
    H5File f(Path("f.h5"));
    // The values expected here are those of the fixture's Inputs() list, which is handed to the
    // writer apart from m_param. Entries marked true there come back as strings, so "1.000" keeps
    // its zeros.
    EXPECT_EQ(DoubleAttribute(f.id, "burialDepth"), std::vector<double>{50});
    EXPECT_EQ(StringAttribute(f.id, "Snow0.muText"), "1.000");
    EXPECT_EQ(StringAttribute(f.id, "fileName"), "a & b.tmcase");
    EXPECT_EQ(StringAttribute(f.id, "layer_names"), "Soil,Snow 0,Snow 1,Snow 2,Air");
    // One height per layer, measured from the bottom of the box and indexed by the layer
    // constants. The top of the air is the height of the whole box, 2.1 m.
    const std::vector<double> tops = DoubleAttribute(f.id, "layer_top_m");
    ASSERT_EQ(tops.size(), 5u);
    EXPECT_DOUBLE_EQ(tops[kSoil], 0.5);
    EXPECT_DOUBLE_EQ(tops[kSnow2], 1.3);
    EXPECT_DOUBLE_EQ(tops[kAir], 2.1);
}

TEST_F(Hdf5ExportTest, SidecarNamesTheFileByItsLastPartWithTheLatticeShape)
{
    WriteFieldHdf5(Path("f.h5"), Path("f.xdmf"), m_param, m_data, Inputs());
    std::ifstream in(Path("f.xdmf"));
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    EXPECT_NE(s.find("TopologyType=\"3DSMesh\" Dimensions=\"42 42 22\""), std::string::npos) << s;
    // 38808 is 42 * 42 * 22, one row of three coordinates for each node.
    EXPECT_NE(s.find("Dimensions=\"38808 3\" NumberType=\"Float\" Precision=\"4\" Format=\"HDF\">f.h5:/points<"),
              std::string::npos) << s;
    for (const char* name : {"ex", "ey", "ez", "hx", "hy", "hz", "htot"})
        EXPECT_NE(s.find(std::string(">f.h5:/") + name + "<"), std::string::npos) << name;
    // With only the file name inside, the pair can be moved to another folder together and still
    // be read.
    EXPECT_EQ(s.find(m_dir.string()), std::string::npos) << "the sidecar must not hold the folder";
}

// Only an extension of the last path part is replaced. The dot in "a.b/f" belongs to the folder,
// and the leading dot of ".h5" begins a name, so both get ".xdmf" appended.
TEST(XdmfPath, ReplacesOrAppendsTheExtension)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"f.h5", "f.xdmf"}, {"dir/f.hdf5", "dir/f.xdmf"}, {"f", "f.xdmf"},
                 {"a.b/f", "a.b/f.xdmf"}, {".h5", ".h5.xdmf"}};
    for (const Case& c : cases)
        EXPECT_EQ(XdmfPathOf(c.in), c.out) << c.in;
}

// h5py, as a Python user reads the file (skipped without python3-h5py).
TEST_F(Hdf5ExportTest, ReadsBackWithH5py)
{
    // Debian's interpreter, where python3-h5py puts the module, before any
    // other python3 on the PATH.
    std::string python;
    // An interpreter counts only if it can import h5py, shown by exit status 0; the first that can
    // is used.
    for (const char* candidate : {"/usr/bin/python3", "python3"})
        if (std::system((std::string(candidate) + " -c 'import h5py' >/dev/null 2>&1").c_str()) == 0) {
            python = candidate;
            break;
        }
    if (python.empty())
        GTEST_SKIP() << "python3-h5py is not installed";
    WriteFieldHdf5(Path("f.h5"), Path("f.xdmf"), m_param, m_data, Inputs());
    const FieldCell& c = m_data.Cell(3, 4, 5);
    std::ostringstream script;
    // Nine significant digits are enough to carry any float through text unchanged.
    script.precision(9);
    // The script gets the HDF5 file and the sidecar as its two arguments. A failed assert ends
    // Python with a nonzero status, which is all the test sees. The comparison of field values is
    // relative, with a small absolute part for values near zero.
    script << "import h5py, sys\n"
              "f = h5py.File(sys.argv[1], 'r')\n"
              "assert f['hy'].shape == (42, 42, 22), f['hy'].shape\n"
              "assert f['hy'].dtype.name == 'float32'\n"
              "assert abs(float(f['hy'][3, 4, 5]) - (" << c.hy << ")) < 1e-6 * abs(" << c.hy << ") + 1e-9\n"
              "assert abs(float(f['ex'][3, 4, 5]) - (" << c.ex << ")) < 1e-6 * abs(" << c.ex << ") + 1e-9\n"
              "assert float(f.attrs['burialDepth']) == 50.0\n"
              "assert abs(f['x'][41] - 4.1) < 1e-12\n"
              // The sidecar is well-formed and each item's shape is its dataset's.
              "import xml.etree.ElementTree as ET\n"
              "items = ET.parse(sys.argv[2]).getroot().iter('DataItem')\n"
              "for item in items:\n"
              "    name, path = item.text.split(':')\n"
              "    assert name == 'f.h5', name\n"
              "    shape = tuple(int(d) for d in item.get('Dimensions').split())\n"
              "    assert f[path].shape == shape, (path, f[path].shape, shape)\n";
    {
        // The inner scope closes the stream, so the whole script is on disk before Python is
        // started.
        std::ofstream py(Path("read.py"));
        py << script.str();
    }
    EXPECT_EQ(std::system((python + " " + Path("read.py") + " " + Path("f.h5") + " " + Path("f.xdmf")).c_str()), 0);
}

} // namespace
} // namespace export_test
