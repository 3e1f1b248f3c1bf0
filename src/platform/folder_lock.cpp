#include "platform/folder_lock.h"

#include <cerrno>
#include <climits>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/atomic_replace.h"
#include "platform/file.h"
#include "platform/machine_identity.h"
#include "platform/path_parts.h"
#include "platform/temporary_name.h"

namespace {
constexpr char kFirstLine[] = "tallowmere folder lock\n";
constexpr size_t kMaxLockBytes = 4096;
// A lock being taken over, or being written where links are not to be had,
// settles within these; past them the state is what it is.
constexpr int kAttempts = 10;
constexpr auto kSettle = std::chrono::milliseconds(50);
// The marks of the lock's own temporaries: the new lock before its link,
// and a lock taken over on its way out.
constexpr char kNewMark[] = ".lock-tmp-";
constexpr char kAsideMark[] = ".stale-";

// A line of the lock file cannot break: control characters become '?'.
std::string OneLine(const std::string& text)
{
    std::string line = text;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return line;
}

// The lock file's text; false when nothing is there (errno ENOENT) or it
// cannot be read.
bool ReadLock(const std::string& path, std::string& text)
{
    File file;
    if (!file.Open(path, File::Mode::Read))
        return false;
    text.assign(kMaxLockBytes + 1, '\0');
    try {
        text.resize(file.Read(text.data(), text.size()));
        file.Close();
    } catch (const FileError&) {
        errno = EIO;
        return false;
    }
    return true;
}

std::string SiblingPrefix(const std::string& path)
{
    const std::string folder = SplitPath(path).folder;
    return folder == "/" ? "/" : folder + "/";
}

// The processes of this machine that take over a lock left behind do it one
// at a time: a lock of the folder itself, held while one looks at what was
// left and moves it aside. (Only processes of the lock's own machine ever
// take one over, so a lock of this machine's kernel is enough; where the
// file system has none, they go on without it.)
class CTakeOverTurn {
public:
    explicit CTakeOverTurn(const std::string& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~CTakeOverTurn()
    {
        if (m_fd >= 0)
            ::close(m_fd); // the flock goes with it
    }
    CTakeOverTurn(const CTakeOverTurn&) = delete;
    CTakeOverTurn& operator=(const CTakeOverTurn&) = delete;

private:
    int m_fd;
};

// Writes `text` to a new file at `path`, forced onto the disk; 0 or errno.
int WriteNew(const std::string& path, const std::string& text)
{
    File file;
    if (!file.CreateNew(path, 0644))
        return errno;
    try {
        file.Write(text.data(), text.size());
        file.Sync();
        file.Close();
    } catch (const FileError&) {
        ::unlink(path.c_str());
        return EIO;
    }
    return 0;
}

// Makes the lock file at `path` in one step: 0, EEXIST when one is there,
// or another errno.
int MakeLock(const std::string& path, const std::string& text)
{
    const std::string name = SplitPath(path).name;
    CTemporaryNamer namer(name, kNewMark);
    const std::string temporary = SiblingPrefix(path) + namer.Next();
    int error = WriteNew(temporary, text);
    if (error != 0)
        return error;
    error = ::link(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
    ::unlink(temporary.c_str());
    if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK || error == EXDEV)
        return WriteNew(path, text); // no hard links here: created exclusively, then written
    return error;
}
} // namespace

std::string LockText(const LockHolder& h)
{
    return std::string(kFirstLine) + "host=" + OneLine(h.host) + "\nboot=" + OneLine(h.boot) +
           "\npid=" + std::to_string(h.pid) + "\n";
}

bool ParseLockText(const std::string& text, LockHolder& h)
{
    if (text.rfind(kFirstLine, 0) != 0)
        return false;
    LockHolder out;
    bool host = false, boot = false, pid = false;
    size_t at = sizeof kFirstLine - 1;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            return false; // cut short
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.rfind("host=", 0) == 0) {
            out.host = line.substr(5);
            host = true;
        } else if (line.rfind("boot=", 0) == 0) {
            out.boot = line.substr(5);
            boot = true;
        } else if (line.rfind("pid=", 0) == 0) {
            const std::string digits = line.substr(4);
            if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
                return false;
            out.pid = std::stol(digits);
            pid = out.pid > 0 && out.pid <= INT_MAX;
        }
    }
    if (!host || !boot || !pid)
        return false;
    h = out;
    return true;
}

bool LockLeftBehind(const LockHolder& h)
{
    const MachineIdentity& here = ThisMachine();
    if (h.host != OneLine(here.host))
        return false;
    // Nothing of an earlier boot still runs; where a boot is not known the
    // process tells.
    if (!h.boot.empty() && !here.boot.empty() && h.boot != here.boot)
        return true;
    if (h.pid == ::getpid())
        return false;
    return ::kill(static_cast<pid_t>(h.pid), 0) != 0 && errno == ESRCH;
}

CFolderLock::~CFolderLock()
{
    Release();
}

CFolderLock::Outcome CFolderLock::Take(const std::string& path)
{
    Release();
    // What a process killed in the middle of taking a lock left beside it.
    for (const char* mark : {kNewMark, kAsideMark})
        CAtomicReplace(path, mark).RemoveStaleTemporaries();
    const MachineIdentity& here = ThisMachine();
    const std::string text = LockText({here.host, here.boot, static_cast<long>(::getpid())});
    Outcome out;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int error = MakeLock(path, text);
        if (error == 0) {
            m_path = path;
            m_text = text;
            out.state = State::Taken;
            return out;
        }
        if (error != EEXIST) {
            out.state = State::Failed;
            out.error = error;
            return out;
        }
        // What is there is looked at, and taken over if left behind, in this
        // process's turn: none moves aside a lock another has just taken.
        CTakeOverTurn turn(SplitPath(path).folder);
        std::string seen;
        if (!ReadLock(path, seen)) {
            if (errno == ENOENT)
                continue; // released meanwhile
            out.state = State::Unreadable;
            return out;
        }
        if (!ParseLockText(seen, out.holder)) {
            // Being written where the lock is made without a link, or not a lock.
            out.state = State::Unreadable;
            std::this_thread::sleep_for(kSettle);
            continue;
        }
        if (!LockLeftBehind(out.holder)) {
            out.state = out.holder.host == OneLine(here.host) ? State::HeldHere : State::HeldAway;
            return out;
        }
        // Taken over: moved aside first, so that only the lock that was seen
        // is removed; what was moved is put back should it be another.
        CTemporaryNamer namer(SplitPath(path).name, kAsideMark);
        const std::string aside = SiblingPrefix(path) + namer.Next();
        if (::rename(path.c_str(), aside.c_str()) != 0) {
            if (errno == ENOENT)
                continue;
            out.state = State::Failed;
            out.error = errno;
            return out;
        }
        std::string moved;
        if (ReadLock(aside, moved) && moved != seen)
            (void)::link(aside.c_str(), path.c_str());
        ::unlink(aside.c_str());
    }
    if (out.state == State::Failed && out.error == 0)
        out.error = EBUSY; // taken over and lost again, time after time
    return out;
}

void CFolderLock::Release()
{
    if (m_path.empty())
        return;
    std::string now;
    if (ReadLock(m_path, now) && now == m_text)
        ::unlink(m_path.c_str());
    m_path.clear();
    m_text.clear();
}
