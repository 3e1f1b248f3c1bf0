// The names of the temporaries beside a file, and which of them a process
// that no longer runs left behind.
#include "platform/temporary_name.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "scratch_folder.h"

namespace platform_test {
namespace {

TEST(TemporaryName, HiddenBesideTheNameWithMarkPidAndSixLetters)
{
    CTemporaryNamer namer("case.tmcase", ".tmcase-tmp-");
    const std::regex form("\\.case\\.tmcase\\.tmcase-tmp-" + std::to_string(::getpid()) + "-[0-9a-z]{6}");
    std::set<std::string> seen;
    for (int n = 0; n < 50; ++n) {
        const std::string name = namer.Next();
        EXPECT_TRUE(std::regex_match(name, form)) << name;
        seen.insert(name);
    }
    EXPECT_GT(seen.size(), 45u); // fresh letters each time
}

TEST(TemporaryName, ALongNameIsCutSoThatTheTemporaryStaysWithin255Bytes)
{
    const std::string name(300, 'n');
    const std::string temporary = CTemporaryNamer(name, ".export-tmp-").Next();
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_EQ(temporary.rfind("." + std::string(200, 'n') + ".export-tmp-", 0), 0u) << temporary;
}

TEST(TemporaryName, OnlyTemporariesOfTheMarkWhoseProcessEndedAreStale)
{
    const std::string dead = std::to_string(DeadPid());
    const std::string alive = std::to_string(::getppid());
    const std::string self = std::to_string(::getpid());
    const struct {
        std::string entry;
        bool stale;
    } cases[] = {
        {".a.tmcase.tmcase-tmp-" + dead + "-abc123", true},
        {".b.tmcase-tmp-" + dead + "-zzzzzz", true},
        {".c.tmcase.tmcase-tmp-" + alive + "-abc123", false}, // still runs
        {".c.tmcase.tmcase-tmp-" + self + "-abc123", false},  // this process's own
        {".d.tmcase.export-tmp-" + dead + "-abc123", false},  // another mark
        {".f.tmcase.tmcase-tmp-" + dead + "-abc12", false},   // five letters
        {".f.tmcase.tmcase-tmp-" + dead + "-abc1234", false}, // seven letters
        {".g.tmcase.tmcase-tmp-" + dead + "-ABC123", false},  // not our letters
        {".h.tmcase.tmcase-tmp-x" + dead + "-abc123", false}, // not a pid
        {"i.tmcase.tmcase-tmp-" + dead + "-abc123", false},   // not hidden
        {".j.tmcase.tmcase-tmp--abc123", false},              // no pid
        {".k.tmcase.tmcase-tmp-0-abc123", false},             // pid 0
        {".l.tmcase.tmcase-tmp-99999999999-abc123", false},   // too long for a pid
        {".tmcase-tmp-" + dead + "-abc123", false},           // the mark without a name
        {"..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeftByEndedProcess(c.entry, ".tmcase-tmp-"), c.stale) << c.entry;
}

} // namespace
} // namespace platform_test
