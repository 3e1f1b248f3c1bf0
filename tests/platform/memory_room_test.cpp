// The room left for a large allocation, read from the system's accounts:
// here from trees of files shaped like /proc and /sys/fs/cgroup, and from
// the real limits of a child process.
#include "platform/memory_room.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scratch_folder.h"

namespace platform_test {
namespace {

// Feeds the room calculation with small trees of account files and compares both the number of
// bytes and the name of the limit that set it. Each case of the table is written below the scratch
// folder, and Sources points ResidentRoom there instead of at the real system. The address-space
// limit cannot be faked with files, so a forked child lowers its own and sends the result back
// through a pipe, which leaves the test program's limits alone.
constexpr uint64_t kMiB = uint64_t{1} << 20;

class MemoryRoomTest : public ScratchFolder {
protected:
    // Files under the scratch folder, each made with its folders.
    void Files(const std::map<std::string, std::string>& files)
    {
        for (const auto& [name, text] : files) {
            std::filesystem::create_directories(std::filesystem::path(In(name)).parent_path());
            WriteWhole(In(name), text);
        }
    }
    // Neither folder has to exist: in the case without accounts both are absent.
    MemorySources Sources() const { return {In("proc"), In("cgroup")}; }
};

// MemAvailable is the figure that counts: 2097152 kB are 2048 MiB, while MemFree would give only
// about 977.
const char* kMeminfo = "MemTotal:       16000000 kB\nMemFree:         1000000 kB\nMemAvailable:    2097152 kB\n";

TEST_F(MemoryRoomTest, TheLeastRoomOfMachineAndGroupsAndWhatSetsIt)
{
    // Room is the limit less the use, where inactive file cache does not count as use. In the
    // first v2 case that is 1200 - (300 - 100) = 1000 MiB, below the machine's 2048; in the v1
    // case 1536 - (600 - 64) = 1000. Bytes are compared exactly, so taking off active_file as well
    // would already fail by 7.
    const struct {
        const char* what;
        // The groups above count too: a task without a limit inside a job with 700 - 600 MiB left
        // has 100. Where the listed path is not in the tree, the files at the top of the mount
        // apply, giving 256 - 56 = 200.
        std::map<std::string, std::string> files;
        uint64_t bytes; // 0: no figure at all
        // Names the limit that was the tightest, so memory.high at 500 - 100 = 400 MiB wins over a
        // max that would leave 800.
        const char* limit;
    } cases[] = {
        {"the machine alone", {{"proc/meminfo", kMeminfo}}, 2048 * kMiB, "memory available on this machine"},
        {"no accounts", {}, 0, ""},
        {"cgroup v2 max less the use without the cache",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/job/task\n"},
          {"cgroup/job/task/memory.max", std::to_string(1200 * kMiB) + "\n"},
          {"cgroup/job/task/memory.high", "max\n"},
          {"cgroup/job/task/memory.current", std::to_string(300 * kMiB) + "\n"},
          {"cgroup/job/task/memory.stat", "anon 1\ninactive_file " + std::to_string(100 * kMiB) + "\nactive_file 7\n"}},
         1000 * kMiB, "cgroup memory limit"},
        {"cgroup v2 high below max",
         {{"proc/self/cgroup", "0::/job\n"},
          {"cgroup/job/memory.max", std::to_string(900 * kMiB)},
          {"cgroup/job/memory.high", std::to_string(500 * kMiB)},
          {"cgroup/job/memory.current", std::to_string(100 * kMiB)}},
         400 * kMiB, "cgroup memory.high"},
        {"a tighter group above",
         {{"proc/self/cgroup", "0::/job/task\n"},
          {"cgroup/job/task/memory.max", "max"},
          {"cgroup/job/task/memory.current", std::to_string(100 * kMiB)},
          {"cgroup/job/memory.max", std::to_string(700 * kMiB)},
          {"cgroup/job/memory.current", std::to_string(600 * kMiB)}},
         100 * kMiB, "cgroup memory limit"},
        {"v2 beside v1 (unified)",
         {{"proc/self/cgroup", "4:memory:/\n0::/u\n"},
          {"cgroup/unified/u/memory.max", std::to_string(64 * kMiB)},
          {"cgroup/unified/u/memory.current", std::to_string(16 * kMiB)}},
         48 * kMiB, "cgroup memory limit"},
        {"cgroup v1 less the cache it can drop",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "5:cpu,cpuacct:/x\n4:memory:/slurm/job7\n0::/\n"},
          {"cgroup/memory/slurm/job7/memory.limit_in_bytes", std::to_string(1536 * kMiB)},
          {"cgroup/memory/slurm/job7/memory.usage_in_bytes", std::to_string(600 * kMiB)},
          {"cgroup/memory/slurm/job7/memory.stat", "cache 5\ntotal_inactive_file " + std::to_string(64 * kMiB) + "\n"}},
         1000 * kMiB, "cgroup memory limit"},
        {"cgroup v1 without a limit",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "4:memory:/a\n"},
          {"cgroup/memory/a/memory.limit_in_bytes", "9223372036854771712\n"},
          {"cgroup/memory/a/memory.usage_in_bytes", "704253952\n"}},
         2048 * kMiB, "memory available on this machine"},
        {"a namespace: the group is the mount",
         {{"proc/self/cgroup", "4:memory:/outer/path/not/here\n"},
          {"cgroup/memory/memory.limit_in_bytes", std::to_string(256 * kMiB)},
          {"cgroup/memory/memory.usage_in_bytes", std::to_string(56 * kMiB)}},
         200 * kMiB, "cgroup memory limit"},
        {"use above the limit leaves none",
         {{"proc/self/cgroup", "0::/full\n"},
          {"cgroup/full/memory.max", std::to_string(10 * kMiB)},
          {"cgroup/full/memory.current", std::to_string(12 * kMiB)}},
         0, "cgroup memory limit"},
    };
    for (const auto& c : cases) {
        // Both trees go first, since a meminfo or group left from the case before could set a
        // tighter limit.
        std::filesystem::remove_all(In("proc"));
        std::filesystem::remove_all(In("cgroup"));
        Files(c.files);
        const std::optional<MemoryRoom> room = ResidentRoom(Sources());
        // The empty name, not zero bytes, marks a case without a figure. A group using 12 MiB of
        // its 10 also has 0 bytes, but it must return a room, and the unsigned difference must not
        // wrap round to a huge one.
        if (std::string(c.limit).empty()) {
            EXPECT_FALSE(room) << c.what;
            continue;
        }
        ASSERT_TRUE(room) << c.what;
        EXPECT_EQ(room->bytes, c.bytes) << c.what;
        EXPECT_EQ(room->limit, c.limit) << c.what;
    }
}

// The limits are the process's own: set in a child, which reports back.
TEST_F(MemoryRoomTest, AddressRoomIsTheLimitLessWhatIsMapped)
{
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        struct rlimit limit {};
        ::getrlimit(RLIMIT_AS, &limit);
        // Only the soft limit changes. If the hard limit is below 4096 MiB, setrlimit refuses and
        // the parent sees a first number of 0.
        limit.rlim_cur = 4096 * kMiB;
        // Found or not, the bytes, and whether the name of the limit is right. The zeros are sent
        // even on failure, so the parent's read is never short for that reason.
        uint64_t answer[3] = {0, 0, 0};
        if (::setrlimit(RLIMIT_AS, &limit) == 0) {
            if (const auto room = AddressRoom()) {
                answer[0] = 1;
                answer[1] = room->bytes;
                answer[2] = room->limit == "address-space limit of the process";
            }
        }
        (void)!::write(pipeFds[1], answer, sizeof answer);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    uint64_t answer[3] = {0, 0, 0};
    // The 24 bytes are written in one call and are few enough for a pipe to pass on whole, so a
    // single read gets them all.
    ASSERT_EQ(::read(pipeFds[0], answer, sizeof answer), static_cast<ssize_t>(sizeof answer));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_EQ(answer[0], 1u);
    // Less than the limit by what the test program maps, which is some.
    EXPECT_LT(answer[1], 4096 * kMiB);
    // Holds as long as the test program itself maps less than 2048 of the 4096 MiB.
    EXPECT_GT(answer[1], 2048 * kMiB);
    EXPECT_EQ(answer[2], 1u);
}

TEST(MemoryRoom, AThreadTakesItsStackAndMore)
{
    // A floor and not an exact figure, because the default stack size differs between systems.
    EXPECT_GE(ThreadStackBytes(), uint64_t{64} * 1024);
}

} // namespace
} // namespace platform_test
