#include "platform/temporary_name.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <signal.h>
#include <unistd.h>

namespace {
constexpr size_t kRandomLetters = 6;
constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr size_t kNameBytes = 200;

// True with the pid when `name` is ".<name><mark><pid>-<letters>".
bool ParseTemporaryName(const std::string& name, const std::string& mark, pid_t& pid)
{
    if (name.size() < 2 || name[0] != '.')
        return false;
    const size_t at = name.rfind(mark);
    if (at == std::string::npos || at < 1)
        return false;
    const size_t digits = at + mark.size();
    const size_t dash = name.find('-', digits);
    if (dash == std::string::npos || dash == digits || dash - digits > 10)
        return false;
    long long value = 0;
    for (size_t n = digits; n < dash; ++n) {
        if (name[n] < '0' || name[n] > '9')
            return false;
        value = value * 10 + (name[n] - '0');
    }
    if (value <= 0 || value > INT_MAX || name.size() - dash - 1 != kRandomLetters)
        return false;
    for (size_t n = dash + 1; n < name.size(); ++n)
        if (!std::strchr(kLetters, name[n]))
            return false;
    pid = static_cast<pid_t>(value);
    return true;
}

bool ProcessAlive(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}
} // namespace

CTemporaryNamer::CTemporaryNamer(const std::string& name, const std::string& mark)
    : m_stem("." + name.substr(0, kNameBytes) + mark + std::to_string(::getpid()) + "-"),
      m_random(std::random_device{}() ^ (uint64_t{static_cast<uint32_t>(::getpid())} << 32))
{
}

std::string CTemporaryNamer::Next()
{
    std::string name = m_stem;
    uint64_t bits = m_random();
    for (size_t n = 0; n < kRandomLetters; ++n, bits /= 36)
        name += kLetters[bits % 36];
    return name;
}

bool LeftByEndedProcess(const std::string& entry, const std::string& mark)
{
    pid_t pid = 0;
    return ParseTemporaryName(entry, mark, pid) && pid != ::getpid() && !ProcessAlive(pid);
}
