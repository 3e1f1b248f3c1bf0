/*
 * Moves numbers, texts and raw blocks between memory and a byte sink or source through one fixed
 * buffer. Writes gather in Put, which flushes a full buffer; reads come through TryGet, which
 * refills an empty one, and its callers turn a short count into the error that fits. Both
 * directions share m_pos, so the direction is checked before the buffer is touched. A writer
 * should end with Close, since the destructor hides a failed last write.
 */
#include "platform/archive.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/text_convert.h"

namespace {
// The messages of a malformed archive.
constexpr const char* kEndOfData = "The case file ends unexpectedly.";
constexpr const char* kCutLength = "The case file ends inside the length of a text.";
constexpr const char* kTooLong = "A text in the case file is too long.";
constexpr const char* kShortText = "A text in the case file is shorter than its length.";

// Texts are read in pieces of this many bytes, so that a stated length cannot
// make the reader allocate much more than the file really holds.
constexpr size_t kTextChunk = 64 * 1024;
} // namespace

// The exceptions in flight are counted here so that the destructor can compare: an archive made
// while another error is already unwinding still writes its buffer when it ends normally.
Archive::Archive(IByteSink& sink) : m_sink(&sink), m_uncaught(std::uncaught_exceptions()) {}

Archive::Archive(IByteSource& source) : m_source(&source), m_uncaught(std::uncaught_exceptions()) {}

Archive::~Archive()
{
    // An archive dropped without Close still writes its buffer, unless it is
    // being unwound by an error: then the transfer is abandoned as it stands.
    if (m_sink && !m_closed && m_pos > 0 && std::uncaught_exceptions() == m_uncaught) {
        // An exception leaving a destructor would end the program.
        try {
            Flush();
        } catch (...) {
        }
    }
}

void Archive::CheckOpen(bool storing) const
{
    // Misuse by the program is a logic_error, kept apart from the ArchiveError of bad data.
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
        // At least 1, because a full buffer is emptied before the loop goes round again.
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
            // Once the source has reported its end it is not asked again; later reads get 0 bytes.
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
    // Shifting puts the low byte first whatever the machine's own byte order: 0x01020304 is stored
    // as 04 03 02 01.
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
    // Copies the bit pattern instead of converting the value, so 1.0f is stored as 0x3F800000.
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
    // Each longer form is announced by the largest value of the shorter one: 5 units give the byte
    // 05, 300 units give FF and then 2C 01.
    if (n < 0xFF) {
        WriteByte(static_cast<uint8_t>(n));
    } else {
        WriteByte(0xFF);
        // 0xFFFE is left out as well as 0xFFFF, since in this place it is the wide marker; a text
        // of 65534 units takes the 32-bit form.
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
        // The chunk's size is even, so pairs of bytes fill it exactly and no unit is split.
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
    // The flush has to come first, or the block would overtake bytes written before it.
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

// Follows the length chain WriteString produces, and also accepts one without the wide marker,
// which then counts single bytes. The result is in units, not bytes, when wide is set.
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
    // The top byte is widened to unsigned first, because shifting it as an int could run into the
    // sign bit.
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
    // Doubled in 64 bits: a 32-bit length such as 0x80000000 would wrap to 0.
    const uint64_t bytes = wide ? length * 2 : length;
    std::string raw;
    uint64_t done = 0;
    while (done < bytes) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(bytes - done, kTextChunk));
        // Grows only by the next piece, so a false length fails at the first piece the source
        // cannot fill.
        raw.resize(static_cast<size_t>(done) + piece);
        if (TryGet(raw.data() + done, piece) != piece)
            throw ArchiveError(kShortText);
        done += piece;
    }
    if (!wide)
        return Utf16ToUtf8(Cp1252ToUtf16(raw));
    std::u16string units(static_cast<size_t>(length), u'\0');
    // Each char goes through uint8_t because char may be signed: 0xE9 would otherwise extend its
    // sign and overwrite the high byte.
    for (size_t n = 0; n < units.size(); ++n)
        units[n] = static_cast<char16_t>(static_cast<uint8_t>(raw[2 * n]) |
                                         (static_cast<uint8_t>(raw[2 * n + 1]) << 8));
    return Utf16ToUtf8(units);
}

void Archive::ReadBytes(void* dst, size_t n)
{
    // Needed before the subtraction below: while storing, m_end stays 0 and m_end - m_pos would
    // wrap.
    CheckOpen(false);
    auto* out = static_cast<uint8_t*>(dst);
    // First what the buffer still holds, then large blocks straight from the
    // source, the small rest through the buffer again.
    const size_t buffered = std::min(n, m_end - m_pos);
    std::memcpy(out, m_buffer + m_pos, buffered);
    m_pos += buffered;
    size_t done = buffered;
    // Reading past the buffer is in order here, since it has been drained whenever bytes are still
    // wanted. With 10000 bytes wanted and 1000 buffered, the source is asked for 9000; if it gives
    // 8192, the last 808 go through Get.
    while (n - done >= kBufferSize && !m_atEnd) {
        const size_t got = m_source->Read(out + done, n - done);
        if (got == 0)
            m_atEnd = true;
        done += got;
    }
    // Also catches an early end: whatever is still lacking then raises the end-of-data error.
    Get(out + done, n - done);
}

void Archive::Flush()
{
    // While loading, m_pos is the read position, so clearing it would hand out buffered bytes
    // twice.
    if (!m_sink || m_closed)
        return;
    const size_t pending = m_pos;
    // Cleared before the write, so that if the sink throws, the destructor does not send the same
    // bytes again.
    m_pos = 0;
    if (pending > 0)
        m_sink->Write(m_buffer, pending);
}

void Archive::Close()
{
    if (m_closed)
        return;
    // If this throws, the archive is not marked closed, but its buffer already counts as empty.
    Flush();
    m_closed = true;
}
