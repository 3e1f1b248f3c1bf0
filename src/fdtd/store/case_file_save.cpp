// Saving a case file to a path: what may stand at the path, the temporary
// file that replaces it once complete, and the removal of temporaries that
// killed saves left behind.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fdtd/store/case_file.h"
#include "platform/file.h"
#include "platform/node_kind.h"
#include "platform/folder_entries.h"

namespace {
constexpr const char* kTemporaryMark = ".tmcase-tmp-";
constexpr size_t kRandomLetters = 6;
constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";

std::string ErrnoText(int error)
{
    return std::system_category().message(error);
}

[[noreturn]] void Refuse(const std::string& path, const std::string& reason)
{
    throw FileError("Cannot write to file " + path + ": " + reason);
}

// The folder part of a path ("." when there is none) and the name part.
void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

// Where a save to a path goes.
struct SaveTarget {
    std::string file;   // the file replaced or created: the link's target when followed
    std::string folder; // its folder, where the temporary is made
    std::string name;
    bool exists = false;
    struct stat st {};  // of the existing file
};

// The kernel's rule for links in shared folders: a link in a sticky folder
// that everybody may write to is followed only by its owner or when the
// folder's owner made it.
bool PlantedInSharedFolder(const std::string& folder, const struct stat& link)
{
    struct stat dir;
    if (::stat(folder.c_str(), &dir) != 0)
        return false;
    const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    return shared && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid;
}

SaveTarget ResolveTarget(const std::string& path, bool followSymlink)
{
    SaveTarget target;
    if (path.empty())
        throw FileError("Cannot write to a file without a name");
    SplitPath(path, target.folder, target.name);
    if (target.name.empty())
        Refuse(path, ErrnoText(EISDIR));
    target.file = path;

    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            Refuse(path, ErrnoText(errno));
        return target; // a new file
    }
    if (S_ISLNK(st.st_mode)) {
        if (!followSymlink)
            Refuse(path, "it is a symbolic link, and this save does not follow one");
        if (PlantedInSharedFolder(target.folder, st))
            Refuse(path, "it is a symbolic link of another user in a shared folder");
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved))
            Refuse(path, errno == ENOENT ? "it is a symbolic link to a file that does not exist"
                                         : "it is a symbolic link that cannot be followed: " +
                                               ErrnoText(errno));
        target.file = resolved;
        SplitPath(target.file, target.folder, target.name);
        if (::lstat(target.file.c_str(), &st) != 0)
            Refuse(path, ErrnoText(errno));
        if (!S_ISREG(st.st_mode))
            Refuse(path, "it is a symbolic link to " + NodeKind(st.st_mode) +
                             ", not to a regular file");
    } else if (!S_ISREG(st.st_mode)) {
        Refuse(path, "it is " + NodeKind(st.st_mode) + ", not a regular file");
    }
    target.exists = true;
    target.st = st;
    return target;
}

// ".<name>.tmcase-tmp-<pid>-<letters>": true with the pid when `entry` is a
// name this program gives its temporaries.
bool ParseTemporaryName(const char* entry, pid_t& pid)
{
    const std::string name = entry;
    if (name.size() < 2 || name[0] != '.')
        return false;
    const size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark < 1)
        return false;
    const size_t digits = mark + std::strlen(kTemporaryMark);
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

// Removes the temporaries that saves which no longer run left in `folder`:
// only names of our pattern, only regular files of this user, never through
// a link. Failures are of no consequence to the save.
void RemoveStaleTemporaries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        pid_t pid = 0;
        if (!ParseTemporaryName(entry->d_name, pid) || pid == self || ProcessAlive(pid))
            continue;
        struct stat st;
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// Creates a new file with a unique name of our pattern next to `name`.
std::string CreateTemporary(File& file, const SaveTarget& target, const std::string& path)
{
    std::random_device seed;
    std::mt19937_64 random(seed() ^ (uint64_t{static_cast<uint32_t>(::getpid())} << 32));
    // Keep the temporary's name within the usual 255-byte limit.
    const std::string stem =
        "." + target.name.substr(0, 200) + kTemporaryMark + std::to_string(::getpid()) + "-";
    const std::string prefix = target.folder == "/" ? "/" : target.folder + "/";
    int error = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = prefix + stem;
        uint64_t bits = random();
        for (size_t n = 0; n < kRandomLetters; ++n, bits /= 36)
            candidate += kLetters[bits % 36];
        // A file that is replaced keeps its bits; they are set once the
        // temporary is ours, so that the umask does not change them.
        if (file.CreateNew(candidate, target.exists ? 0600 : 0666))
            return candidate;
        error = errno;
        if (error != EEXIST)
            break;
    }
    Refuse(path, "its folder cannot be written: " + ErrnoText(error));
}

// The bits and, where the system allows, the owner of the file replaced.
void KeepAttributes(File& file, const SaveTarget& target, const std::string& path)
{
    if (!target.exists)
        return;
    if (!file.SetMode(target.st.st_mode & 0777))
        Refuse(path, "its permission bits cannot be kept: " + ErrnoText(errno));
    // Only the superuser can give a file away; for anybody else a file of
    // another owner is replaced by one of their own, as any editor does.
    if (target.st.st_uid != ::geteuid() || target.st.st_gid != ::getegid())
        file.SetOwner(target.st.st_uid, target.st.st_gid);
}

} // namespace

SaveTargetState CheckSaveTarget(const std::string& path, bool followSymlink)
{
    const SaveTarget target = ResolveTarget(path, followSymlink);
    if (::access(target.folder.c_str(), W_OK | X_OK) != 0)
        Refuse(path, "its folder cannot be written: " + ErrnoText(errno));
    SaveTargetState state;
    state.file = target.file;
    state.exists = target.exists;
    // The superuser may write any file; a file without a write bit is
    // read-only all the same.
    state.readOnly = target.exists && (::access(target.file.c_str(), W_OK) != 0 ||
                                       (target.st.st_mode & 0222) == 0);
    return state;
}

void SaveCaseFile(const std::string& path, CAParam& param, CAData& data, bool followSymlink)
{
    const SaveTarget target = ResolveTarget(path, followSymlink);
    RemoveStaleTemporaries(target.folder);

    File file;
    const std::string temporary = CreateTemporary(file, target, path);
    try {
        KeepAttributes(file, target, path);
        WriteCaseFileChunked(file, param, data);
        file.Sync();
        file.Close();
        // What stands at the name may have changed while the file was
        // written: never put the case in the place of anything but a file.
        struct stat st;
        if (::lstat(target.file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            Refuse(path, "it is now " + NodeKind(st.st_mode) + ", not a regular file");
        if (!ReplaceFileByRename(temporary, target.file))
            Refuse(path, ErrnoText(errno));
    } catch (...) {
        if (file.IsOpen()) {
            try {
                file.Close();
            } catch (...) {
            }
        }
        ::unlink(temporary.c_str());
        throw;
    }
    // The rename itself made durable.
    SyncFolder(target.folder);
}
