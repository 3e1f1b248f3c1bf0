// A run that the machine or the process's limits cannot hold is refused by
// its set-up with both figures, before anything is allocated.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "case/aparam.h"
#include "cli_runner.h"
#include "fdtd/fdtd.h"
#include "fdtd/run_memory.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

TEST(RunMemory, TheRefusalSaysWhatTheRunNeedsAndWhatThereIs)
{
    RunMemory need;
    need.grid = 1400 * kMiB;
    need.resident = 1536 * kMiB;
    need.address = 3072 * kMiB;
    const struct {
        std::optional<MemoryRoom> resident, address;
        uint64_t freed;
        const char* says;
    } cases[] = {
        {MemoryRoom{1126 * kMiB, "cgroup memory limit"}, std::nullopt, 0,
         "The run needs 1.5 GiB but only 1.1 GiB is available (cgroup memory limit)."},
        {MemoryRoom{1126 * kMiB, "cgroup memory limit"}, std::nullopt, 410 * kMiB, ""}, // an earlier grid goes first
        {MemoryRoom{1536 * kMiB, "memory available on this machine"}, std::nullopt, 0, ""},
        {MemoryRoom{512 * kMiB, "memory available on this machine"}, std::nullopt, 0,
         "The run needs 1.5 GiB but only 512.0 MiB is available (memory available on this machine)."},
        {MemoryRoom{8192 * kMiB, "memory available on this machine"},
         MemoryRoom{2048 * kMiB, "address-space limit of the process"}, 0,
         "The run needs 3.0 GiB of address space but only 2.0 GiB is left (address-space limit of the process)."},
        {std::nullopt, MemoryRoom{3072 * kMiB, "data-size limit of the process"}, 0, ""},
        {std::nullopt, std::nullopt, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemoryRefusal(need, c.freed, c.resident, c.address), c.says);
}

TEST(RunMemory, TheNeedIsTheGridStoreHeldOnceAndTheCopyMappedBeside)
{
    CAParam p;
    p.m_xCells = 201;
    p.m_yCells = 201;
    p.m_zCells = 101;
    const RunMemory fast = RunMemoryNeed(p, KernelPath::Fast, 2);
    const RunMemory reference = RunMemoryNeed(p, KernelPath::Reference, 0);
    EXPECT_EQ(fast.grid, 4162008u * 24);
    // The cells and the six faces' boundary planes (two or three each).
    EXPECT_EQ(fast.resident, 4162008u * 24 + 5u * (202 * 102 + 202 * 102 + 202 * 202) * 24 + 102u * 56);
    EXPECT_EQ(reference.resident, fast.resident);
    EXPECT_GT(fast.address, fast.resident + fast.grid);
    EXPECT_LT(reference.address, fast.address);
    EXPECT_EQ(MemoryText(double(fast.resident)), "104.7 MiB");
}

// The default case needs about 400 MiB of address space (the store, the
// fast path's arrays and the threads); under a limit of 250 MB it is
// refused as a refused set-up is, while the small case runs.
TEST(CliRunMemory, ARunOverTheAddressSpaceLimitIsRefusedWithBothFigures)
{
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{"run", "--out", "big.tmcase"}, 1, "The run needs "},
        {With({"run", "--out", "small.tmcase", "--threads", "2"}, kSmallCase), 0, ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const CliResult r = RunCliUnderShell("ulimit -v 250000", c.args, dir.Path());
        EXPECT_EQ(r.exitCode, c.code) << r.err;
        if (c.code == 1) {
            EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
            EXPECT_NE(r.err.find(" of address space but only "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(" is left (address-space limit of the process).\n"), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_EQ(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator());
        }
    }
}

} // namespace
