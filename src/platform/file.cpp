/*
 * Keeps one descriptor, m_fd, from Open or CreateNew until Close or the destructor; -1 means that
 * nothing is open. Both openers refuse a File that already holds a descriptor, so Close has to
 * come before reuse. The calls that open or change attributes return false with errno set, while
 * Read, Write, Sync and Close throw FileError, naming the path remembered at opening.
 */
#include "platform/file.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/node_kind.h"

namespace {
std::string ErrnoText(int error)
{
    return std::system_category().message(error);
}

// The error comes in as a value because building the text may itself change errno.
[[noreturn]] void ThrowFileError(const char* what, const std::string& path, int error)
{
    std::string text = what;
    if (!path.empty())
        text += " " + path;
    text += ": " + ErrnoText(error);
    throw FileError(text);
}
} // namespace

File::~File()
{
    if (m_fd >= 0)
        ::close(m_fd); // errors of an abandoned file are of no interest
}

bool File::Open(const std::string& path, Mode mode)
{
    // Cleared before any return, so that the text never outlives the Open it describes.
    m_refusedKind.clear();
    if (m_fd >= 0) {
        errno = EBUSY;
        return false;
    }
    if (mode == Mode::Read) {
        // Look before opening: opening a device can have effects of its own,
        // and a FIFO would block until a writer came.
        struct stat st;
        // A failed stat is not reported here: open below fails in its turn and supplies the errno.
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            m_refusedKind = NodeKind(st.st_mode);
            errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            return false;
        }
    }
    // O_NONBLOCK: should the node change between the look and the open, a
    // FIFO still cannot block here; fstat below refuses it.
    const int flags =
        mode == Mode::Read ? (O_RDONLY | O_NONBLOCK) : (O_WRONLY | O_CREAT | O_TRUNC);
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    if (mode == Mode::Read) {
        // Asks about the descriptor, so the answer holds for what was opened, whatever the path
        // names by now.
        struct stat st;
        int error = 0;
        if (::fstat(fd, &st) != 0) {
            error = errno;
        } else if (!S_ISREG(st.st_mode)) {
            m_refusedKind = NodeKind(st.st_mode);
            error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        } else {
            // O_NONBLOCK served only the open; the other status flags are kept.
            const int fl = ::fcntl(fd, F_GETFL);
            if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
                error = errno;
        }
        if (error != 0) {
            ::close(fd);
            // close may have overwritten errno, so the saved cause is put back.
            errno = error;
            return false;
        }
    }
    // Set only after every check, so a failed Open leaves the File closed and ready for another
    // try.
    m_fd = fd;
    m_path = path;
    return true;
}

bool File::CreateNew(const std::string& path, unsigned mode)
{
    if (m_fd >= 0) {
        errno = EBUSY;
        return false;
    }
    int fd;
    // O_EXCL with O_CREAT fails on any existing name, a symbolic link too.
    do
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    static_cast<mode_t>(mode & 07777));
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_path = path;
    return true;
}

bool File::SetMode(unsigned mode)
{
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    // The umask does not apply here: under 022, CreateNew with 0666 gives 0644, while
    // SetMode(0666) gives 0666.
    return ::fchmod(m_fd, static_cast<mode_t>(mode & 07777)) == 0;
}

bool File::SetOwner(unsigned owner, unsigned group)
{
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    return ::fchown(m_fd, static_cast<uid_t>(owner), static_cast<gid_t>(group)) == 0;
}

void File::Sync()
{
    if (m_fd < 0)
        return;
    int rc;
    do
        rc = ::fsync(m_fd);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
        ThrowFileError("Cannot write to file", m_path, errno);
}

void File::Close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    // Forgotten before the close, so that after a throw the destructor cannot close the same
    // number again, which may belong to another file by then.
    m_fd = -1;
    // close is not retried on EINTR: on Linux the descriptor is gone anyway.
    if (::close(fd) != 0 && errno != EINTR)
        ThrowFileError("Cannot write to file", m_path, errno);
}

size_t File::Read(void* dst, size_t n)
{
    if (m_fd < 0)
        throw FileError("Cannot read from a file that is not open");
    auto* out = static_cast<uint8_t*>(dst);
    size_t done = 0;
    // One read may bring less than asked, so a short count means the end of the file: with 60
    // bytes left and n = 100, the result is 60.
    while (done < n) {
        const ssize_t got = ::read(m_fd, out + done, n - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowFileError("Cannot read from file", m_path, errno);
        }
        if (got == 0)
            break; // end of file
        done += static_cast<size_t>(got);
    }
    return done;
}

void File::Write(const void* src, size_t n)
{
    if (m_fd < 0)
        throw FileError("Cannot write to a file that is not open");
    const auto* in = static_cast<const uint8_t*>(src);
    size_t done = 0;
    while (done < n) {
        const ssize_t put = ::write(m_fd, in + done, n - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            ThrowFileError("Cannot write to file", m_path, errno);
        }
        // Zero bytes written sets no errno; ENOSPC is given instead, and the loop cannot spin
        // without progress.
        if (put == 0)
            ThrowFileError("Cannot write to file", m_path, ENOSPC);
        done += static_cast<size_t>(put);
    }
}
