// tallowmere-cli render: the images it writes and the line for each misuse.
#ifdef TALLOWMERE_HAVE_RENDER
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "cli_runner.h"

namespace {

// Runs the small case once and shares the resulting file, because the computation is needed by
// nearly all tests here and none of them changes it. Each test writes its pictures into the same
// folder under names of its own.
class CliRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        const CliResult run = RunCliProcess(With({"run", "--out", s_dir->File("small.tmcase")}, kSmallCase));
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static std::string CaseFile() { return s_dir->File("small.tmcase"); }
    static TempDir* s_dir;
};
TempDir* CliRender::s_dir = nullptr;

// Reads four bytes, highest first, as PNG stores its numbers: 00 00 02 BC gives 2 * 256 + 188 =
// 700. The cast matters for bytes from 0x80 up, which as signed chars would fill the upper bits
// with ones. The caller makes sure that at + 4 does not pass the end.
uint32_t BigEndian(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (size_t n = 0; n < 4; ++n) v = v << 8 | static_cast<unsigned char>(bytes[at + n]);
    return v;
}

// Returns the last line without its newline, skipping empty lines at the end. For "a\nb\n" end is
// 2 and start is 1, which leaves "b"; text that is empty or all newlines gives "".
std::string LastLine(const std::string& text)
{
    const size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

TEST_F(CliRender, WritesEachFormatAndNamesTheFile)
{
    struct Case {
        std::vector<std::string> args;
        const char* name;
        const char* magic;
        const char* line;
    };
    // The ending chooses the format, in either case of letters, and a PDF is reported as a page
    // rather than a view. The plane comes from --plane or from the case's viewPlane, with x-y when
    // neither is given.
    const Case cases[] = {
        {{}, "xy.png", "\x89PNG", "X - Y plane view written to "},
        {{"--plane", "xz", "--presentation"}, "xz.png", "\x89PNG", "X - Z plane view written to "},
        {{"--set", "viewPlane=2"}, "yz.svg", "<?xml", "Y - Z plane view written to "},
        {{"--from", "450,300", "--plane", "xz"}, "chosen.png", "\x89PNG", "X - Z plane view written to "},
        {{"--print"}, "page.pdf", "%PDF-", "X - Y plane page written to "},
        {{"--plane", "yz"}, "page.PDF", "%PDF-", "Y - Z plane page written to "},
    };
    for (const Case& c : cases) {
        const std::string out = s_dir->File(c.name);
        const CliResult r = RunCliProcess(With({"render", CaseFile(), "--out", out}, c.args));
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
        // The whole line is compared, so the path must be printed just as it was given and nothing
        // may follow it.
        EXPECT_EQ(LastLine(r.out), c.line + out);
        EXPECT_EQ(r.err, "") << c.name;
        const std::string bytes = ReadFile(out);
        // Also guards the reads below, which need the first 24 bytes.
        ASSERT_GT(bytes.size(), 100u) << c.name;
        EXPECT_EQ(bytes.substr(0, std::string(c.magic).size()), c.magic) << c.name;
        if (std::string(c.magic) == "\x89PNG") {
            // The signature takes 8 bytes and the chunk's length and type 4 each, so the width
            // starts at byte 16 and the height at 20.
            EXPECT_EQ(BigEndian(bytes, 16), 700u);  // IHDR width and height
            EXPECT_EQ(BigEndian(bytes, 20), 748u);
        }
    }
}

TEST_F(CliRender, SizeMakesTheImageThatLargeWithTheViewLaidOutInIt)
{
    struct Case {
        const char* size;
        uint32_t width, height;
    };
    // 175x187 is a quarter of the view's own 700x748 and 2100X2244 three times it, while 1400x900
    // has another shape. The capital X must be accepted as well.
    const Case cases[] = {{"1400x900", 1400, 900}, {"700x748", 700, 748}, {"175x187", 175, 187}, {"2100X2244", 2100, 2244}};
    for (const Case& c : cases) {
        const std::string out = s_dir->File(std::string("sized_") + c.size + ".png");
        const CliResult r = RunCliProcess({"render", CaseFile(), "--size", c.size, "--from", "450,300", "--out", out});
        ASSERT_EQ(r.exitCode, 0) << c.size << ": " << r.err;
        const std::string bytes = ReadFile(out);
        // Width and height end at byte 24.
        ASSERT_GT(bytes.size(), 24u);
        EXPECT_EQ(BigEndian(bytes, 16), c.width) << c.size;
        EXPECT_EQ(BigEndian(bytes, 20), c.height) << c.size;
    }
    // The view's own size draws the same picture as no size at all.
    const std::string plain = s_dir->File("plain.png"), own = s_dir->File("sized_700x748.png");
    // Uses the same start point as the loop above, which already wrote sized_700x748.png; with
    // another point the two files would differ for that reason alone.
    ASSERT_EQ(RunCliProcess({"render", CaseFile(), "--from", "450,300", "--out", plain}).exitCode, 0);
    EXPECT_EQ(ReadFile(plain), ReadFile(own));
    // An SVG drawing gets the size too.
    const std::string svg = s_dir->File("sized.svg");
    ASSERT_EQ(RunCliProcess({"render", CaseFile(), "--size", "1400x900", "--out", svg}).exitCode, 0);
    // The size is read from the viewBox, since an SVG has no pixel header.
    EXPECT_NE(ReadFile(svg).find("viewBox=\"0 0 1400 900\""), std::string::npos);
}

TEST_F(CliRender, ChosenPointReplacesTheXzProfilesWithTheDistanceGraph)
{
    // Both pictures are SVG so that their labels can be found as text.
    const std::string plain = s_dir->File("plain.svg"), chosen = s_dir->File("chosen.svg");
    ASSERT_EQ(RunCliProcess({"render", CaseFile(), "--plane", "xz", "--out", plain}).exitCode, 0);
    ASSERT_EQ(RunCliProcess({"render", CaseFile(), "--plane", "xz", "--from", "420,330", "--out", chosen}).exitCode, 0);
    EXPECT_NE(ReadFile(plain).find("Htot"), std::string::npos);
    EXPECT_NE(ReadFile(chosen).find("Relative Distance Indication"), std::string::npos);
}

TEST_F(CliRender, MisuseIsOneLineAndExitTwo)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const std::string out = s_dir->File("bad.png");
    // Most rows name the same output file, so the check after each run also shows that a refused
    // command left no picture behind. The point 5,5 misses the map on both axes. 1400x-5 reads as
    // two numbers and fails the range, while axb and 1400 fail the form. The xCells row expects
    // exit 1, as an invalid case rather than a misuse.
    const Case cases[] = {
        {{"--out", s_dir->File("a.jpg")}, 2, "--out must end in .png, .svg or .pdf"},
        {{"--print", "--out", out}, 2, "--print writes a PDF page"},
        {{"--from", "5,5", "--out", out}, 2, "lies outside the x-y map (x 40..659, y 88..707)"},
        {{"--from", "12", "--out", out}, 2, "--from needs X,Y"},
        {{"--plane", "zx", "--out", out}, 2, "--plane must be xy, xz or yz"},
        {{"--plane", "", "--out", out}, 2, "--plane must be xy, xz or yz"},
        {{}, 2, "render needs --out"},
        {{"--size", "10x10", "--out", out}, 2, "--size 10x10 is out of range: from 175x187 to 16000x16000 pixels"},
        {{"--size", "1400x-5", "--out", out}, 2, "--size 1400x-5 is out of range"},
        {{"--size", "20000x900", "--out", out}, 2, "--size 20000x900 is out of range"},
        {{"--size", "1400", "--out", out}, 2, "--size needs WIDTHxHEIGHT in pixels"},
        {{"--size", "axb", "--out", out}, 2, "--size needs WIDTHxHEIGHT in pixels"},
        {{"--size", "800x800", "--out", s_dir->File("bad.pdf")}, 2, "--size sets an image's size"},
        {{"--set", "xCells=20", "--out", out}, 1, ""},
        {{"--out", s_dir->File("no/such/folder/a.png")}, 3, "no/such/folder"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCliProcess(With({"render", CaseFile()}, c.args));
        EXPECT_EQ(r.exitCode, c.code) << c.says << ": " << r.err;
        // The xCells row has an empty text, which find matches at 0, so only its exit code counts.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Misuse and a failed write take one line each; the invalid case is left out of this rule.
        if (c.code != 1) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        EXPECT_FALSE(FileExists(out));
    }
}

TEST_F(CliRender, CaseWithoutAFieldIsDrawnWithANote)
{
    const std::string out = s_dir->File("empty.png");
    // No case file is given, so the inputs come from the command line alone and no run has filled
    // a field. The layout is still drawn with exit code 0, and stderr tells the user why it holds
    // no paths.
    const CliResult r = RunCliProcess(With({"render", "--out", out}, kSmallCase));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("no computed field"), std::string::npos) << r.err;
    EXPECT_TRUE(FileExists(out));
}

TEST_F(CliRender, NeedsNoDisplay)
{
    // The command picks Qt's offscreen platform by itself.
    const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    // Holds copies, because the pointer from getenv may not outlive unsetenv. An empty optional
    // means the variable was not set, which differs from set to nothing.
    std::optional<std::string> saved[3];
    for (int n = 0; n < 3; ++n) {
        if (const char* v = std::getenv(names[n])) saved[n] = v;
        // The child process inherits this environment, so the variables must be gone before it
        // starts.
        unsetenv(names[n]);
    }
    const std::string out = s_dir->File("nodisplay.png");
    const CliResult r = RunCliProcess({"render", CaseFile(), "--out", out});
    // Put back before the checks, so that later tests in this process see the environment as it
    // was whatever the outcome.
    for (int n = 0; n < 3; ++n)
        if (saved[n]) setenv(names[n], saved[n]->c_str(), 1);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Qt's complaints about a missing display would appear on stderr, so it must stay empty.
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(FileExists(out));
}
#endif
