// The VTK XML image export: an ImageData file whose point arrays follow the
// XML header as raw appended binary, each block a 64-bit byte count and the
// little-endian floats with x running fastest.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "case/aparam.h"
#include "case/number_text.h"
#include "export/field_arrays.h"
#include "export/field_export.h"
#include "export/slab_workers.h"
#include "export/staged_file.h"
#include "export/xml_text.h"
#include "fdtd/store/adata.h"
#include "platform/file.h"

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
    [[noreturn]] void Fail(int error) const
    {
        throw FieldExportError("Cannot write to file " + m_target + ": " + std::strerror(error ? error : EIO));
    }

private:
    File& m_file;
    const std::string& m_target;
    uint64_t m_at = 0;
};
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

    StagedFile staged(path);
    {
        File file;
        Appender out(file, path);
        if (!file.Open(staged.TempPath(), File::Mode::Write))
            out.Fail(errno);
        out.Put(xml.data(), xml.size());
        SlabWorkers workers(slabs.threads);
        SlabBuffers buffers;
        // Each array: its byte count, then its z planes, each with x running
        // fastest.
        const size_t planeValues = static_cast<size_t>(l.na) * l.nb;
        std::vector<SlabArray> arrays;
        for (int a = 0; a < kFieldArrayCount; ++a) {
            const auto array = static_cast<FieldArray>(a);
            arrays.push_back({l.nc, planeValues,
                              [&data, &l, array](int first, int count, float* values, int part, int parts) {
                                  FillXFastestSlab(data, l, array, first, count, values, part, parts);
                              },
                              [&](const float* values, int first, int count) {
                                  if (first == 0)
                                      out.Put(&bytes, sizeof bytes); // the machine is little-endian
                                  out.Put(values, count * planeValues * sizeof(float));
                              }});
        }
        StreamSlabs(workers, buffers, arrays, slabs.slabBytes);
        const std::string tail = "\n  </AppendedData>\n</VTKFile>\n";
        out.Put(tail.data(), tail.size());
        try {
            file.Close();
        } catch (const FileError&) {
            out.Fail(errno);
        }
    }
    staged.Commit();
}
