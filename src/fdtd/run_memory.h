#pragma once
// The memory a run needs, and the refusal of a run that the machine or the
// process's limits cannot hold, decided before the grid is allocated.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/memory_room.h"

class CAParam;
enum class KernelPath;

struct RunMemory {
    // The grid store: the cells, the boundary planes and the level tables.
    uint64_t grid = 0;      // the cells alone
    uint64_t resident = 0;  // what the run holds at once (the store's size)
    uint64_t address = 0;   // what it maps at once: the store, the fast path's copy, the threads' stacks and heap
};

// The bytes of the grid store for (nx, ny, nz) cells.
uint64_t GridStoreBytes(int nx, int ny, int nz);

// For the case's cell counts, the kernels and the thread cap (0: every
// usable processor) of the run. The fast path keeps the field in its own
// arrays while it runs, but the grid store it was set up in is not touched
// until the end, and each array gives its pages back as it is stored: the
// field is held once, though mapped twice.
RunMemory RunMemoryNeed(const CAParam& param, KernelPath path, int threadLimit);

// "" when `need` fits in the rooms (`freed`: what the run frees before it
// allocates, the grid store of an earlier run or a loaded case); otherwise
// the one line that says what the run needs and what there is:
// "The run needs 1.5 GiB but only 1.1 GiB is available (cgroup memory limit)."
std::string MemoryRefusal(const RunMemory& need, uint64_t freed, const std::optional<MemoryRoom>& resident,
                          const std::optional<MemoryRoom>& address);

// Bytes in binary units with one decimal: "95.3 MiB", "512 bytes".
std::string MemoryText(double bytes);
