// tallowmere-cli render --field-map: the colour map of |H| under the paths,
// the same picture as --set fieldMap=1, and nothing changed without it.
#ifdef TALLOWMERE_HAVE_RENDER
#include <gtest/gtest.h>

#include <string>

#include "cli_runner.h"

namespace {

// Computes the small case once for the whole suite and lets each test draw from that one file. The
// tests only read it, so their order does not matter.
class CliRenderFieldMap : public ::testing::Test {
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
    // Draws the shared case into the named file and returns its bytes. The ending of the name
    // picks the format, and the start point is fixed so that two pictures differ only through the
    // extra arguments. A failed run is reported with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    static std::string Render(const std::string& name, std::vector<std::string> extra)
    {
        const std::string out = s_dir->File(name);
        std::vector<std::string> args = {"render", CaseFile(), "--from", "450,300", "--out", out};
        args.insert(args.end(), extra.begin(), extra.end());
        const CliResult r = RunCliProcess(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return ReadFile(out);
    }
    static TempDir* s_dir;
};
TempDir* CliRenderFieldMap::s_dir = nullptr;

}  // namespace

TEST_F(CliRenderFieldMap, FieldMapChangesThePictureOfEveryPlane)
{
    for (const char* plane : {"xy", "xz", "yz"}) {
        SCOPED_TRACE(plane);
        const std::string plain = Render(std::string("plain_") + plane + ".png", {"--plane", plane});
        const std::string mapped = Render(std::string("map_") + plane + ".png", {"--plane", plane, "--field-map"});
        // The sizes are checked first because substr throws when it starts beyond the end of an
        // empty result.
        ASSERT_GT(plain.size(), 8u);
        ASSERT_GT(mapped.size(), 8u);
        // A PNG file begins with the byte 0x89, so the letters start at index 1.
        EXPECT_EQ(mapped.substr(1, 3), "PNG");
        // Whole files are compared byte for byte, which relies on equal input giving an equal
        // file; the two comparisons below need the same.
        EXPECT_NE(plain, mapped);
        // The flag is the case's input under another name.
        EXPECT_EQ(Render(std::string("set_") + plane + ".png", {"--plane", plane, "--set", "fieldMap=1"}), mapped);
        EXPECT_EQ(Render(std::string("off_") + plane + ".png", {"--plane", plane, "--set", "fieldMap=0"}), plain);
    }
}

TEST_F(CliRenderFieldMap, TheSvgDrawingHasTheColourBarInAmperesPerMetre)
{
    // SVG is text, so the unit beside the colour bar can be searched for, which a PNG would not
    // allow.
    const std::string plain = Render("plain.svg", {});
    const std::string mapped = Render("map.svg", {"--field-map"});
    EXPECT_EQ(plain.find("A/m"), std::string::npos);
    EXPECT_NE(mapped.find("A/m"), std::string::npos);
    // The map itself sits in the drawing as an image element.
    EXPECT_NE(mapped.find("<image"), std::string::npos);
}
#endif
