// Every command that writes a file, held to one rule when the disk refuses
// the bytes: the old file stays as it was, no temporary is left, and the
// message names the file the user asked for, never the hidden temporary.
// The full disk is a file-size limit (ulimit -f) on the program, so the
// test needs neither root nor a small file system of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace {

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class CliSaveFailure : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_cases = new TempDir;
        const CliResult run = RunCliProcess(With({"run", "--out", s_cases->File("small.tmcase")}, kSmallCase));
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    static void TearDownTestSuite()
    {
        delete s_cases;
        s_cases = nullptr;
    }
    static std::string CaseFile() { return s_cases->File("small.tmcase"); }
    static TempDir* s_cases;
};
TempDir* CliSaveFailure::s_cases = nullptr;

TEST_F(CliSaveFailure, AFullDiskLeavesTheOldFileAndNamesTheOutput)
{
    struct Case {
        const char* output;
        std::vector<std::string> args; // before --out
        bool needsRender;
    };
    const Case cases[] = {
        {"run.tmcase", With({"run", "--threads", "1"}, kSmallCase), false},
        {"field.vti", {"export", CaseFile()}, false},
        {"field.h5", {"export", CaseFile()}, false},
        {"view.png", {"render", CaseFile()}, true},
        {"view.svg", {"render", CaseFile()}, true},
        {"page.pdf", {"render", CaseFile(), "--print"}, true},
    };
    for (const Case& c : cases) {
#ifndef TALLOWMERE_HAVE_RENDER
        if (c.needsRender)
            continue;
#endif
        TempDir dir;
        const std::string out = dir.File(c.output);
        WriteFile(out, "old bytes");
        // 8 blocks of 512 bytes: the messages fit, no output does. The
        // signal a write past the limit raises is ignored: it fails instead.
        const CliResult r = RunCliUnderShell("ulimit -f 8 && trap '' XFSZ", With(c.args, {"--out", out}));
        EXPECT_EQ(r.exitCode, 3) << c.output << ": " << r.err;
        EXPECT_NE(r.err.find(out), std::string::npos) << c.output << ": " << r.err;
        EXPECT_EQ(r.err.find("-tmp-"), std::string::npos) << c.output << ": " << r.err;
        EXPECT_EQ(ReadFile(out), "old bytes") << c.output;
        std::vector<std::string> expected{c.output};
        EXPECT_EQ(Names(dir.Path()), expected) << c.output;
    }
}

} // namespace
