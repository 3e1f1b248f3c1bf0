// The case file: the case record followed by the grid record. Loading checks
// the stored sizes before it allocates, reads into temporaries and keeps them
// only when the whole file was read. Saving to a path is in
// case_file_save.cpp.
#include "fdtd/store/case_file.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "case/aparam.h"
#include "fdtd/store/adata.h"
#include "platform/archive.h"

namespace {
constexpr const char* kNotACaseFile = "Not a valid case file: ";
constexpr const char* kCannotStore = "The case cannot be stored: ";

// The limits of the case validation: every grid a valid case can have.
constexpr int32_t kMinCells = 21;
constexpr int32_t kMaxXCells = 401;
constexpr int32_t kMaxZCells = 201;

bool OddIn(int32_t v, int32_t lo, int32_t hi)
{
    return v >= lo && v <= hi && v % 2 != 0;
}

// Refuses the dimensions of a case that no valid case has; the loader must
// know them to be sane before it allocates a grid for them.
void CheckDimensions(const CAParam& param, const std::string& what)
{
    const std::string x = std::to_string(param.m_xCells);
    if (!OddIn(param.m_xCells, kMinCells, kMaxXCells))
        throw ArchiveError(what + "x Cells is " + x +
                           ", it must be odd and between 21 and 401.");
    if (param.m_yCells != param.m_xCells)
        throw ArchiveError(what + "y Cells is " + std::to_string(param.m_yCells) +
                           ", it must equal x Cells (" + x + ").");
    const int32_t zMax = param.m_xCells / 2 + 1;
    if (!OddIn(param.m_zCells, kMinCells, kMaxZCells) || param.m_zCells > zMax)
        throw ArchiveError(what + "z Cells is " + std::to_string(param.m_zCells) +
                           ", it must be odd, between 21 and 201 and at most " +
                           std::to_string(zMax) + ".");
}

// The count and strides a grid of the case's dimensions has.
GridRecordHeader ExpectedSizes(const CAParam& param)
{
    GridRecordHeader sizes;
    const int32_t nb = param.m_yCells + 1, nc = param.m_zCells + 1;
    sizes.cellCount = (param.m_xCells + 1) * nb * nc;
    sizes.strideX = nb * nc;
    sizes.strideY = nc;
    return sizes;
}

void CheckGridSizes(const CAParam& param, int32_t cellCount, int32_t strideX, int32_t strideY,
                    const std::string& what)
{
    const GridRecordHeader sizes = ExpectedSizes(param);
    if (cellCount != sizes.cellCount || strideX != sizes.strideX || strideY != sizes.strideY)
        throw ArchiveError(what + "the cell count " +
                           std::to_string(cellCount) + " and strides " + std::to_string(strideX) +
                           ", " + std::to_string(strideY) + " do not match its dimensions (" +
                           std::to_string(sizes.cellCount) + " cells, strides " +
                           std::to_string(sizes.strideX) + ", " + std::to_string(sizes.strideY) +
                           ").");
}

// Never write a file that the loader would refuse.
void CheckStorable(const CAParam& param, const CAData& data)
{
    CheckDimensions(param, kCannotStore);
    if (data.m_valid) {
        if (!data.m_grid)
            throw ArchiveError("The grid is marked as computed but holds no cells.");
        CheckGridSizes(param, data.m_cellCount, data.m_strideX, data.m_strideY, kCannotStore);
    }
}

} // namespace

// Through the cache by one thread in 16 MB chunks, the move of each to the
// disk started as soon as it is written, at most 4 of them (64 MB) waiting
// in the cache. A save is bound by the disk, and this keeps it busy from the
// first chunk on while the rest are copied; the final fsync finds little
// left. Measured with bench_case_file (write and fsync, medians of 3 to 7
// runs taken in turn, a machine of 15 processors under a load of 12 to 22,
// ext4 on a virtual disk):
//                                  100 MB file   783 MB file
//   this writer                     0.19 s        1.29-1.43 s
//   cached, 1 thread, no start      0.20-0.22 s   1.63-2.10 s
//   cached, 4 threads               0.21-0.23 s   1.78-2.00 s
//   past the cache, 4 threads       0.26-0.27 s   1.98-2.26 s
// Writes past the cache lost at both sizes (their fsync still waits for the
// disk's own cache), so no size switches to them. While other processes
// wrote heavily all ways took about as long (2.0-2.4 s for 783 MB), but
// the writes that leave the move to the system had the worst single saves
// (up to 2.4 s for 100 MB, against 0.38 s for this writer).
ChunkedWriteOptions CaseFileWriteOptions()
{
    ChunkedWriteOptions options;
    options.direct = false;
    options.threads = 1;
    options.chunkBytes = size_t{16} << 20;
    options.writeBackLag = 4;
    return options;
}

void WriteCaseFile(IByteSink& sink, CAParam& param, CAData& data)
{
    CheckStorable(param, data);
    Archive ar(sink);
    param.Serialize(ar);
    data.Serialize(ar);
    ar.Close();
}

void WriteCaseFileChunked(IPositionalSink& sink, CAParam& param, CAData& data,
                          const ChunkedWriteOptions& options)
{
    CheckStorable(param, data);
    MemorySink head;
    if constexpr (std::endian::native != std::endian::little) {
        // The cells need their bytes turned: the whole file in memory.
        WriteCaseFile(head, param, data);
        WriteChunked(sink, {{head.m_bytes.data(), head.m_bytes.size()}}, options);
        return;
    }
    // The records up to the cells in memory; the cells straight from the grid.
    {
        Archive ar(head);
        param.Serialize(ar);
        data.StoreGridRecordHeader(ar);
        ar.Close();
    }
    std::vector<BytePiece> pieces{{head.m_bytes.data(), head.m_bytes.size()}};
    if (data.m_valid)
        pieces.push_back({data.m_grid, static_cast<size_t>(data.m_cellCount) * sizeof(FieldCell)});
    WriteChunked(sink, pieces, options);
}

void ReadCaseFile(IByteSource& source, CAParam& param, CAData& data)
{
    Archive ar(source);
    // The case record into a copy, so that the fields that are not stored
    // keep their values.
    CAParam loaded(param);
    loaded.Serialize(ar);
    CheckDimensions(loaded, kNotACaseFile);
    const GridRecordHeader header = ReadGridRecordHeader(ar);
    if (header.valid)
        CheckGridSizes(loaded, header.cellCount, header.strideX, header.strideY, kNotACaseFile);

    CAData grid;
    grid.m_param = data.m_param;
    grid.m_dt = data.m_dt;
    grid.m_abcStart = data.m_abcStart;
    grid.AllocateGrid(loaded.m_xCells, loaded.m_yCells, loaded.m_zCells);
    grid.LoadGridRecord(ar, header);
    ar.Close();

    // Everything was read: keep it. The previous arrays leave with `grid`.
    param = std::move(loaded);
    data.Swap(grid);
}

void LoadCaseFile(const std::string& path, CAParam& param, CAData& data)
{
    File file;
    if (!file.Open(path, File::Mode::Read)) {
        const int error = errno;
        if (!file.RefusedKind().empty())
            throw FileError("Cannot open file " + path + ": it is " + file.RefusedKind() +
                            ", not a regular file");
        throw FileError("Cannot open file " + path + ": " +
                        std::system_category().message(error));
    }
    ReadCaseFile(file, param, data);
    file.Close();
}
