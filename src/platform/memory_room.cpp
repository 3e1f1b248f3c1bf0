#include "platform/memory_room.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>

namespace {
// A cgroup v1 limit this large means none is set (the page-rounded maximum).
constexpr uint64_t kNoLimit = uint64_t{1} << 62;

// The whole of a small text file; nullopt when it cannot be read.
std::optional<std::string> ReadText(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<uint64_t> ParseCount(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    uint64_t value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// A count file: nullopt when absent, unreadable or "max".
std::optional<uint64_t> ReadCount(const std::string& path)
{
    const auto text = ReadText(path);
    return text ? ParseCount(*text) : std::nullopt;
}

// The value of `key` in a file of "key value [unit]" lines (meminfo,
// status, memory.stat), times `scale`.
std::optional<uint64_t> ReadField(const std::string& path, const std::string& key, uint64_t scale)
{
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, key.size(), key) != 0 || line.size() <= key.size() ||
            (line[key.size()] != ' ' && line[key.size()] != '\t'))
            continue;
        std::string_view rest(line);
        rest.remove_prefix(key.size());
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        rest = rest.substr(0, rest.find(' '));
        if (const auto v = ParseCount(rest))
            return *v * scale;
        return std::nullopt;
    }
    return std::nullopt;
}

void Consider(std::optional<MemoryRoom>& least, uint64_t bytes, const std::string& limit)
{
    if (!least || bytes < least->bytes)
        least = MemoryRoom{bytes, limit};
}

// `limit` less `used` (never below zero) as the room a group leaves.
void ConsiderGroup(std::optional<MemoryRoom>& least, std::optional<uint64_t> limit, uint64_t used,
                   const std::string& what)
{
    if (limit && *limit < kNoLimit)
        Consider(least, *limit > used ? *limit - used : 0, what);
}

// The control group's path in one hierarchy, from /proc/self/cgroup:
// v2's line "0::/path", or v1's "N:controllers:/path" naming `controller`.
std::optional<std::string> GroupPath(const std::string& table, const std::string& controller)
{
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (controller.empty() ? line.compare(0, first, "0") == 0 && controllers.empty()
                               : ("," + controllers + ",").find("," + controller + ",") != std::string::npos)
            return path;
    }
    return std::nullopt;
}

// The group's folder and those above it up to `mount`, nearest first. In a
// cgroup namespace the path may not exist under the mount: then the mount
// itself is the group.
std::vector<std::string> GroupFolders(const std::string& mount, const std::string& path, const std::string& probe)
{
    std::vector<std::string> folders;
    std::string relative = path;
    while (!relative.empty() && relative.back() == '/')
        relative.pop_back();
    if (!ReadText(mount + relative + "/" + probe))
        relative.clear();
    for (;;) {
        folders.push_back(mount + relative);
        if (relative.empty())
            break;
        const size_t slash = relative.find_last_of('/');
        relative.erase(slash == std::string::npos ? 0 : slash);
    }
    return folders;
}

void ConsiderCgroupV2(std::optional<MemoryRoom>& least, const std::string& mount, const std::string& path)
{
    for (const std::string& folder : GroupFolders(mount, path, "memory.current")) {
        const auto current = ReadCount(folder + "/memory.current");
        if (!current)
            continue; // the root group keeps no account
        const uint64_t cache = ReadField(folder + "/memory.stat", "inactive_file", 1).value_or(0);
        const uint64_t used = *current > cache ? *current - cache : 0;
        ConsiderGroup(least, ReadCount(folder + "/memory.max"), used, "cgroup memory limit");
        ConsiderGroup(least, ReadCount(folder + "/memory.high"), used, "cgroup memory.high");
    }
}

void ConsiderCgroupV1(std::optional<MemoryRoom>& least, const std::string& mount, const std::string& path)
{
    for (const std::string& folder : GroupFolders(mount, path, "memory.usage_in_bytes")) {
        const auto usage = ReadCount(folder + "/memory.usage_in_bytes");
        if (!usage)
            continue;
        const uint64_t cache = ReadField(folder + "/memory.stat", "total_inactive_file", 1).value_or(0);
        const uint64_t used = *usage > cache ? *usage - cache : 0;
        ConsiderGroup(least, ReadCount(folder + "/memory.limit_in_bytes"), used, "cgroup memory limit");
    }
}

void ConsiderLimit(std::optional<MemoryRoom>& least, int resource, std::optional<uint64_t> used,
                   const std::string& what)
{
    struct rlimit limit {};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return;
    const uint64_t cap = limit.rlim_cur;
    const uint64_t now = used.value_or(0);
    Consider(least, cap > now ? cap - now : 0, what);
}
} // namespace

std::optional<MemoryRoom> ResidentRoom(const MemorySources& sources)
{
    std::optional<MemoryRoom> least;
    if (const auto available = ReadField(sources.proc + "/meminfo", "MemAvailable:", 1024))
        Consider(least, *available, "memory available on this machine");
    if (const auto table = ReadText(sources.proc + "/self/cgroup")) {
        if (const auto path = GroupPath(*table, "")) {
            // The unified hierarchy alone, or beside the v1 ones.
            for (const char* mount : {"", "/unified"})
                ConsiderCgroupV2(least, sources.cgroup + mount, *path);
        }
        if (const auto path = GroupPath(*table, "memory"))
            ConsiderCgroupV1(least, sources.cgroup + "/memory", *path);
    }
    return least;
}

std::optional<MemoryRoom> AddressRoom(const MemorySources& sources)
{
    std::optional<MemoryRoom> least;
    const std::string status = sources.proc + "/self/status";
    ConsiderLimit(least, RLIMIT_AS, ReadField(status, "VmSize:", 1024), "address-space limit of the process");
    ConsiderLimit(least, RLIMIT_DATA, ReadField(status, "VmData:", 1024), "data-size limit of the process");
    return least;
}

uint64_t ThreadStackBytes()
{
    size_t bytes = 0;
    pthread_attr_t attr;
    if (::pthread_getattr_default_np(&attr) == 0) {
        ::pthread_attr_getstacksize(&attr, &bytes);
        ::pthread_attr_destroy(&attr);
    }
    // The guard page and the thread's own records come on top.
    return static_cast<uint64_t>(bytes) + 64 * 1024;
}

uint64_t ThreadHeapBytes()
{
#if defined(__GLIBC__) && UINTPTR_MAX > 0xFFFFFFFFu
    return uint64_t{64} << 20;
#elif defined(__GLIBC__)
    return uint64_t{1} << 20;
#else
    return 0;
#endif
}
