#include "platform/archive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string ErrnoText(int error)
{
    return std::system_category().message(error);
}

[[noreturn]] void ThrowFileError(const char* what, const std::string& path, int error)
{
    std::string text = what;
    if (!path.empty())
        text += " " + path;
    text += ": " + ErrnoText(error);
    throw FileError(text);
}

// The messages of a malformed archive.
constexpr const char* kEndOfData = "The case file ends unexpectedly.";
constexpr const char* kCutLength = "The case file ends inside the length of a text.";
constexpr const char* kTooLong = "A text in the case file is too long.";
constexpr const char* kShortText = "A text in the case file is shorter than its length.";

// Texts are read in pieces of this many bytes, so that a stated length cannot
// make the reader allocate much more than the file really holds.
constexpr size_t kTextChunk = 64 * 1024;
} // namespace

// ---------------------------------------------------------------- memory ---

MemorySource::MemorySource(const void* data, size_t size)
    : m_data(static_cast<const uint8_t*>(data)), m_size(size)
{
}

size_t MemorySource::Read(void* dst, size_t n)
{
    const size_t count = std::min(n, m_size - m_pos);
    if (count > 0)
        std::memcpy(dst, m_data + m_pos, count);
    m_pos += count;
    return count;
}

void MemorySink::Write(const void* src, size_t n)
{
    if (n > 0)
        m_bytes.append(static_cast<const char*>(src), n);
}

// ------------------------------------------------------------------ file ---

File::~File()
{
    if (m_fd >= 0)
        ::close(m_fd); // errors of an abandoned file are of no interest
}

bool File::Open(const std::string& path, Mode mode)
{
    m_refusedKind.clear();
    if (m_fd >= 0) {
        errno = EBUSY;
        return false;
    }
    if (mode == Mode::Read) {
        // Look before opening: opening a device can have effects of its own,
        // and a FIFO would block until a writer came.
        struct stat st;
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
        struct stat st;
        int error = 0;
        if (::fstat(fd, &st) != 0) {
            error = errno;
        } else if (!S_ISREG(st.st_mode)) {
            m_refusedKind = NodeKind(st.st_mode);
            error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        } else {
            const int fl = ::fcntl(fd, F_GETFL);
            if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
                error = errno;
        }
        if (error != 0) {
            ::close(fd);
            errno = error;
            return false;
        }
    }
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

std::string NodeKind(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG: return "a regular file";
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a FIFO";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFSOCK: return "a socket";
    case S_IFLNK: return "a symbolic link";
    default: return "not a regular file";
    }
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
        if (put == 0)
            ThrowFileError("Cannot write to file", m_path, ENOSPC);
        done += static_cast<size_t>(put);
    }
}

// --------------------------------------------------------------- archive ---

Archive::Archive(IByteSink& sink) : m_sink(&sink), m_uncaught(std::uncaught_exceptions()) {}

Archive::Archive(IByteSource& source) : m_source(&source), m_uncaught(std::uncaught_exceptions()) {}

Archive::~Archive()
{
    // An archive dropped without Close still writes its buffer, unless it is
    // being unwound by an error: then the transfer is abandoned as it stands.
    if (m_sink && !m_closed && m_pos > 0 && std::uncaught_exceptions() == m_uncaught) {
        try {
            Flush();
        } catch (...) {
        }
    }
}

void Archive::CheckOpen(bool storing) const
{
    if (m_closed)
        throw std::logic_error("archive used after Close");
    if (storing != IsStoring())
        throw std::logic_error(storing ? "archive is in load direction" : "archive is in store direction");
}

void Archive::Put(const void* src, size_t n)
{
    CheckOpen(true);
    const auto* in = static_cast<const uint8_t*>(src);
    while (n > 0) {
        const size_t count = std::min(n, kBufferSize - m_pos);
        std::memcpy(m_buffer + m_pos, in, count);
        m_pos += count;
        in += count;
        n -= count;
        if (m_pos == kBufferSize)
            Flush();
    }
}

size_t Archive::TryGet(void* dst, size_t n)
{
    CheckOpen(false);
    auto* out = static_cast<uint8_t*>(dst);
    size_t done = 0;
    while (done < n) {
        if (m_pos == m_end) {
            m_pos = 0;
            m_end = 0;
            if (m_atEnd)
                break;
            m_end = m_source->Read(m_buffer, kBufferSize);
            if (m_end == 0) {
                m_atEnd = true;
                break;
            }
        }
        const size_t count = std::min(n - done, m_end - m_pos);
        std::memcpy(out + done, m_buffer + m_pos, count);
        m_pos += count;
        done += count;
    }
    return done;
}

void Archive::Get(void* dst, size_t n)
{
    if (TryGet(dst, n) != n)
        throw ArchiveError(kEndOfData);
}

void Archive::WriteByte(uint8_t v)
{
    Put(&v, 1);
}

void Archive::WriteInt32(int32_t v)
{
    WriteUint32(static_cast<uint32_t>(v));
}

void Archive::WriteUint16(uint16_t v)
{
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    Put(b, 2);
}

void Archive::WriteUint32(uint32_t v)
{
    uint8_t b[4];
    for (int n = 0; n < 4; ++n)
        b[n] = static_cast<uint8_t>(v >> (8 * n));
    Put(b, 4);
}

void Archive::WriteUint64(uint64_t v)
{
    uint8_t b[8];
    for (int n = 0; n < 8; ++n)
        b[n] = static_cast<uint8_t>(v >> (8 * n));
    Put(b, 8);
}

void Archive::WriteFloat(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    WriteUint32(bits);
}

void Archive::WriteDouble(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    WriteUint64(bits);
}

void Archive::WriteString(const std::string& text)
{
    const std::u16string units = Utf8ToUtf16(text);
    const uint64_t n = units.size();
    WriteByte(0xFF);
    WriteUint16(0xFFFE); // the wide-string marker
    if (n < 0xFF) {
        WriteByte(static_cast<uint8_t>(n));
    } else {
        WriteByte(0xFF);
        if (n < 0xFFFE) {
            WriteUint16(static_cast<uint16_t>(n));
        } else {
            WriteUint16(0xFFFF);
            if (n < 0xFFFFFFFF) {
                WriteUint32(static_cast<uint32_t>(n));
            } else {
                WriteUint32(0xFFFFFFFF);
                WriteUint64(n);
            }
        }
    }
    uint8_t chunk[kBufferSize];
    size_t fill = 0;
    for (char16_t unit : units) {
        chunk[fill++] = static_cast<uint8_t>(unit);
        chunk[fill++] = static_cast<uint8_t>(unit >> 8);
        if (fill == sizeof chunk) {
            Put(chunk, fill);
            fill = 0;
        }
    }
    Put(chunk, fill);
}

void Archive::WriteBytes(const void* src, size_t n)
{
    CheckOpen(true);
    if (n < kBufferSize) {
        Put(src, n);
        return;
    }
    // A large block goes to the sink in one piece, behind what is pending.
    Flush();
    m_sink->Write(src, n);
}

uint8_t Archive::ReadByte()
{
    uint8_t v;
    Get(&v, 1);
    return v;
}

int32_t Archive::ReadInt32()
{
    return static_cast<int32_t>(ReadUint32());
}

uint32_t Archive::ReadUint32()
{
    uint8_t b[4];
    Get(b, 4);
    uint32_t v = 0;
    for (int n = 3; n >= 0; --n)
        v = (v << 8) | b[n];
    return v;
}

uint64_t Archive::ReadUint64()
{
    uint8_t b[8];
    Get(b, 8);
    uint64_t v = 0;
    for (int n = 7; n >= 0; --n)
        v = (v << 8) | b[n];
    return v;
}

float Archive::ReadFloat()
{
    const uint32_t bits = ReadUint32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double Archive::ReadDouble()
{
    const uint64_t bits = ReadUint64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void Archive::GetLengthPart(void* dst, size_t n)
{
    if (TryGet(dst, n) != n)
        throw ArchiveError(kCutLength);
}

uint64_t Archive::ReadStringLength(bool& wide)
{
    wide = false;
    uint8_t b[8];
    GetLengthPart(b, 1);
    if (b[0] < 0xFF)
        return b[0];
    GetLengthPart(b, 2);
    uint32_t w = b[0] | (b[1] << 8);
    if (w == 0xFFFE) {
        // Wide marker: the length chain starts again, counting UTF-16 units.
        wide = true;
        GetLengthPart(b, 1);
        if (b[0] < 0xFF)
            return b[0];
        GetLengthPart(b, 2);
        w = b[0] | (b[1] << 8);
    }
    if (w < 0xFFFF)
        return w;
    GetLengthPart(b, 4);
    const uint32_t d = b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t{b[3]} << 24);
    if (d < 0xFFFFFFFF)
        return d;
    GetLengthPart(b, 8);
    uint64_t q = 0;
    for (int n = 7; n >= 0; --n)
        q = (q << 8) | b[n];
    if (q > 0x7FFFFFFF)
        throw ArchiveError(kTooLong);
    return q;
}

std::string Archive::ReadString()
{
    bool wide = false;
    const uint64_t length = ReadStringLength(wide);
    const uint64_t bytes = wide ? length * 2 : length;
    std::string raw;
    uint64_t done = 0;
    while (done < bytes) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(bytes - done, kTextChunk));
        raw.resize(static_cast<size_t>(done) + piece);
        if (TryGet(raw.data() + done, piece) != piece)
            throw ArchiveError(kShortText);
        done += piece;
    }
    if (!wide)
        return Utf16ToUtf8(Cp1252ToUtf16(raw));
    std::u16string units(static_cast<size_t>(length), u'\0');
    for (size_t n = 0; n < units.size(); ++n)
        units[n] = static_cast<char16_t>(static_cast<uint8_t>(raw[2 * n]) |
                                         (static_cast<uint8_t>(raw[2 * n + 1]) << 8));
    return Utf16ToUtf8(units);
}

void Archive::ReadBytes(void* dst, size_t n)
{
    CheckOpen(false);
    auto* out = static_cast<uint8_t*>(dst);
    // First what the buffer still holds, then large blocks straight from the
    // source, the small rest through the buffer again.
    const size_t buffered = std::min(n, m_end - m_pos);
    std::memcpy(out, m_buffer + m_pos, buffered);
    m_pos += buffered;
    size_t done = buffered;
    while (n - done >= kBufferSize && !m_atEnd) {
        const size_t got = m_source->Read(out + done, n - done);
        if (got == 0)
            m_atEnd = true;
        done += got;
    }
    Get(out + done, n - done);
}

void Archive::Flush()
{
    if (!m_sink || m_closed)
        return;
    const size_t pending = m_pos;
    m_pos = 0;
    if (pending > 0)
        m_sink->Write(m_buffer, pending);
}

void Archive::Close()
{
    if (m_closed)
        return;
    Flush();
    m_closed = true;
}

// ---------------------------------------------------------- conversions ---

std::string Utf16ToUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t n = 0; n < text.size(); ++n) {
        uint32_t c = text[n];
        if (c >= 0xD800 && c <= 0xDBFF && n + 1 < text.size() && text[n + 1] >= 0xDC00 &&
            text[n + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[n + 1] - 0xDC00u);
            ++n;
        }
        // A lone surrogate takes the three-byte form like any other unit.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    const size_t size = text.size();
    auto byte = [&](size_t n) { return static_cast<uint8_t>(text[n]); };
    auto continuation = [&](size_t n) { return n < size && (byte(n) & 0xC0) == 0x80; };
    size_t n = 0;
    while (n < size) {
        const uint8_t lead = byte(n);
        uint32_t c = 0xFFFD;
        size_t length = 1;
        if (lead < 0x80) {
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF && continuation(n + 1)) {
            c = ((lead & 0x1Fu) << 6) | (byte(n + 1) & 0x3Fu);
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && continuation(n + 1) && continuation(n + 2)) {
            const uint32_t v =
                ((lead & 0x0Fu) << 12) | ((byte(n + 1) & 0x3Fu) << 6) | (byte(n + 2) & 0x3Fu);
            if (v >= 0x800) { // surrogates included: the generalised form
                c = v;
                length = 3;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4 && continuation(n + 1) && continuation(n + 2) &&
                   continuation(n + 3)) {
            const uint32_t v = ((lead & 0x07u) << 18) | ((byte(n + 1) & 0x3Fu) << 12) |
                               ((byte(n + 2) & 0x3Fu) << 6) | (byte(n + 3) & 0x3Fu);
            if (v >= 0x10000 && v <= 0x10FFFF) {
                c = v;
                length = 4;
            }
        }
        // Anything else is not UTF-8: each such byte becomes U+FFFD.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        n += length;
    }
    return out;
}

std::u16string Cp1252ToUtf16(const std::string& bytes)
{
    // 0x80..0x9F; the five undefined bytes keep their own code point.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    std::u16string out(bytes.size(), u'\0');
    for (size_t n = 0; n < bytes.size(); ++n) {
        const uint8_t b = static_cast<uint8_t>(bytes[n]);
        out[n] = (b >= 0x80 && b <= 0x9F) ? kHigh[b - 0x80] : static_cast<char16_t>(b);
    }
    return out;
}
