// What the command line prints of texts it did not write itself: JSON that
// a real parser accepts whatever bytes a stored name holds, numbers that
// read back to the same float, and control characters shown escaped.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "case/aparam.h"
#include "case/layer_text.h"
#include "cli/terminal_text.h"
#include "cli_runner.h"
#include "fdtd/store/adata.h"
#include "fdtd/store/case_file.h"

namespace {
// A case file without a grid whose stored name is `marker`, with the UTF-16
// units of the marker then patched by `patch`.
std::string CaseFileWithName(const TempDir& dir, const std::string& marker,
                             const std::function<void(std::string&, size_t)>& patch)
{
    CAParam p;
    FormatLayerTexts(p);
    p.m_fileName = marker;
    CAData data;
    data.m_param = &p;
    const std::string path = dir.File("named.tmcase");
    SaveCaseFile(path, p, data);
    std::string bytes = ReadFile(path);
    std::string utf16;
    for (char c : marker)
        utf16 += std::string{c, '\0'};
    const size_t at = bytes.find(utf16);
    EXPECT_NE(at, std::string::npos);
    patch(bytes, at);
    WriteFile(path, bytes);
    return path;
}

nlohmann::json InfoJson(const std::vector<std::string>& args)
{
    CliResult r = RunCliProcess(With({"info", "--json"}, args));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return nlohmann::json::parse(r.out); // throws on invalid UTF-8
}
} // namespace

TEST(CliJson, NamesThatAreNotUtf8StillGiveValidJson)
{
    TempDir dir;
    // Bytes that are not UTF-8, typed on the command line.
    EXPECT_EQ(InfoJson({"--set", "fileName=a\xff\xfe" "b.tmcase"})["fileName"], "a\uFFFD\uFFFDb.tmcase");
    // A lone UTF-16 surrogate stored in the file.
    const std::string lone = CaseFileWithName(dir, "QQQQ", [](std::string& b, size_t at) {
        b[at + 2] = '\x00';
        b[at + 3] = '\xD8';
    });
    const nlohmann::json j = InfoJson({lone});
    const std::string name = j["fileName"];
    EXPECT_EQ(name.substr(0, 1), "Q");
    EXPECT_NE(name.find("\uFFFD"), std::string::npos) << name;
    // Control characters are JSON escapes, not raw bytes.
    const std::string raw = RunCliProcess({"info", "--json", "--set", "fileName=a\x1b[2J\nb"}).out;
    EXPECT_EQ(raw.find('\x1b'), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(raw)["fileName"], "a\x1b[2J\nb");
}

TEST(CliJson, DelAndC1ControlsFromAFileAreEscaped)
{
    const struct {
        char16_t unit;
        const char* json; // the escape in the JSON text
        const char* text; // and in the text read-out
        const char* utf8; // the character itself
    } cases[] = {
        {0x7F, "\\u007f", "\\u007F", "\x7f"},
        {0x80, "\\u0080", "\\u0080", "\xc2\x80"},
        {0x85, "\\u0085", "\\u0085", "\xc2\x85"},
        {0x9B, "\\u009b", "\\u009B", "\xc2\x9b"},
        {0x9C, "\\u009c", "\\u009C", "\xc2\x9c"},
        {0x9D, "\\u009d", "\\u009D", "\xc2\x9d"},
        {0x9F, "\\u009f", "\\u009F", "\xc2\x9f"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = CaseFileWithName(dir, "QQQQ", [&](std::string& b, size_t at) {
            b[at + 2] = static_cast<char>(c.unit & 0xFF);
            b[at + 3] = static_cast<char>(c.unit >> 8);
        });
        const CliResult r = RunCliProcess({"info", "--json", path});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out.find(c.utf8), std::string::npos) << c.json;
        EXPECT_NE(r.out.find(std::string("\"fileName\":\"Q") + c.json + "QQ\""), std::string::npos) << r.out;
        EXPECT_EQ(nlohmann::json::parse(r.out)["fileName"], std::string("Q") + c.utf8 + "QQ");

        const CliResult text = RunCliProcess({"info", path});
        ASSERT_EQ(text.exitCode, 0) << text.err;
        EXPECT_EQ(text.out.find(c.utf8), std::string::npos) << c.text;
        EXPECT_NE(text.out.find(std::string("fileName = Q") + c.text + "QQ\n"), std::string::npos) << text.out;
    }
    // Typed on the command line, too; a character after C1 (U+00A0) stays.
    const std::string raw = RunCliProcess({"info", "--json", "--set", "fileName=a\x7f\xc2\x9b\xc2\xa0" "b"}).out;
    EXPECT_NE(raw.find("\"a\\u007f\\u009b\xc2\xa0" "b\""), std::string::npos) << raw;
}

TEST(CliJson, NumbersReadBackToTheSameFloatAndDouble)
{
    const nlohmann::json j = InfoJson({"--set", "inclination=37", "--set", "Snow1.sigma=3.3e-7"});
    CAParam p;
    p.m_inclination = 37;
    EXPECT_EQ(static_cast<float>(j["cellSize"].get<double>()), 0.099999994f);
    EXPECT_EQ(static_cast<float>(j["layers"][2]["sigma"].get<double>()), 3.3e-7f);
    EXPECT_EQ(static_cast<float>(j["layers"][0]["mu"].get<double>()), 1.2566371e-6f);
    EXPECT_EQ(j["inclinationRad"].get<double>(), static_cast<double>(37 * 3.1415927f / 180));
    EXPECT_EQ(j["layers"][4]["name"], "Air");
    EXPECT_EQ(j["gridValid"], false);
}

TEST(CliJson, InvalidCaseNamesTheInputToChange)
{
    CliResult r = RunCliProcess({"info", "--json", "--set", "Snow2.muR=7"});
    EXPECT_EQ(r.exitCode, 1);
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["valid"], false);
    EXPECT_EQ(j["message"], "1.0 <= Snow 2 μr <= 5.0");
    EXPECT_EQ(j["input"], "Snow2.muR");
    EXPECT_NE(r.err.find("1.0 <= Snow 2 μr <= 5.0 (--set Snow2.muR)"), std::string::npos) << r.err;
}

TEST(CliText, ControlCharactersAreShownEscaped)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain Snow 1 σ ° → text", "plain Snow 1 σ ° → text"},
        {"a\nb\tc\rd", "a\\nb\\tc\\u000Dd"},
        {"\x1b]0;title\x07", "\\e]0;title\\u0007"},
        {"del\x7f", "del\\u007F"},
        {"c1 \xc2\x9b" "2J", "c1 \\u009B2J"},
        {"bad \xff\xfe utf8 \xed\xa0\x80", "bad \\xFF\\xFE utf8 \\xED\\xA0\\x80"},
        {"cut \xe2\x86", "cut \\xE2\\x86"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Printable(c.in), c.out) << c.in;
    EXPECT_TRUE(HasControlCharacter("a\x1b"));
    EXPECT_TRUE(HasControlCharacter("\xc2\x85"));
    EXPECT_FALSE(HasControlCharacter("Tallowmere 000.tmcase → σ"));

    // A layer name from a file cannot rewrite the terminal through a
    // validation message, and the message still names the input.
    TempDir dir;
    const std::string path = CaseFileWithName(dir, "QQQQ", [](std::string& b, size_t) {
        const std::string snow1 = std::string("S\0n\0o\0w\0 \0" "1\0", 12);
        const size_t at = b.find(snow1);
        ASSERT_NE(at, std::string::npos);
        b[at + 8] = '\x1b';
    });
    CliResult bad = RunCliProcess({"info", path, "--set", "Snow1.muR=9"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "1.0 <= Snow\\e1 μr <= 5.0 (--set Snow1.muR)\n");

    // The read-out of a stored name keeps to its line.
    CliResult r = RunCliProcess({"info", "--set", "fileName=x\nsteps = 9\x1b[1A"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("fileName = x\\nsteps = 9\\e[1A\n"), std::string::npos) << r.out;
}

TEST(CliNotes, InputsMovedOntoTheRasterAreNamed)
{
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> notes;
    } cases[] = {
        {{"--set", "burialDepth=5"}, {"burialDepth 5 → 10 cm: depths are whole cells"}},
        {{"--set", "cellSizeCm=7", "--set", "burialDepth=70", "--set", "searchElevation=70"},
         {"Soil.depth 200 → 203 cm: depths are whole cells", "Snow0.depth 110 → 112 cm: depths are whole cells",
          "Snow1.depth 10 → 7 cm: depths are whole cells", "Snow2.depth 160 → 161 cm: depths are whole cells"}},
        {{"--set", "searchElevation=84"}, {"searchElevation 84 → 80 cm: heights are whole cells"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        CliResult r = RunCliProcess(With({"info"}, c.args));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::string expected;
        for (const std::string& n : c.notes)
            expected += n + "\n";
        EXPECT_EQ(r.err, expected);
    }
}
