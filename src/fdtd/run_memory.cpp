#include "fdtd/run_memory.h"

#include "case/aparam.h"
#include "case/number_text.h"
#include "fdtd/fdtd.h"
#include "fdtd/near_field_table.h"
#include "fdtd/store/adata.h"
#include "platform/threads.h"

namespace {
// The reference path's four workers.
constexpr int kReferenceWorkers = 4;
// The fast path's arrays are 64-byte aligned, each rounded up to that.
constexpr uint64_t kAlign = 64;

uint64_t Aligned(uint64_t bytes)
{
    return (bytes + kAlign - 1) / kAlign * kAlign;
}
} // namespace

uint64_t GridStoreBytes(int nx, int ny, int nz)
{
    const uint64_t na = static_cast<uint64_t>(nx) + 1, nb = static_cast<uint64_t>(ny) + 1,
                   nc = static_cast<uint64_t>(nz) + 1;
    // The cells; two planes at each near face and three at each far one;
    // the two per-level tables.
    const uint64_t cells = na * nb * nc * sizeof(FieldCell);
    const uint64_t faces = 5 * (nb * nc + na * nc + na * nb) * sizeof(FieldCell);
    const uint64_t tables = nc * (sizeof(LevelCoefficients) + sizeof(LevelBoundary));
    return cells + faces + tables;
}

RunMemory RunMemoryNeed(const CAParam& p, KernelPath path, int threadLimit)
{
    const uint64_t nc = static_cast<uint64_t>(p.m_zCells) + 1;
    const uint64_t nodes = (static_cast<uint64_t>(p.m_xCells) + 1) * (static_cast<uint64_t>(p.m_yCells) + 1) * nc;
    RunMemory m;
    m.grid = nodes * sizeof(FieldCell);
    // The grid store, and for a run to the map's edge the tables of its
    // near-field boundary (none for a standard run).
    m.resident = GridStoreBytes(p.m_xCells, p.m_yCells, p.m_zCells) + static_cast<uint64_t>(RunTableBytes(p));

    int threads = kReferenceWorkers;
    uint64_t copy = 0;
    if (path == KernelPath::Fast) {
        threads = static_cast<int>(UsableProcessors().size());
        if (threadLimit > 0 && threads > threadLimit)
            threads = threadLimit;
        // Six component arrays and fourteen per-level ones.
        copy = 6 * Aligned(nodes * sizeof(float)) + Aligned(14 * nc * sizeof(float));
    }
    // The workers and the run thread, their stacks and their heap.
    m.address = m.resident + copy + static_cast<uint64_t>(threads + 1) * ThreadStackBytes() + ThreadHeapBytes();
    return m;
}

std::string MemoryRefusal(const RunMemory& need, uint64_t freed, const std::optional<MemoryRoom>& resident,
                          const std::optional<MemoryRoom>& address)
{
    if (resident && need.resident > resident->bytes + freed)
        return "The run needs " + MemoryText(double(need.resident)) + " but only " +
               MemoryText(double(resident->bytes + freed)) + " is available (" + resident->limit + ").";
    if (address && need.address > address->bytes + freed)
        return "The run needs " + MemoryText(double(need.address)) + " of address space but only " +
               MemoryText(double(address->bytes + freed)) + " is left (" + address->limit + ").";
    return "";
}

std::string MemoryText(double bytes)
{
    const char* units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
    int u = 0;
    while (bytes >= 1024 && u < 4) {
        bytes /= 1024;
        ++u;
    }
    return (u == 0 ? std::to_string(static_cast<long long>(bytes)) : FormatFixed(bytes, 1)) + " " + units[u];
}
