/*
 * Reads this machine's host name and boot id on first use, keeps them for the life of the process,
 * and hashes such texts into short tags. A text that could not be read stays empty, and its tag
 * still has full length.
 */
#include "platform/machine_identity.h"

#include <climits>
#include <cstdint>
#include <fstream>

#include <unistd.h>

namespace {
constexpr char kBootIdFile[] = "/proc/sys/kernel/random/boot_id";
constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// FNV-1a: a stable hash, the same on every machine and build.
uint64_t Hash(const std::string& text)
{
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string Tag(const std::string& text, size_t letters)
{
    uint64_t bits = Hash(text);
    std::string tag;
    // Takes base-36 digits, lowest first: a hash of 75 would give '3' (75 % 36), then '2', then
    // zeros.
    for (size_t n = 0; n < letters; ++n, bits /= 36)
        tag += kLetters[bits % 36];
    return tag;
}

MachineIdentity ReadIdentity()
{
    MachineIdentity id;
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        id.host = host;
    std::ifstream boot(kBootIdFile);
    std::getline(boot, id.boot);
    return id;
}
} // namespace

const MachineIdentity& ThisMachine()
{
    static const MachineIdentity id = ReadIdentity();
    return id;
}

std::string HostTag(const std::string& host)
{
    return Tag(host, kHostTagLetters);
}

std::string BootTag(const std::string& boot)
{
    return Tag(boot, kBootTagLetters);
}
