// The HDF5 export and its XDMF sidecar.
#include <hdf5.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <fstream>

#include "case/aparam.h"
#include "case/number_text.h"
#include "export/field_arrays.h"
#include "export/field_export.h"
#include "export/staged_file.h"
#include "export/xdmf_text.h"
#include "fdtd/store/adata.h"

namespace {
[[noreturn]] void Fail(const std::string& path, const std::string& what)
{
    throw FieldExportError("Cannot write to file " + path + ": " + what);
}

// One HDF5 handle, closed by its own function when it goes.
class Handle {
public:
    Handle(hid_t id, herr_t (*close)(hid_t)) : m_id(id), m_close(close) {}
    ~Handle()
    {
        if (m_id >= 0)
            m_close(m_id);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    hid_t get() const { return m_id; }
    bool ok() const { return m_id >= 0; }

private:
    hid_t m_id;
    herr_t (*m_close)(hid_t);
};

class H5Writer {
public:
    H5Writer(hid_t file, const std::string& path) : m_file(file), m_path(path) {}

    template <typename T>
    void Dataset(const char* name, hid_t type, const std::vector<hsize_t>& dims, const std::vector<T>& values,
                 const char* unit = nullptr, const char* position = nullptr)
    {
        Handle space(H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr), H5Sclose);
        Handle set(H5Dcreate2(m_file, name, type, space.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Dclose);
        if (!space.ok() || !set.ok() ||
            H5Dwrite(set.get(), type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) < 0)
            Fail(m_path, std::string("dataset ") + name + " could not be written");
        if (unit)
            StringAttribute(set.get(), "unit", unit);
        if (position)
            StringAttribute(set.get(), "position", position);
    }

    void StringAttribute(hid_t owner, const std::string& name, const std::string& value)
    {
        Handle type(H5Tcopy(H5T_C_S1), H5Tclose);
        if (!type.ok() || H5Tset_size(type.get(), value.empty() ? 1 : value.size()) < 0 ||
            H5Tset_strpad(type.get(), H5T_STR_NULLPAD) < 0 || H5Tset_cset(type.get(), H5T_CSET_UTF8) < 0)
            Fail(m_path, "attribute " + name + " could not be written");
        const std::string stored = value.empty() ? std::string(1, '\0') : value;
        Write(owner, name, type.get(), stored.data(), 0);
    }

    template <typename T>
    void NumberAttribute(hid_t owner, const std::string& name, hid_t type, const std::vector<T>& values)
    {
        Write(owner, name, type, values.data(), values.size());
    }

    hid_t Root() const { return m_file; }

private:
    // count 0: a scalar.
    void Write(hid_t owner, const std::string& name, hid_t type, const void* data, size_t count)
    {
        const hsize_t dim = count;
        Handle space(count ? H5Screate_simple(1, &dim, nullptr) : H5Screate(H5S_SCALAR), H5Sclose);
        Handle attr(H5Acreate2(owner, name.c_str(), type, space.get(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
        if (!space.ok() || !attr.ok() || H5Awrite(attr.get(), type, data) < 0)
            Fail(m_path, "attribute " + name + " could not be written");
    }

    hid_t m_file;
    std::string m_path;
};

void WriteCaseAttributes(H5Writer& w, const CAParam& p, const std::vector<ExportAttribute>& inputs)
{
    const hid_t root = w.Root();
    for (const ExportAttribute& a : inputs) {
        const auto number = a.isText ? std::nullopt : ParseDouble(a.text);
        if (number)
            w.NumberAttribute(root, a.name, H5T_NATIVE_DOUBLE, std::vector<double>{*number});
        else
            w.StringAttribute(root, a.name, a.text);
    }
    std::string names;
    std::vector<double> topM, depthM;
    std::vector<int32_t> topCell;
    for (const CLayer& layer : p.m_layers) {
        names += (names.empty() ? "" : ",") + layer.m_name;
        topCell.push_back(layer.m_topCell);
        topM.push_back(layer.m_topCell * (p.m_cellSizeCm / 100.0));
        depthM.push_back(layer.m_depth / 100.0);
    }
    w.StringAttribute(root, "layer_names", names);
    w.NumberAttribute(root, "layer_top_cell", H5T_NATIVE_INT32, topCell);
    w.NumberAttribute(root, "layer_top_m", H5T_NATIVE_DOUBLE, topM);
    w.NumberAttribute(root, "layer_thickness_m", H5T_NATIVE_DOUBLE, depthM);
    w.NumberAttribute(root, "cell_size_m", H5T_NATIVE_DOUBLE, std::vector<double>{p.m_cellSizeCm / 100.0});
    w.NumberAttribute(root, "dipole_index", H5T_NATIVE_INT32,
                      std::vector<int32_t>{p.m_dipoleX, p.m_dipoleY, p.m_dipoleZ});
    w.NumberAttribute(root, "search_plane_k", H5T_NATIVE_INT32, std::vector<int32_t>{p.m_searchPlaneZ});
    w.NumberAttribute(root, "step_count", H5T_NATIVE_INT32, std::vector<int32_t>{p.m_stepCount});
    w.StringAttribute(root, "computing_time", p.m_computingTime);
    w.StringAttribute(root, "case_file_name", p.m_fileName);
    w.StringAttribute(root, "index_order", "[i][j][k]: x slowest, z fastest; k = 0 is the model bottom");
}

std::string LastPart(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

std::string XdmfPathOf(const std::string& h5Path)
{
    const size_t slash = h5Path.find_last_of('/');
    const size_t dot = h5Path.find_last_of('.');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const bool hasExtension = dot != std::string::npos && dot > nameStart; // not a leading dot
    return (hasExtension ? h5Path.substr(0, dot) : h5Path) + ".xdmf";
}

void WriteFieldHdf5(const std::string& h5Path, const std::string& xdmfPath, const CAParam& param,
                    const CAData& data, const std::vector<ExportAttribute>& inputs)
{
    const Lattice l = CheckedLattice(param, data);
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr); // failures are reported by us, in one line

    StagedFile h5(h5Path);
    StagedFile xdmf(xdmfPath);
    // The file is built in memory and written out by us: a disk that fills
    // up then fails our write, never one inside the library (which cannot
    // close a file whose last write failed).
    std::vector<char> image;
    {
        Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
        // Grown once: the arrays and the points, and room for the rest.
        const size_t expected = static_cast<size_t>(l.Nodes()) * sizeof(float) * (kFieldArrayCount + 3) + (1 << 20);
        if (!access.ok() || H5Pset_fapl_core(access.get(), expected, false) < 0)
            Fail(h5Path, "the HDF5 library cannot make it");
        Handle file(H5Fcreate(h5.TempPath().c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access.get()), H5Fclose);
        if (!file.ok())
            Fail(h5Path, "the HDF5 library cannot make it");
        H5Writer w(file.get(), h5Path);
        const std::vector<hsize_t> dims{hsize_t(l.na), hsize_t(l.nb), hsize_t(l.nc)};
        for (int a = 0; a < kFieldArrayCount; ++a) {
            const FieldArrayInfo& info = InfoOf(static_cast<FieldArray>(a));
            w.Dataset(info.name, H5T_NATIVE_FLOAT, dims, ExtractArray(data, l, static_cast<FieldArray>(a)),
                      info.unit, info.position);
        }
        const int counts[3] = {l.na, l.nb, l.nc};
        const char* axes[3] = {"x", "y", "z"};
        for (int a = 0; a < 3; ++a)
            w.Dataset(axes[a], H5T_NATIVE_DOUBLE, {hsize_t(counts[a])}, NodeCoordinates(counts[a], l.cellSize), "m");
        // Node positions as the sidecar's geometry: (x, y, z) of every node in
        // the store's order, one row each.
        std::vector<float> points(static_cast<size_t>(l.Nodes()) * 3);
        size_t n = 0;
        for (int i = 0; i < l.na; ++i)
            for (int j = 0; j < l.nb; ++j)
                for (int k = 0; k < l.nc; ++k) {
                    points[n++] = static_cast<float>(i * l.cellSize);
                    points[n++] = static_cast<float>(j * l.cellSize);
                    points[n++] = static_cast<float>(k * l.cellSize);
                }
        w.Dataset("points", H5T_NATIVE_FLOAT, {hsize_t(l.Nodes()), 3}, points, "m");
        WriteCaseAttributes(w, param, inputs);
        if (H5Fflush(file.get(), H5F_SCOPE_GLOBAL) < 0)
            Fail(h5Path, "the HDF5 library could not finish it");
        const ssize_t size = H5Fget_file_image(file.get(), nullptr, 0);
        if (size <= 0)
            Fail(h5Path, "the HDF5 library could not finish it");
        image.resize(static_cast<size_t>(size));
        if (H5Fget_file_image(file.get(), image.data(), image.size()) != size)
            Fail(h5Path, "the HDF5 library could not finish it");
    }
    {
        std::ofstream out(h5.TempPath(), std::ios::binary | std::ios::trunc);
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
        out.close();
        if (!out)
            Fail(h5Path, std::strerror(errno ? errno : EIO));
    }
    {
        std::ofstream out(xdmf.TempPath(), std::ios::binary | std::ios::trunc);
        out << XdmfText(LastPart(h5Path), l);
        out.close();
        if (!out)
            Fail(xdmfPath, "the sidecar could not be written");
    }
    h5.Commit();
    xdmf.Commit();
}
