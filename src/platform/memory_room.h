#pragma once
// How much more memory this process may take before the system or its own
// limits refuse it: checked before a large allocation, so that a run that
// cannot fit is refused with figures instead of failing on the way.
#include <cstdint>
#include <optional>
#include <string>

// The least room found and what sets it.
struct MemoryRoom {
    uint64_t bytes = 0;
    std::string limit; // "memory available on this machine", "cgroup memory limit", ...
};

// Where the system's accounts are read: the real ones by default, a tree of
// files of the same shape in tests.
struct MemorySources {
    std::string proc = "/proc";             // meminfo, self/cgroup, self/status
    std::string cgroup = "/sys/fs/cgroup";  // the cgroup file systems' mount
};

// Memory that can be given to the process and stay resident: the machine's
// MemAvailable, and for its control group and every group above it the
// limit (cgroup v2 memory.max and memory.high, v1 memory.limit_in_bytes)
// less the group's use without the file cache it can drop (inactive_file).
// Nullopt when no figure can be read.
std::optional<MemoryRoom> ResidentRoom(const MemorySources& sources = {});

// Address space the process may still map: its RLIMIT_AS less what it maps
// now (VmSize) and its RLIMIT_DATA less its private writable mappings
// (VmData). Nullopt when neither is limited.
std::optional<MemoryRoom> AddressRoom(const MemorySources& sources = {});

// The address space a new thread's stack takes (the default stack size).
uint64_t ThreadStackBytes();

// The address space the C library reserves for the heap of threads other
// than the first once one of them allocates (glibc: one 64 MiB arena; more
// are only made where the limits leave room for them).
uint64_t ThreadHeapBytes();
