// The HDF5 export and its XDMF sidecar.
#include <hdf5.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <fstream>

#include "case/aparam.h"
#include "case/number_text.h"
#include "export/field_arrays.h"
#include "export/field_export.h"
#include "export/hdf5_sink.h"
#include "export/page_reservation.h"
#include "export/slab_workers.h"
#include "export/staged_file.h"
#include "export/xdmf_text.h"
#include "fdtd/store/adata.h"
#include "platform/file.h"
#include "platform/mapped_file.h"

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
    H5Writer(hid_t file, const std::string& path, const Hdf5Sink& sink) : m_file(file), m_path(path), m_sink(sink) {}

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

    // A float dataset of `dims` written slab by slab, made when its first
    // slab comes and closed after its last: its first axis is cut into
    // `planes` planes of equal length, `fill` gives the values of a run of
    // them. `before` runs just before the dataset is made.
    SlabArray StreamedDataset(const char* name, const std::vector<hsize_t>& dims, int planes, SlabFill fill,
                              const char* unit, const char* position = nullptr, std::function<void()> before = {})
    {
        auto set = std::make_shared<StreamedSet>(StreamedSet{name, dims, unit, position, nullptr, nullptr});
        const hsize_t rowsPerPlane = dims[0] / static_cast<hsize_t>(planes);
        size_t planeValues = rowsPerPlane;
        for (size_t d = 1; d < dims.size(); ++d)
            planeValues *= dims[d];
        m_open.push_back(set);
        return {planes, planeValues, std::move(fill),
                [this, set, planes, rowsPerPlane, before](const float* values, int first, int count) {
                    if (first == 0) {
                        if (before)
                            before();
                        Open(*set);
                    }
                    WriteSlab(*set, values, hsize_t(first) * rowsPerPlane, hsize_t(count) * rowsPerPlane);
                    if (first + count == planes)
                        Finish(*set);
                }};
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

    struct StreamedSet {
        const char* name;
        std::vector<hsize_t> dims;
        const char* unit;
        const char* position;
        std::unique_ptr<Handle> space, set;
    };

    // A float dataset of `dims` made now and closed with the writer (or by
    // Finish), for slabs filled in the file's own pages.
    std::shared_ptr<StreamedSet> Begin(const char* name, const std::vector<hsize_t>& dims, const char* unit,
                                       const char* position)
    {
        auto set = std::make_shared<StreamedSet>(StreamedSet{name, dims, unit, position, nullptr, nullptr});
        m_open.push_back(set);
        Open(*set);
        return set;
    }

    // Has the library place the storage of `s` by writing its first value
    // (a zero, which its first slab replaces) and returns where the storage
    // starts in the file; HADDR_UNDEF when the library does not tell.
    haddr_t Place(StreamedSet& s)
    {
        const int rank = static_cast<int>(s.dims.size());
        const std::vector<hsize_t> start(rank, 0), one(rank, 1);
        const float zero = 0;
        Handle value(H5Screate_simple(rank, one.data(), nullptr), H5Sclose);
        if (!value.ok() ||
            H5Sselect_hyperslab(s.space->get(), H5S_SELECT_SET, start.data(), nullptr, one.data(), nullptr) < 0 ||
            H5Dwrite(s.set->get(), H5T_NATIVE_FLOAT, value.get(), s.space->get(), H5P_DEFAULT, &zero) < 0)
            Fail(m_path, std::string("dataset ") + s.name + " could not be written");
        if (m_sink.Error())
            Fail(m_path, std::strerror(m_sink.Error()));
        return H5Dget_offset(s.set->get());
    }

    // Rows [first, first + rows) of the first axis.
    void WriteSlab(StreamedSet& s, const void* values, hsize_t first, hsize_t rows)
    {
        const int rank = static_cast<int>(s.dims.size());
        std::vector<hsize_t> start(rank, 0), counts = s.dims;
        start[0] = first;
        counts[0] = rows;
        Handle slab(H5Screate_simple(rank, counts.data(), nullptr), H5Sclose);
        if (!slab.ok() ||
            H5Sselect_hyperslab(s.space->get(), H5S_SELECT_SET, start.data(), nullptr, counts.data(), nullptr) < 0 ||
            H5Dwrite(s.set->get(), H5T_NATIVE_FLOAT, slab.get(), s.space->get(), H5P_DEFAULT, values) < 0)
            Fail(m_path, std::string("dataset ") + s.name + " could not be written");
        if (m_sink.Error())
            Fail(m_path, std::strerror(m_sink.Error()));
    }

    void Finish(StreamedSet& s)
    {
        if (s.unit)
            StringAttribute(s.set->get(), "unit", s.unit);
        if (s.position)
            StringAttribute(s.set->get(), "position", s.position);
        s.set.reset();
        s.space.reset();
    }

private:
    void Open(StreamedSet& s)
    {
        const int rank = static_cast<int>(s.dims.size());
        s.space = std::make_unique<Handle>(H5Screate_simple(rank, s.dims.data(), nullptr), H5Sclose);
        s.set = std::make_unique<Handle>(
            H5Dcreate2(m_file, s.name, H5T_NATIVE_FLOAT, s.space->get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
            H5Dclose);
        if (!s.space->ok() || !s.set->ok())
            Fail(m_path, std::string("dataset ") + s.name + " could not be written");
    }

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
    const Hdf5Sink& m_sink;
    // The streamed datasets, closed with the writer should a slab fail.
    std::vector<std::shared_ptr<StreamedSet>> m_open;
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

// A large float dataset streamed slab by slab: its first axis cut into
// `planes` planes of `planeValues` values, `fill` giving the values of a run
// of them; `before` runs just before it is made.
struct StreamedArray {
    const char* name;
    std::vector<hsize_t> dims;
    int planes;
    size_t planeValues;
    SlabFill fill;
    const char* unit;
    const char* position;
    std::function<void()> before;
};

// The most the file can take with the streamed arrays (seven of a value a
// node, the points of three, the coordinates) and the library's own
// records: the length of its pages.
uint64_t PagesBound(const Lattice& l)
{
    const uint64_t nodes = uint64_t(l.Nodes());
    return (kFieldArrayCount + 3) * sizeof(float) * nodes + sizeof(double) * (l.na + l.nb + l.nc) +
           (uint64_t{4} << 20);
}

// The datasets one after the other, each made and placed by the library
// first, then filled slab by slab straight into the file's pages where it
// placed them, the file's space further up reserved while a slab is filled
// and each slab let go of once handed to the library (which then has
// nothing to copy). A slab holds at most twice the slab size, and a dataset
// has a few at least: its first slab is filled while nothing else is. A dataset the
// library placed past the pages is filled slab by slab in memory and
// written.
constexpr uint64_t kFewestSlabs = 8;

void StreamInPages(H5Writer& w, MappedFile& pages, SlabWorkers& workers, SlabBuffers& buffers,
                   const std::vector<StreamedArray>& sets, size_t slabBytes, const std::string& path)
{
    SlabWorkers::Job jobs[2];
    // The library places the datasets one after the other, up the file: its
    // pages are reserved from the start, as far as the workers leave time.
    PageReservation reservation(pages, path);
    reservation.Add({0, pages.Length()});
    // The job begun last has ended when these return, also on a failure.
    auto guarded = [&](auto&& act) {
        try {
            act();
        } catch (...) {
            workers.Wait();
            throw;
        }
    };
    for (const StreamedArray& d : sets) {
        if (d.before)
            d.before();
        const std::shared_ptr<H5Writer::StreamedSet> set = w.Begin(d.name, d.dims, d.unit, d.position);
        const haddr_t at = w.Place(*set);
        const uint64_t planeBytes = d.planeValues * sizeof(float);
        const hsize_t rowsPerPlane = d.dims[0] / static_cast<hsize_t>(d.planes);
        const uint64_t most =
            std::min<uint64_t>(2 * slabBytes / planeBytes, (d.planes + kFewestSlabs - 1) / kFewestSlabs);
        const int perSlab = static_cast<int>(std::clamp<uint64_t>(most, 1, uint64_t(d.planes)));
        std::vector<int> firsts;
        for (int p = 0; p < d.planes; p += perSlab)
            firsts.push_back(p);
        auto count = [&](size_t n) { return std::min(perSlab, d.planes - firsts[n]); };
        auto write = [&](size_t n, const void* values) {
            w.WriteSlab(*set, values, hsize_t(firsts[n]) * rowsPerPlane, hsize_t(count(n)) * rowsPerPlane);
        };
        if (at == HADDR_UNDEF || at + d.planes * planeBytes > pages.Length()) {
            float* slab = buffers.Get(0, perSlab * d.planeValues);
            for (size_t n = 0; n < firsts.size(); ++n) {
                const int first = firsts[n], planes = count(n);
                jobs[0] = [&d, first, planes, slab](int part, int parts) { d.fill(first, planes, slab, part, parts); };
                workers.Start(jobs[0]);
                workers.Wait();
                write(n, slab);
            }
        } else {
            auto place = [&](size_t n) { return pages.Data() + at + firsts[n] * planeBytes; };
            auto begin = [&](size_t n) {
                const int first = firsts[n], planes = count(n);
                unsigned char* out = place(n);
                jobs[n % 2] = [&d, first, planes, out](int part, int parts) {
                    d.fill(first, planes, out, part, parts);
                };
                workers.Start(jobs[n % 2]);
            };
            auto end = [&](size_t n) { return at + (firsts[n] + count(n)) * planeBytes; };
            reservation.UpTo(end(0), workers);
            begin(0);
            for (size_t n = 0; n < firsts.size(); ++n) {
                const bool more = n + 1 < firsts.size();
                reservation.Ahead(workers);
                if (more)
                    reservation.UpTo(end(n + 1), workers);
                workers.Wait();
                if (more)
                    begin(n + 1);
                guarded([&] { write(n, place(n)); });
                pages.Release(at + firsts[n] * planeBytes, count(n) * planeBytes);
            }
            workers.Wait();
        }
        w.Finish(*set);
    }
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
                    const CAData& data, const std::vector<ExportAttribute>& inputs, const ExportSlabs& slabs)
{
    const Lattice l = CheckedLattice(param, data);
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr); // failures are reported by us, in one line

    StagedFile h5(h5Path);
    StagedFile xdmf(xdmfPath);
    File out;
    if (!out.Open(h5.TempPath(), File::Mode::Write))
        Fail(h5Path, std::strerror(errno));
    // The library lays the file out and writes it through the sink, slab by
    // slab for the large arrays: a disk that fills up fails our write, never
    // one inside the library. Where the file system allows, the large arrays
    // are filled straight into the file's pages instead, where the library
    // placed them.
    Hdf5Sink sink(out);
    MappedFile pages;
    const int mapError = OpenPages(pages, h5.TempPath(), PagesBound(l), slabs);
    if (mapError != 0 && mapError != ENOTSUP)
        Fail(h5Path, std::strerror(mapError));
    const bool inPages = mapError == 0;
    if (inPages)
        sink.UsePages(&pages);
    uint64_t length = 0;
    {
        // In pages, no small raw write is held back by the library to be
        // written over the filled pages later.
        Handle access(sink.AccessList(), H5Pclose);
        if (!access.ok() || (inPages && H5Pset_sieve_buf_size(access.get(), 0) < 0))
            Fail(h5Path, "the HDF5 library cannot make it");
        Handle file(H5Fcreate(h5.TempPath().c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access.get()), H5Fclose);
        if (!file.ok())
            Fail(h5Path, "the HDF5 library cannot make it");
        SlabWorkers workers(slabs.threads);
        SlabBuffers buffers;
        H5Writer w(file.get(), h5Path, sink);
        const std::vector<hsize_t> dims{hsize_t(l.na), hsize_t(l.nb), hsize_t(l.nc)};
        const size_t planeValues = size_t(l.nb) * l.nc;
        std::vector<StreamedArray> sets;
        for (int a = 0; a < kFieldArrayCount; ++a) {
            const auto array = static_cast<FieldArray>(a);
            const FieldArrayInfo& info = InfoOf(array);
            sets.push_back({info.name, dims, l.na, planeValues,
                            [&data, &l, array](int first, int count, void* values, int part, int parts) {
                                FillStoreSlab(data, l, array, first, count, values, part, parts);
                            },
                            info.unit, info.position, {}});
        }
        // The node coordinates along each axis come next in the file, then
        // the node positions as the sidecar's geometry: (x, y, z) of every
        // node in the store's order, one row each.
        auto coordinates = [&] {
            const int counts[3] = {l.na, l.nb, l.nc};
            const char* axes[3] = {"x", "y", "z"};
            for (int a = 0; a < 3; ++a)
                w.Dataset(axes[a], H5T_NATIVE_DOUBLE, {hsize_t(counts[a])}, NodeCoordinates(counts[a], l.cellSize),
                          "m");
        };
        sets.push_back({"points", {hsize_t(l.Nodes()), 3}, l.na, planeValues * 3,
                        [&l](int first, int count, void* values, int part, int parts) {
                            FillPointsSlab(l, first, count, values, part, parts);
                        },
                        "m", nullptr, coordinates});
        if (inPages) {
            StreamInPages(w, pages, workers, buffers, sets, slabs.slabBytes, h5Path);
            if (const int error = pages.Close())
                Fail(h5Path, std::strerror(error));
        } else {
            std::vector<SlabArray> arrays;
            for (const StreamedArray& d : sets)
                arrays.push_back(w.StreamedDataset(d.name, d.dims, d.planes, d.fill, d.unit, d.position, d.before));
            StreamSlabs(workers, buffers, arrays, slabs.slabBytes);
        }
        WriteCaseAttributes(w, param, inputs);
        if (H5Fflush(file.get(), H5F_SCOPE_GLOBAL) < 0)
            Fail(h5Path, "the HDF5 library could not finish it");
        // The file is complete: what the library still writes on closing it
        // is not part of it.
        sink.Detach();
        length = sink.EndOfAddress();
    }
    if (sink.Error())
        Fail(h5Path, std::strerror(sink.Error()));
    if (const int error = out.SetLength(length))
        Fail(h5Path, std::strerror(error));
    try {
        out.Close();
    } catch (const FileError&) {
        Fail(h5Path, std::strerror(errno ? errno : EIO));
    }
    {
        std::ofstream sidecar(xdmf.TempPath(), std::ios::binary | std::ios::trunc);
        sidecar << XdmfText(LastPart(h5Path), l);
        sidecar.close();
        if (!sidecar)
            Fail(xdmfPath, "the sidecar could not be written");
    }
    h5.Commit();
    xdmf.Commit();
}
