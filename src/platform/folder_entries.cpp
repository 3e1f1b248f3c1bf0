/*
 * Renames a file into place and flushes its folder; only the rename reports failure, so SyncFolder
 * is best effort.
 */
#include "platform/folder_entries.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

bool ReplaceFileByRename(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
