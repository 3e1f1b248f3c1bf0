/*
 * Builds names for temporaries and reads them back to find those a dead process left. The
 * constructor fixes a stem from the file's name, the mark, this process id and the host and boot
 * tags, and Next adds random letters. LeftByEndedProcess takes such a name apart with the same
 * letters and lengths, then weighs its tags and process id against this machine, so a change of
 * format has to be made on both sides.
 */
#include "platform/temporary_name.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "platform/machine_identity.h"

namespace {
constexpr size_t kRandomLetters = 6;
constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr size_t kNameBytes = 200;
constexpr size_t kPidDigits = 10;

// What a temporary's name says of the process that made it.
struct TemporaryMaker {
    bool hasMachine = false; // false for the names of older versions
    std::string host, boot;  // the tags, with the machine
    pid_t pid = 0;
};

bool OfLetters(const std::string& text, size_t count)
{
    if (text.size() != count)
        return false;
    // strchr also finds the terminating zero of kLetters, so a NUL in the text needs its own test.
    for (char c : text)
        if (!std::strchr(kLetters, c) || c == '\0')
            return false;
    return true;
}

bool ReadPid(const std::string& digits, pid_t& pid)
{
    // Ten digits are enough for INT_MAX (2147483647) and cannot overflow the long long below.
    if (digits.empty() || digits.size() > kPidDigits)
        return false;
    long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value <= 0 || value > INT_MAX)
        return false;
    pid = static_cast<pid_t>(value);
    return true;
}

// True with its maker when `name` is ".<name><mark><pid>-<host>-<boot>-<letters>"
// or ".<name><mark><pid>-<letters>".
bool ParseTemporaryName(const std::string& name, const std::string& mark, TemporaryMaker& maker)
{
    if (name.size() < 2 || name[0] != '.')
        return false;
    // The last mark counts, since the file's own name may contain the mark as well.
    const size_t at = name.rfind(mark);
    if (at == std::string::npos || at < 1)
        return false;
    std::vector<std::string> fields(1);
    for (size_t n = at + mark.size(); n < name.size(); ++n) {
        if (name[n] == '-')
            fields.emplace_back();
        else
            fields.back() += name[n];
    }
    if (!OfLetters(fields.back(), kRandomLetters))
        return false;
    // Two fields are the process id and the letters; hasMachine stays false.
    if (fields.size() == 2)
        return ReadPid(fields[0], maker.pid);
    if (fields.size() != 4 || !OfLetters(fields[1], kHostTagLetters) || !OfLetters(fields[2], kBootTagLetters))
        return false;
    maker.hasMachine = true;
    maker.host = fields[1];
    maker.boot = fields[2];
    return ReadPid(fields[0], maker.pid);
}

bool ProcessAlive(pid_t pid)
{
    // Signal 0 delivers nothing and only checks the process; EPERM means it exists but may not be
    // signalled.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

bool EndedHere(pid_t pid)
{
    return pid != ::getpid() && !ProcessAlive(pid);
}
} // namespace

// The process id fills the seed's upper half, so two processes get different seeds even from equal
// random_device values.
CTemporaryNamer::CTemporaryNamer(const std::string& name, const std::string& mark)
    : m_stem("." + name.substr(0, kNameBytes) + mark + std::to_string(::getpid()) + "-" +
             HostTag(ThisMachine().host) + "-" + BootTag(ThisMachine().boot) + "-"),
      m_random(std::random_device{}() ^ (uint64_t{static_cast<uint32_t>(::getpid())} << 32))
{
}

std::string CTemporaryNamer::Next()
{
    std::string name = m_stem;
    // One 64-bit draw covers all six base-36 digits.
    uint64_t bits = m_random();
    for (size_t n = 0; n < kRandomLetters; ++n, bits /= 36)
        name += kLetters[bits % 36];
    return name;
}

bool LeftByEndedProcess(const std::string& entry, const std::string& mark)
{
    TemporaryMaker maker;
    if (!ParseTemporaryName(entry, mark, maker))
        return false;
    if (!maker.hasMachine)
        return EndedHere(maker.pid);
    if (maker.host != HostTag(ThisMachine().host))
        return false;
    // Nothing of an earlier boot still runs.
    return maker.boot != BootTag(ThisMachine().boot) || EndedHere(maker.pid);
}
