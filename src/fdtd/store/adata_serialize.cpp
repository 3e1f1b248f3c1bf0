// The grid record of the case file: revision word, flag and, for a computed
// field, the cell count, the strides and every cell as six little-endian
// floats. The cells go through the archive in large blocks.
#include <algorithm>
#include <bit>
#include <cstring>

#include "fdtd/store/adata.h"
#include "platform/archive.h"
#include "platform/memory.h"

namespace {
constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;
static_assert(kLittleEndianHost || std::endian::native == std::endian::big,
              "mixed-endian hosts are not supported");

// Cells converted per block on a big-endian host.
constexpr size_t kSwapBlock = 1024;

uint32_t ByteSwap(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

void SwapFloats(FieldCell* cells, size_t count)
{
    auto* bytes = reinterpret_cast<unsigned char*>(cells);
    for (size_t n = 0; n < count * 6; ++n) {
        uint32_t v;
        std::memcpy(&v, bytes + 4 * n, 4);
        v = ByteSwap(v);
        std::memcpy(bytes + 4 * n, &v, 4);
    }
}
} // namespace

GridRecordHeader ReadGridRecordHeader(Archive& ar)
{
    GridRecordHeader header;
    header.revision = ar.ReadInt32();
    header.valid = ar.ReadByte() != 0;
    if (header.valid) {
        header.cellCount = ar.ReadInt32();
        header.strideX = ar.ReadInt32();
        header.strideY = ar.ReadInt32();
    }
    return header;
}

void CAData::LoadGridRecord(Archive& ar, const GridRecordHeader& header)
{
    if (header.valid) {
        if (!m_grid || header.cellCount != m_cellCount || header.strideX != m_strideX ||
            header.strideY != m_strideY || m_cellCount <= 0)
            throw ArchiveError("The cell count or the strides of the case file do not match "
                               "its dimensions.");
        m_valid = false;
        // Read whole into fresh memory: in huge pages that takes a fraction
        // of the page faults.
        AdviseHugePages(m_grid, static_cast<size_t>(m_cellCount) * sizeof(FieldCell));
        ar.ReadBytes(m_grid, static_cast<size_t>(m_cellCount) * sizeof(FieldCell));
        if (!kLittleEndianHost)
            SwapFloats(m_grid, static_cast<size_t>(m_cellCount));
    }
    m_revision = header.revision;
    m_valid = header.valid;
}

void CAData::StoreGridRecordHeader(Archive& ar) const
{
    if (m_valid && (!m_grid || m_cellCount <= 0))
        throw ArchiveError("The grid is marked as computed but holds no cells.");
    ar.WriteInt32(0); // revision of the record as this program writes it
    ar.WriteByte(m_valid ? 1 : 0);
    if (!m_valid)
        return;
    ar.WriteInt32(m_cellCount);
    ar.WriteInt32(m_strideX);
    ar.WriteInt32(m_strideY);
}

void CAData::Serialize(Archive& ar)
{
    if (ar.IsLoading()) {
        LoadGridRecord(ar, ReadGridRecordHeader(ar));
        return;
    }
    StoreGridRecordHeader(ar);
    if (!m_valid)
        return;
    const size_t count = static_cast<size_t>(m_cellCount);
    if (kLittleEndianHost) {
        ar.WriteBytes(m_grid, count * sizeof(FieldCell));
        return;
    }
    FieldCell block[kSwapBlock];
    for (size_t done = 0; done < count; done += kSwapBlock) {
        const size_t n = std::min(kSwapBlock, count - done);
        std::memcpy(block, m_grid + done, n * sizeof(FieldCell));
        SwapFloats(block, n);
        ar.WriteBytes(block, n * sizeof(FieldCell));
    }
}
