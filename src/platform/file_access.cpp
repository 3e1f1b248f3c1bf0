/*
 * Puts each question to the system anew and keeps nothing between calls.
 */
#include "platform/file_access.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

// The bits go to access unchanged, so they must equal the system's own.
static_assert(kAccessWrite == W_OK && kAccessExecute == X_OK);

int AccessError(const std::string& path, unsigned what)
{
    return ::access(path.c_str(), static_cast<int>(what)) == 0 ? 0 : errno;
}

unsigned EffectiveUser()
{
    return ::geteuid();
}

unsigned EffectiveGroup()
{
    return ::getegid();
}

bool LinkPlantedInSharedFolder(const std::string& folder, unsigned linkOwner)
{
    struct stat dir;
    // A folder that cannot be examined counts as not shared.
    if (::stat(folder.c_str(), &dir) != 0)
        return false;
    // Both bits are needed: mode 1777 is shared, 0777 and 1755 are not.
    const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    return shared && linkOwner != ::geteuid() && linkOwner != dir.st_uid;
}

int ResolvedPath(const std::string& path, std::string& resolved)
{
    char buffer[PATH_MAX];
    // On failure `resolved` keeps its old value.
    if (!::realpath(path.c_str(), buffer))
        return errno;
    resolved = buffer;
    return 0;
}

unsigned CreationMask()
{
    // The mask can only be read by setting it: set it back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
