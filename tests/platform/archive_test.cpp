/*
 * Holds Archive to an exact byte format and to its behaviour at the edges: numbers, strings, large
 * blocks, cut input and real files. Most tests write through an Archive into a sink in memory,
 * compare the raw bytes with a table written by hand, and read the same bytes back through a
 * second Archive. Comparing the bytes matters because a round trip alone would also pass if writer
 * and reader shared the same mistake. An Archive buffers what it writes, so the sink is looked at
 * only after Close or after the archive is destroyed. The last tests put File under the archive
 * and check which errors come out, and at which call.
 */
#include "platform/archive.h"
#include "platform/text_convert.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {
using Bytes = std::vector<uint8_t>;

// Turns each char into an unsigned byte, so a stored 0xFF compares equal to the 0xFF of a table
// even where char is signed and holds it as -1.
Bytes ToBytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Gives back the bytes that the calls in write produce. Close has to come before the sink is read,
// since small values may still sit in the archive's buffer until then.
template <typename Fn>
Bytes Store(Fn&& write)
{
    MemorySink sink;
    Archive ar(sink);
    write(ar);
    ar.Close();
    return ToBytes(sink.m_bytes);
}

// A source that hands out at most a few bytes per call, like a pipe.
class TrickleSource : public IByteSource {
public:
    TrickleSource(const Bytes& bytes, size_t step) : m_bytes(bytes), m_step(step) {}
    size_t Read(void* dst, size_t n) override
    {
        // The smallest of the request, the step and what is left. At the end of the data this is
        // 0, which is how the source reports that nothing more will come. With a step of 3, a
        // request for 8 bytes takes three calls: 3, 3 and 2.
        const size_t count = std::min({n, m_step, m_bytes.size() - m_pos});
        std::memcpy(dst, m_bytes.data() + m_pos, count);
        m_pos += count;
        return count;
    }

private:
    // A copy of its own, so a test may pass the temporary that ToBytes returns.
    Bytes m_bytes;
    size_t m_step;
    size_t m_pos = 0;
};

// Keeps the bytes and also counts the calls that brought them, which shows whether a large block
// went through in one piece or was cut up by the buffer.
class CountingSink : public IByteSink {
public:
    void Write(const void* src, size_t n) override
    {
        ++calls;
        bytes.append(static_cast<const char*>(src), n);
    }
    int calls = 0;
    std::string bytes;
};

std::string ReadOneString(const Bytes& bytes)
{
    MemorySource source(bytes.data(), bytes.size());
    Archive ar(source);
    return ar.ReadString();
}

std::string StoredString(const std::string& text)
{
    MemorySink sink;
    Archive ar(sink);
    ar.WriteString(text);
    ar.Close();
    return sink.m_bytes;
}
} // namespace

TEST(ArchiveNumbers, LittleEndianAndBitExact)
{
    // Built from its bits with memcpy, because no arithmetic yields this exact pattern. The
    // exponent is all ones and the top bit of the fraction is clear, which makes it signalling; a
    // conversion to double and back could set that bit and change the stored bytes.
    const float nanWithPayload = [] {
        uint32_t bits = 0x7FA01234u; // a signalling NaN with a payload
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }();
    const Bytes bytes = Store([&](Archive& ar) {
        ar.WriteByte(0xAB);
        ar.WriteInt32(-2);
        ar.WriteInt32(200);
        ar.WriteFloat(1.0f);
        ar.WriteFloat(1.2566371e-6f);
        ar.WriteFloat(nanWithPayload);
        ar.WriteDouble(1.0);
        ar.WriteDouble(-0.0);
    });
    // The values follow each other with no padding and no type tags: 1 + 2 * 4 + 3 * 4 + 2 * 8 =
    // 37 bytes. The int 200 is C8 00 00 00, low byte first, and 1.0f, whose bits are 0x3F800000,
    // is 00 00 80 3F.
    const Bytes expected = {0xAB, 0xFE, 0xFF, 0xFF, 0xFF, 0xC8, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x80, 0x3F, 0xB9, 0xA9, 0xA8, 0x35, 0x34,
                            0x12, 0xA0, 0x7F, 0,    0,    0,    0,    0,    0,
                            0xF0, 0x3F, 0,    0,    0,    0,    0,    0,    0,
                            0x80};
    EXPECT_EQ(bytes, expected);

    MemorySource source(bytes.data(), bytes.size());
    Archive ar(source);
    EXPECT_EQ(ar.ReadByte(), 0xAB);
    EXPECT_EQ(ar.ReadInt32(), -2);
    EXPECT_EQ(ar.ReadInt32(), 200);
    EXPECT_EQ(ar.ReadFloat(), 1.0f);
    EXPECT_EQ(ar.ReadFloat(), 1.2566371e-6f);
    // A NaN is unequal even to itself, so the bits are compared in place of the values.
    const float nan = ar.ReadFloat();
    uint32_t nanBits;
    std::memcpy(&nanBits, &nan, 4);
    EXPECT_EQ(nanBits, 0x7FA01234u);
    EXPECT_EQ(ar.ReadDouble(), 1.0);
    // -0.0 == 0.0 holds, so a comparison by value would miss a lost sign.
    EXPECT_TRUE(std::signbit(ar.ReadDouble()));
}

// The length is written in the shortest form that can hold it, and a form's highest value
// announces the next one. After the marker FF FE FF, lengths up to 254 take one byte; FF leads to
// 16 bits, and FF FF FF to 32 bits. 65534 could fit in 16 bits but is written in 32, as 0xFFFE in
// that place is also the value that makes up the marker. 70000 is 0x11170, hence 70 11 01 00.
TEST(ArchiveStrings, LengthFormsAtTheirBoundaries)
{
    struct Case {
        size_t length;
        Bytes prefix; // marker and length chain
    };
    const Case cases[] = {
        {0, {0xFF, 0xFE, 0xFF, 0x00}},
        {4, {0xFF, 0xFE, 0xFF, 0x04}},
        {254, {0xFF, 0xFE, 0xFF, 0xFE}},
        {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {65535, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'a');
        // Changing letters, since a run of one letter would hide units that were lost and doubled
        // or came in the wrong order.
        for (size_t n = 0; n < c.length; ++n)
            text[n] = static_cast<char>('a' + n % 26);
        const std::string stored = StoredString(text);
        // Two bytes for each ASCII character, so 254 characters give 4 + 508 = 512 bytes. An
        // ASSERT, because the lines below index into the string by this size.
        ASSERT_EQ(stored.size(), c.prefix.size() + 2 * c.length);
        EXPECT_EQ(Bytes(stored.begin(), stored.begin() + c.prefix.size()), c.prefix);
        for (size_t n = 0; n < c.length; ++n) {
            ASSERT_EQ(stored[c.prefix.size() + 2 * n], text[n]);
            ASSERT_EQ(stored[c.prefix.size() + 2 * n + 1], 0);
        }
        EXPECT_EQ(ReadOneString(ToBytes(stored)), text);
    }
}

TEST(ArchiveStrings, NonAsciiTextAsUtf16Units)
{
    // "µ ξ σ €" and a character outside the basic plane (a surrogate pair).
    const std::string text = "\xC2\xB5 \xCE\xBE \xCF\x83 \xE2\x82\xAC \xF0\x9F\x98\x80";
    const std::string stored = StoredString(text);
    // The length counts UTF-16 units, not characters or UTF-8 bytes: four symbols, four spaces and
    // two surrogates make 10, where the UTF-8 text has 17 bytes. The last character, U+1F600,
    // becomes the pair D83D DE00.
    const Bytes expected = {0xFF, 0xFE, 0xFF, 10,   0xB5, 0x00, ' ',  0,    0xBE, 0x03,
                            ' ',  0,    0xC3, 0x03, ' ',  0,    0xAC, 0x20, ' ',  0,
                            0x3D, 0xD8, 0x00, 0xDE};
    EXPECT_EQ(ToBytes(stored), expected);
    EXPECT_EQ(ReadOneString(ToBytes(stored)), text);
}

TEST(ArchiveStrings, LoneSurrogatesSurviveBothWays)
{
    // One of each kind: a high surrogate followed by a letter, a low one with no high before it, a
    // proper pair (U+10FFFF), and a high one at the very end, where a look at the next unit would
    // run off the text.
    const std::u16string units = {0xD800, u'a', 0xDC00, 0xDBFF, 0xDFFF, 0xD83D};
    const std::string utf8 = Utf16ToUtf8(units);
    // A lone surrogate takes the three-byte form; a proper pair four bytes.
    EXPECT_EQ(utf8, "\xED\xA0\x80" "a" "\xED\xB0\x80" "\xF4\x8F\xBF\xBF" "\xED\xA0\xBD");
    EXPECT_EQ(Utf8ToUtf16(utf8), units);

    // Through the archive: wide units in, the same wide units out.
    Bytes wide = {0xFF, 0xFE, 0xFF, static_cast<uint8_t>(units.size())};
    // Low byte first, as the archive stores its units.
    for (char16_t u : units) {
        wide.push_back(static_cast<uint8_t>(u));
        wide.push_back(static_cast<uint8_t>(u >> 8));
    }
    const std::string read = ReadOneString(wide);
    EXPECT_EQ(read, utf8);
    EXPECT_EQ(ToBytes(StoredString(read)), wide);
}

// Each byte that can't be decoded gives one U+FFFD, and decoding goes on at the next byte, so the
// b after FF is kept. C0 AF is an overlong form and counts as two bad bytes; E2 82 is a three-byte
// character cut short and also gives two. The literal is split before the b because a hex escape
// would swallow it as another digit.
TEST(ArchiveStrings, InvalidUtf8BecomesReplacementCharacters)
{
    EXPECT_EQ(Utf8ToUtf16("a\xFF" "b\xC0\xAF"), (std::u16string{u'a', 0xFFFD, u'b', 0xFFFD, 0xFFFD}));
    EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), (std::u16string{0xFFFD, 0xFFFD}));
}

TEST(ArchiveStrings, SingleByteFormReadAsWindows1252)
{
    // With no marker in front, the first byte is the length itself: 0x22 is 34, for the 32 bytes
    // 80 to 9F and the two added below. A change to the list has to change this byte too.
    Bytes narrow = {0x22};
    for (int b = 0x80; b <= 0x9F; ++b)
        narrow.push_back(static_cast<uint8_t>(b));
    narrow.push_back('A');
    narrow.push_back(0xE9); // é, as in Latin-1
    // Windows-1252 gives no character to 81, 8D, 8F, 90 and 9D. They are read as the control codes
    // of the same number, so no byte is lost.
    const std::u16string expected = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
        0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C,
        0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D,
        0x017E, 0x0178, u'A', 0x00E9};
    EXPECT_EQ(ReadOneString(narrow), Utf16ToUtf8(expected));
}

// Forms that the reader accepts, though the writer would choose a shorter one or, for 65534 units,
// a longer one. The narrow 16-bit chain FF 00 01 is 0x0100 = 256. Once the marker has been read, a
// second FF FE FF no longer means a marker but a length of 65534.
TEST(ArchiveStrings, LongerSingleByteAndUnusualLengthForms)
{
    struct Case {
        const char* what;
        Bytes chain;
        size_t length;
        bool wide;
    };
    const Case cases[] = {
        {"narrow 16-bit", {0xFF, 0x00, 0x01}, 256, false},
        {"narrow 32-bit", {0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x00, 0x00}, 5, false},
        {"narrow 64-bit",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 0, 0, 0, 0},
         3,
         false},
        {"wide 16-bit 0xFFFE after the marker", {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF}, 65534, true},
        {"wide 64-bit",
         {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0},
         2,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = c.chain;
        for (size_t n = 0; n < c.length; ++n) {
            bytes.push_back('x');
            if (c.wide)
                bytes.push_back(0);
        }
        EXPECT_EQ(ReadOneString(bytes), std::string(c.length, 'x'));
    }
}

// Input that ends too early or claims too much has to raise ArchiveError with a message that fits
// the place: inside a number or block, inside the length, or inside the text. The two 64-bit
// narrow cases show the limit from both sides: 0x80000000 is refused as too long, while 0x7FFFFFFF
// is let through and fails only because the text isn't there. The 32-bit length 0xFFFFFFFE is
// likewise reported as missing text.
TEST(ArchiveErrors, MalformedInputIsRefused)
{
    enum Op { kInt, kDouble, kString, kBlock };
    struct Case {
        const char* what;
        Bytes bytes;
        Op op;
        const char* message;
    };
    const char* kEnd = "ends unexpectedly";
    const char* kCut = "inside the length";
    const char* kLong = "too long";
    const char* kShort = "shorter than its length";
    const Case cases[] = {
        {"empty, int", {}, kInt, kEnd},
        {"three bytes, int", {1, 2, 3}, kInt, kEnd},
        {"seven bytes, double", {1, 2, 3, 4, 5, 6, 7}, kDouble, kEnd},
        {"empty, string", {}, kString, kCut},
        {"FF only", {0xFF}, kString, kCut},
        {"half a marker", {0xFF, 0xFE}, kString, kCut},
        {"marker without length", {0xFF, 0xFE, 0xFF}, kString, kCut},
        {"cut 16-bit length", {0xFF, 0xFE, 0xFF, 0xFF, 0x01}, kString, kCut},
        {"cut 32-bit length", {0xFF, 0xFF, 0xFF, 0x01, 0x02}, kString, kCut},
        {"cut 64-bit length",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3},
         kString,
         kCut},
        {"64-bit length 0x80000000",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0, 0, 0, 0},
         kString,
         kLong},
        {"wide 64-bit length 2^40",
         {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 1, 0, 0},
         kString,
         kLong},
        {"64-bit length 0x7FFFFFFF without text",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0},
         kString,
         kShort},
        {"32-bit length 0xFFFFFFFE without text",
         {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 0},
         kString,
         kShort},
        {"wide text cut", {0xFF, 0xFE, 0xFF, 0x04, 'S', 0, 'o', 0, 'i'}, kString, kShort},
        {"odd byte of a wide unit", {0xFF, 0xFE, 0xFF, 0x01, 'A'}, kString, kShort},
        {"narrow text cut", {0x05, 'a', 'b', 'c'}, kString, kShort},
        {"block cut", Bytes(5000, 7), kBlock, kEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySource source(c.bytes.data(), c.bytes.size());
        Archive ar(source);
        try {
            switch (c.op) {
            case kInt:
                ar.ReadInt32();
                break;
            case kDouble:
                ar.ReadDouble();
                break;
            case kString:
                ar.ReadString();
                break;
            case kBlock: {
                // One byte more than the 5000 the case supplies, so a block that is nearly
                // complete must fail too.
                std::vector<uint8_t> block(5001);
                ar.ReadBytes(block.data(), block.size());
                break;
            }
            }
            // Reached only if the read returned without throwing.
            ADD_FAILURE() << "no ArchiveError";
        } catch (const ArchiveError& e) {
            // Only a part of the message is compared, which leaves the rest of its wording free.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ArchiveBlocks, LargeBlocksBypassTheBuffer)
{
    Bytes block(1 << 20);
    // n * 7 alone repeats every 256 bytes; adding n / 251 shifts the pattern, so a piece put in
    // the wrong place shows up in the comparison.
    for (size_t n = 0; n < block.size(); ++n)
        block[n] = static_cast<uint8_t>(n * 7 + n / 251);
    CountingSink sink;
    {
        Archive ar(sink);
        ar.WriteInt32(42);
        ar.WriteBytes(block.data(), block.size());
        ar.WriteByte(9);
        // The destructor runs right after Close and must not send the buffer again, or the size
        // checked below would be too large.
        ar.Close();
    }
    // The pending int, the block itself, the trailing byte.
    EXPECT_LE(sink.calls, 3);
    ASSERT_EQ(sink.bytes.size(), 4 + block.size() + 1);

    // Read back through a source that returns short counts.
    TrickleSource source(ToBytes(sink.bytes), 1000);
    Archive ar(source);
    EXPECT_EQ(ar.ReadInt32(), 42);
    Bytes back(block.size());
    ar.ReadBytes(back.data(), back.size());
    EXPECT_EQ(back, block);
    EXPECT_EQ(ar.ReadByte(), 9);
    EXPECT_THROW(ar.ReadByte(), ArchiveError);
}

TEST(ArchiveBlocks, ShortReadsOfEveryKind)
{
    const Bytes bytes = Store([](Archive& ar) {
        for (int n = 0; n < 500; ++n) {
            ar.WriteInt32(n);
            ar.WriteString("Snow " + std::to_string(n));
            ar.WriteDouble(n * 0.5);
        }
    });
    // Three bytes are fewer than an int, a double or the marker with its length, so no such value
    // arrives in one call. Over 500 records the cuts fall at changing places inside them.
    TrickleSource source(bytes, 3);
    Archive ar(source);
    for (int n = 0; n < 500; ++n) {
        ASSERT_EQ(ar.ReadInt32(), n);
        ASSERT_EQ(ar.ReadString(), "Snow " + std::to_string(n));
        ASSERT_EQ(ar.ReadDouble(), n * 0.5);
    }
}

TEST(ArchiveBlocks, DroppedArchiveStillWritesItsBuffer)
{
    MemorySink sink;
    {
        Archive ar(sink);
        ar.WriteInt32(7);
    }
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end.
    EXPECT_EQ(sink.m_bytes, std::string("\x07\0\0\0", 4));
}

// /dev/full can be opened, but writes to it fail with ENOSPC. A small value therefore goes wrong
// only when the buffer is flushed, while a large block fails inside WriteBytes itself. Both
// archives are destroyed after their error, so the test also needs a destructor that lets no
// exception out.
TEST(ArchiveFile, WriteErrorRaisedWhenTheArchiveFlushes)
{
    File file;
    ASSERT_TRUE(file.Open("/dev/full", File::Mode::Write)) << std::strerror(errno);
    // File is a sink and a source at once; the cast picks which of the two the archive uses.
    Archive ar(static_cast<IByteSink&>(file));
    ar.WriteInt32(1);
    ar.WriteString("Soil"); // still in the buffer
    EXPECT_THROW(ar.Close(), FileError);

    File big;
    ASSERT_TRUE(big.Open("/dev/full", File::Mode::Write));
    Archive bulk(static_cast<IByteSink&>(big));
    Bytes block(100000);
    EXPECT_THROW(bulk.WriteBytes(block.data(), block.size()), FileError);
}

TEST(ArchiveFile, OpenAndCreateRefuseWhatTheyMust)
{
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tm_archive_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "a.bin").string();

    File dir;
    EXPECT_FALSE(dir.Open(folder.string(), File::Mode::Read));
    // errno is checked straight after the failed call, before another call can change it.
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(dir.RefusedKind(), "a folder");
    EXPECT_FALSE(dir.IsOpen());

    // Nodes that are not regular files are refused for reading without
    // blocking (a FIFO without a writer would block an ordinary open).
    const std::string fifo = (folder / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* kind;
    } special[] = {{fifo, "a FIFO"}, {"/dev/null", "a character device"}};
    for (const auto& c : special) {
        File node;
        EXPECT_FALSE(node.Open(c.path, File::Mode::Read)) << c.path;
        EXPECT_EQ(errno, EINVAL) << c.path;
        EXPECT_EQ(node.RefusedKind(), c.kind);
        EXPECT_FALSE(node.IsOpen());
    }

    // A new file is never created through a symbolic link, dangling or not.
    const std::string link = (folder / "link").string();
    std::filesystem::create_symlink(folder / "elsewhere", link);
    File through;
    EXPECT_FALSE(through.CreateNew(link));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere"));

    File missing;
    EXPECT_FALSE(missing.Open(path, File::Mode::Read));
    EXPECT_EQ(errno, ENOENT);

    {
        File created;
        ASSERT_TRUE(created.CreateNew(path));
        Archive ar(static_cast<IByteSink&>(created));
        ar.WriteString("Snow 1");
        // The archive is closed before the file, since its buffered bytes need a file that is
        // still open.
        ar.Close();
        created.Close();
    }
    File again;
    EXPECT_FALSE(again.CreateNew(path));
    EXPECT_EQ(errno, EEXIST);

    File reader;
    ASSERT_TRUE(reader.Open(path, File::Mode::Read));
    Archive ar(static_cast<IByteSource&>(reader));
    EXPECT_EQ(ar.ReadString(), "Snow 1");
    // The string was all the file held, so one more byte is already past its end.
    EXPECT_THROW(ar.ReadByte(), ArchiveError);
    reader.Close();
    std::filesystem::remove_all(folder);
}
