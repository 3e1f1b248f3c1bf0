// The VTK XML image export: an ImageData file whose point arrays follow the
// XML header as raw appended binary, each block a 64-bit byte count and the
// little-endian floats with x running fastest.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "case/aparam.h"
#include "case/number_text.h"
#include "export/field_arrays.h"
#include "export/field_export.h"
#include "export/page_reservation.h"
#include "export/slab_workers.h"
#include "export/staged_file.h"
#include "export/xml_text.h"
#include "fdtd/store/adata.h"
#include "platform/file.h"
#include "platform/mapped_file.h"

namespace {
// The case's numeric inputs and the layer tops, one value each. A layer's
// name comes from the case file and may hold anything: XmlText keeps the
// header well-formed.
std::string FieldData(const CAParam& p, const std::vector<ExportAttribute>& inputs)
{
    std::string s = "    <FieldData>\n";
    auto one = [&s](const std::string& name, double v) {
        s += "      <DataArray type=\"Float64\" Name=\"" + XmlText(name) +
             "\" NumberOfTuples=\"1\" format=\"ascii\">" + FormatShortest(v) + "</DataArray>\n";
    };
    for (const ExportAttribute& a : inputs)
        if (!a.isText)
            if (const auto v = ParseDouble(a.text))
                one(a.name, *v);
    for (const CLayer& layer : p.m_layers) {
        std::string key;
        for (char c : layer.m_name)
            if (c != ' ')
                key += c;
        one(key + ".top_m", layer.m_topCell * (p.m_cellSizeCm / 100.0));
    }
    s += "    </FieldData>\n";
    return s;
}

// Bytes put one after the other into a file by position; the first failure
// is reported as the export's.
class Appender {
public:
    Appender(File& file, const std::string& target) : m_file(file), m_target(target) {}
    void Put(const void* bytes, size_t size)
    {
        if (const int error = m_file.WriteAt(bytes, size, m_at))
            Fail(error);
        m_at += size;
    }
    [[noreturn]] void Fail(int error) const { Fail(m_target, error); }
    [[noreturn]] static void Fail(const std::string& target, int error)
    {
        throw FieldExportError("Cannot write to file " + target + ": " + std::strerror(error ? error : EIO));
    }

private:
    File& m_file;
    const std::string& m_target;
    uint64_t m_at = 0;
};

// Where the parts of the file lie: the XML header, then each array's byte
// count and its values (z planes, each with x running fastest), then the
// tail.
struct VtiLayout {
    const Lattice& l;
    const std::string& head;
    const std::string& tail;

    uint64_t PlaneBytes() const { return uint64_t(l.na) * l.nb * sizeof(float); }
    uint64_t ArrayBytes() const { return uint64_t(l.Nodes()) * sizeof(float); }
    // The first value of array a.
    uint64_t ValuesAt(int a) const { return head.size() + a * (sizeof(uint64_t) + ArrayBytes()) + sizeof(uint64_t); }
    uint64_t Length() const { return ValuesAt(kFieldArrayCount) - sizeof(uint64_t) + tail.size(); }
};

// Through plain writes: a slab of one array after the other, filled while
// the one before is written.
void WriteStreamed(const std::string& temp, const std::string& path, const VtiLayout& layout, const CAData& data,
                   const ExportSlabs& slabs)
{
    const Lattice& l = layout.l;
    const uint64_t bytes = layout.ArrayBytes();
    File file;
    Appender out(file, path);
    if (!file.Open(temp, File::Mode::Write))
        out.Fail(errno);
    out.Put(layout.head.data(), layout.head.size());
    SlabWorkers workers(slabs.threads);
    SlabBuffers buffers;
    const size_t planeValues = static_cast<size_t>(l.na) * l.nb;
    std::vector<SlabArray> arrays;
    for (int a = 0; a < kFieldArrayCount; ++a) {
        const auto array = static_cast<FieldArray>(a);
        arrays.push_back({l.nc, planeValues,
                          [&data, &l, array](int first, int count, void* values, int part, int parts) {
                              FillXFastestSlab(data, l, array, first, count, static_cast<float*>(values), part,
                                               parts);
                          },
                          [&](const float* values, int first, int count) {
                              if (first == 0)
                                  out.Put(&bytes, sizeof bytes); // the machine is little-endian
                              out.Put(values, count * planeValues * sizeof(float));
                          }});
    }
    StreamSlabs(workers, buffers, arrays, slabs.slabBytes);
    out.Put(layout.tail.data(), layout.tail.size());
    try {
        file.Close();
    } catch (const FileError&) {
        out.Fail(errno);
    }
}

// Straight into the file's pages: a slab of z planes of all the arrays at
// once, the space of the slabs ahead reserved while one is filled, each let
// go of once filled. The seven parts of a slab hold at most twice the slab
// size together.
void WriteMapped(MappedFile& file, const std::string& path, const VtiLayout& layout, const CAData& data,
                 const ExportSlabs& slabs)
{
    const Lattice& l = layout.l;
    const uint64_t bytes = layout.ArrayBytes(), planeBytes = layout.PlaneBytes();
    auto put = [&](uint64_t at, const void* from, size_t size) {
        if (const int error = file.Reserve(at, size))
            Appender::Fail(path, error);
        std::memcpy(file.Data() + at, from, size);
    };
    put(0, layout.head.data(), layout.head.size());
    for (int a = 0; a < kFieldArrayCount; ++a)
        put(layout.ValuesAt(a) - sizeof bytes, &bytes, sizeof bytes); // the machine is little-endian
    put(layout.ValuesAt(kFieldArrayCount) - sizeof bytes, layout.tail.data(), layout.tail.size());

    const int perSlab = static_cast<int>(
        std::clamp<uint64_t>(2 * slabs.slabBytes / (kFieldArrayCount * planeBytes), 1, uint64_t(l.nc)));
    std::vector<int> firsts;
    for (int k = 0; k < l.nc; k += perSlab)
        firsts.push_back(k);
    auto count = [&](size_t n) { return std::min(perSlab, l.nc - firsts[n]); };
    // Slab n's part of array a.
    auto part = [&](size_t n, int a) {
        return FileRange{layout.ValuesAt(a) + firsts[n] * planeBytes, count(n) * planeBytes};
    };
    PageReservation reservation(file, path);
    for (size_t n = 0; n < firsts.size(); ++n)
        for (int a = 0; a < kFieldArrayCount; ++a)
            reservation.Add(part(n, a));
    auto release = [&](size_t n) {
        for (int a = 0; a < kFieldArrayCount; ++a)
            file.Release(part(n, a).offset, part(n, a).bytes);
    };

    SlabWorkers::Job jobs[2]; // outlive the workers
    SlabWorkers workers(slabs.threads);
    auto begin = [&](size_t n) {
        std::array<unsigned char*, kFieldArrayCount> out;
        for (int a = 0; a < kFieldArrayCount; ++a)
            out[a] = file.Data() + layout.ValuesAt(a) + firsts[n] * planeBytes;
        const int first = firsts[n], planes = count(n);
        jobs[n % 2] = [&data, &l, first, planes, out](int part, int parts) {
            FillXFastestSlabs(data, l, first, planes, out.data(), part, parts);
        };
        workers.Start(jobs[n % 2]);
    };
    reservation.Through(kFieldArrayCount, workers);
    begin(0);
    for (size_t n = 0; n < firsts.size(); ++n) {
        // While slab n is filled, the space of those after it is reserved.
        const bool more = n + 1 < firsts.size();
        reservation.Ahead(workers);
        if (more)
            reservation.Through((n + 2) * kFieldArrayCount, workers);
        workers.Wait();
        if (more)
            begin(n + 1);
        release(n);
    }
    workers.Wait();
    if (const int error = file.Close())
        Appender::Fail(path, error);
}
} // namespace

void WriteFieldVti(const std::string& path, const CAParam& param, const CAData& data,
                   const std::vector<ExportAttribute>& inputs, const ExportSlabs& slabs)
{
    const Lattice l = CheckedLattice(param, data);
    const uint64_t bytes = static_cast<uint64_t>(l.Nodes()) * sizeof(float);
    const std::string extent = "0 " + std::to_string(l.na - 1) + " 0 " + std::to_string(l.nb - 1) + " 0 " +
                               std::to_string(l.nc - 1);
    const std::string dx = FormatShortest(l.cellSize);

    std::string xml = "<?xml version=\"1.0\"?>\n"
                      "<VTKFile type=\"ImageData\" version=\"1.0\" byte_order=\"LittleEndian\" "
                      "header_type=\"UInt64\">\n"
                      "  <ImageData WholeExtent=\"" + extent + "\" Origin=\"0 0 0\" Spacing=\"" + dx + " " + dx +
                      " " + dx + "\">\n" + FieldData(param, inputs) +
                      "    <Piece Extent=\"" + extent + "\">\n"
                      "      <PointData Scalars=\"htot\">\n";
    for (int a = 0; a < kFieldArrayCount; ++a) {
        const uint64_t offset = a * (sizeof(uint64_t) + bytes);
        xml += std::string("        <DataArray type=\"Float32\" Name=\"") + InfoOf(static_cast<FieldArray>(a)).name +
               "\" format=\"appended\" offset=\"" + std::to_string(offset) + "\"/>\n";
    }
    xml += "      </PointData>\n"
           "      <CellData/>\n"
           "    </Piece>\n"
           "  </ImageData>\n"
           "  <AppendedData encoding=\"raw\">\n"
           "   _";

    const std::string tail = "\n  </AppendedData>\n</VTKFile>\n";
    const VtiLayout layout{l, xml, tail};
    StagedFile staged(path);
    {
        MappedFile mapped;
        const int error = OpenPages(mapped, staged.TempPath(), layout.Length(), slabs);
        if (error == 0)
            WriteMapped(mapped, path, layout, data, slabs);
        else if (error == ENOTSUP)
            WriteStreamed(staged.TempPath(), path, layout, data, slabs);
        else
            Appender::Fail(path, error);
    }
    staged.Commit();
}
