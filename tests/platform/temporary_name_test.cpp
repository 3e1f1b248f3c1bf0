// The names of the temporaries beside a file, and which of them a process
// that no longer runs left behind.
#include "platform/temporary_name.h"

#include "platform/machine_identity.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "scratch_folder.h"

namespace platform_test {
namespace {

// This machine's tags, and tags of no machine here.
std::string Here()
{
    return HostTag(ThisMachine().host) + "-" + BootTag(ThisMachine().boot);
}
std::string EarlierBoot()
{
    return HostTag(ThisMachine().host) + "-" + BootTag(ThisMachine().boot + "-before");
}
std::string Elsewhere()
{
    return HostTag(ThisMachine().host + ".elsewhere") + "-" + BootTag(ThisMachine().boot);
}

TEST(TemporaryName, HiddenBesideTheNameWithMarkPidMachineAndSixLetters)
{
    CTemporaryNamer namer("case.tmcase", ".tmcase-tmp-");
    const std::regex form("\\.case\\.tmcase\\.tmcase-tmp-" + std::to_string(::getpid()) + "-" + Here() +
                          "-[0-9a-z]{6}");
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
        // With the machine: judged by the process only on this machine and boot.
        {".m.tmcase.tmcase-tmp-" + dead + "-" + Here() + "-abc123", true},
        {".m.tmcase.tmcase-tmp-" + alive + "-" + Here() + "-abc123", false},
        {".m.tmcase.tmcase-tmp-" + self + "-" + Here() + "-abc123", false},
        {".n.tmcase.tmcase-tmp-" + dead + "-" + Elsewhere() + "-abc123", false},  // another machine's
        {".n.tmcase.tmcase-tmp-" + alive + "-" + Elsewhere() + "-abc123", false}, // the same id there
        {".o.tmcase.tmcase-tmp-" + alive + "-" + EarlierBoot() + "-abc123", true}, // an earlier boot
        {".o.tmcase.tmcase-tmp-" + self + "-" + EarlierBoot() + "-abc123", true},
        {".p.tmcase.export-tmp-" + dead + "-" + Here() + "-abc123", false},       // another mark
        {".q.tmcase.tmcase-tmp-" + dead + "-" + Here() + "x-abc123", false},      // a host tag too long
        {".q.tmcase.tmcase-tmp-" + dead + "-abc123-" + Here() + "-abc123", false}, // five fields
        {".q.tmcase.tmcase-tmp-" + dead + "-ABCDEFGH-abcdef-abc123", false},     // not our letters
        {".q.tmcase.tmcase-tmp-" + dead + "-abcdefgh-abcdefg-abc123", false},    // a boot tag too long
        {".q.tmcase.tmcase-tmp-x-" + Here() + "-abc123", false},                 // not a pid
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeftByEndedProcess(c.entry, ".tmcase-tmp-"), c.stale) << c.entry;
}

TEST(MachineIdentity, TagsAreShortSafeAndTellTextsApart)
{
    const std::regex host("[0-9a-z]{" + std::to_string(kHostTagLetters) + "}");
    const std::regex boot("[0-9a-z]{" + std::to_string(kBootTagLetters) + "}");
    std::set<std::string> hosts, boots;
    for (const std::string text : {"", "node001", "node002", "a host with spaces/and\nlines", "vm"}) {
        EXPECT_TRUE(std::regex_match(HostTag(text), host)) << HostTag(text);
        EXPECT_TRUE(std::regex_match(BootTag(text), boot)) << BootTag(text);
        hosts.insert(HostTag(text));
        boots.insert(BootTag(text));
    }
    EXPECT_EQ(hosts.size(), 5u);
    EXPECT_EQ(boots.size(), 5u);
    // The same on every machine and build: a tag written on one node is
    // read on another.
    EXPECT_EQ(HostTag("node001"), "opfb1dva");
    EXPECT_EQ(BootTag("9a43b2e3-1ad3-4b71-9975-bb16631680a5"), "eyi2lj");
    EXPECT_FALSE(ThisMachine().host.empty());
}

} // namespace
} // namespace platform_test
