#include "export/staged_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "export/field_export.h"

StagedFile::StagedFile(const std::string& target) : m_target(target)
{
    const size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string pattern = folder + "." + name + ".export-tmp-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        throw FieldExportError("Cannot write to file " + target + ": " + std::strerror(errno));
    // The new file gets the bits a replaced file had, or the usual ones.
    struct stat st {};
    mode_t mode;
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    close(fd);
    m_temp = pattern;
}

StagedFile::~StagedFile()
{
    if (!m_committed && !m_temp.empty())
        unlink(m_temp.c_str());
}

void StagedFile::Commit()
{
    if (std::rename(m_temp.c_str(), m_target.c_str()) != 0)
        throw FieldExportError("Cannot write to file " + m_target + ": " + std::strerror(errno));
    m_committed = true;
}
