#include "platform/atomic_replace.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folder_entries.h"
#include "platform/path_parts.h"
#include "platform/temporary_name.h"

namespace {
// Names are drawn until one is free; so many taken ones mean something else
// is wrong.
constexpr int kNameAttempts = 100;
} // namespace

CAtomicReplace::CAtomicReplace(const std::string& target, const std::string& mark)
    : m_target(target), m_mark(mark)
{
    PathParts parts = SplitPath(target);
    m_folder = std::move(parts.folder);
    m_name = std::move(parts.name);
}

CAtomicReplace::~CAtomicReplace()
{
    if (m_file.IsOpen()) {
        try {
            m_file.Close();
        } catch (...) {
        }
    }
    if (!m_replaced && !m_temporary.empty())
        ::unlink(m_temporary.c_str());
}

void CAtomicReplace::RemoveStaleTemporaries() const
{
    DIR* dir = ::opendir(m_folder.c_str());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!LeftByEndedProcess(entry->d_name, m_mark))
            continue;
        struct stat st;
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

int CAtomicReplace::CreateTemporary(unsigned mode)
{
    CTemporaryNamer namer(m_name, m_mark);
    const std::string prefix = m_folder == "/" ? "/" : m_folder + "/";
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string candidate = prefix + namer.Next();
        if (m_file.CreateNew(candidate, mode)) {
            m_temporary = candidate;
            return 0;
        }
        error = errno;
        if (error != EEXIST)
            break;
    }
    return error;
}

int CAtomicReplace::SyncTemporary() const
{
    const int fd = ::open(m_temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    const int error = rc == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

int CAtomicReplace::KeepTargetAttributes() const
{
    struct stat target;
    if (::lstat(m_target.c_str(), &target) != 0 || !S_ISREG(target.st_mode))
        return 0;
    const int fd = ::open(m_temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat own;
    int error = ::fstat(fd, &own) == 0 ? 0 : errno;
    bool changed = false;
    if (error == 0 && (own.st_uid != target.st_uid || own.st_gid != target.st_gid)) {
        // Refusals are of no consequence: a user who may not give the file
        // away gets one of their own, as any editor leaves it; a member of
        // the group may still keep the group.
        if (::fchown(fd, target.st_uid, target.st_gid) == 0 ||
            ::fchown(fd, static_cast<uid_t>(-1), target.st_gid) == 0)
            changed = true;
    }
    // After the owner: a change of owner may clear bits.
    const mode_t bits = target.st_mode & 0777;
    if (error == 0 && (changed || (own.st_mode & 07777) != bits)) {
        if (::fchmod(fd, bits) == 0)
            changed = true;
        else
            error = errno;
    }
    // The content is on the disk already; so are its attributes now.
    if (error == 0 && changed && ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    return error;
}

int CAtomicReplace::Replace()
{
    if (const int error = KeepTargetAttributes())
        return error;
    if (!ReplaceFileByRename(m_temporary, m_target))
        return errno;
    m_replaced = true;
    // The rename itself made durable.
    SyncFolder(m_folder);
    return 0;
}
