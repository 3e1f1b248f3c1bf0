// The lock on a folder: taken in one step, refused while its holder runs or
// is of another machine, taken over when its holder left it behind on this
// machine, and released only by its holder.
#include "platform/folder_lock.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/machine_identity.h"
#include "scratch_folder.h"

namespace platform_test {
namespace {

// Drives the lock through its text form, its judgement of a holder and the taking itself, with
// lock files written by hand to stand for other holders. A holder is a host, a boot and a pid, and
// the pid tells something only when the first two are this machine's. The taking tests look at the
// returned state, at the text left under the lock's name and at the folder's listing, so a
// forgotten temporary shows too. The last case lets forked processes compete for one abandoned
// lock, with pipes to start them and to hold them.
class FolderLockTest : public ScratchFolder {
protected:
    std::string Lock() const { return In("sweep.lock"); }
};

// The pid is asked for at each call, so a forked child would get its own and not its parent's.
LockHolder Me()
{
    return {ThisMachine().host, ThisMachine().boot, static_cast<long>(::getpid())};
}

TEST(LockText, ReadsBackWhatItWritesAndNothingElse)
{
    LockHolder h;
    ASSERT_TRUE(ParseLockText(LockText({"node7", "b-1", 4242}), h));
    EXPECT_EQ(h.host, "node7");
    EXPECT_EQ(h.boot, "b-1");
    EXPECT_EQ(h.pid, 4242);
    // A newline in the host would start a line of its own and shift the fields after it, so it
    // comes back as a question mark. An empty boot is a valid value and still parses.
    ASSERT_TRUE(ParseLockText(LockText({"a\nhost", "", 1}), h)) << "a line of the file cannot break";
    EXPECT_EQ(h.host, "a?host");

    const std::string good = LockText({"node7", "b-1", 4242});
    // In order: empty, one character short, without its first line, pid 0, a pid with a letter in
    // it, a pid too large for 32 bits though it fits a 64-bit long, a misspelt key, and foreign
    // text. The reader has to refuse a damaged lock rather than guess its holder.
    for (const std::string& text : {std::string(), good.substr(0, good.size() - 1), good.substr(good.find('\n') + 1),
                                    LockText({"node7", "b-1", 0}), std::string(good).replace(good.find("4242"), 4, "42x2"),
                                    std::string(good).replace(good.find("4242"), 4, "99999999999"),
                                    std::string(good).replace(good.find("host="), 5, "hast="),
                                    std::string("something else\n")})
        EXPECT_FALSE(ParseLockText(text, h)) << text;
}

TEST(LockLeftBehind, OnlyWhatThisMachineCanTellHasEnded)
{
    const MachineIdentity& here = ThisMachine();
    const long dead = DeadPid();
    // The parent serves as a process that runs and is not this one.
    const long alive = ::getppid();
    // The pid is weighed last. After a reboot the numbers are given out anew, so a live pid from
    // an earlier boot belongs to some other process and the lock counts as left behind. With the
    // boot unknown that cannot be told, and a live pid keeps the lock. For another host even a pid
    // that has ended here proves nothing.
    const struct {
        const char* what;
        LockHolder holder;
        bool leftBehind;
    } cases[] = {
        {"this process", Me(), false},
        {"a process that runs", {here.host, here.boot, alive}, false},
        {"a process that ended", {here.host, here.boot, dead}, true},
        {"an earlier boot", {here.host, here.boot + "-before", alive}, true},
        {"a boot not known", {here.host, "", alive}, false},
        {"another machine, its process ended here", {here.host + ".elsewhere", here.boot, dead}, false},
        {"another machine", {here.host + ".elsewhere", "x", alive}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LockLeftBehind(c.holder), c.leftBehind) << c.what;
}

TEST_F(FolderLockTest, TakenNamingThisProcessAndReleasedWhenDone)
{
    {
        // The inner block ends the lock's life before the last check, so it is the destructor that
        // has to release.
        CFolderLock lock;
        const CFolderLock::Outcome o = lock.Take(Lock());
        ASSERT_EQ(o.state, CFolderLock::State::Taken);
        EXPECT_TRUE(lock.Held());
        LockHolder h;
        ASSERT_TRUE(ParseLockText(ReadWhole(Lock()), h));
        EXPECT_EQ(h.host, Me().host);
        EXPECT_EQ(h.boot, Me().boot);
        EXPECT_EQ(h.pid, Me().pid);
        EXPECT_EQ(Entries(), std::vector<std::string>{"sweep.lock"}) << "no temporary is left";

        // A second object in the same process is refused like a stranger: the holder named in the
        // file is running, even though it is this very process.
        CFolderLock second;
        const CFolderLock::Outcome again = second.Take(Lock());
        EXPECT_EQ(again.state, CFolderLock::State::HeldHere);
        EXPECT_EQ(again.holder.pid, Me().pid);
        EXPECT_FALSE(second.Held());
    }
    EXPECT_TRUE(Entries().empty()) << "released at the end";
}

TEST_F(FolderLockTest, WhatStandsAtTheNameDecides)
{
    const MachineIdentity& here = ThisMachine();
    const long dead = DeadPid();
    // Only a readable lock whose holder is known to have ended is taken over. Foreign text and a
    // lock cut to 30 characters name no holder to judge, so they are reported as Unreadable and
    // stay in place.
    const struct {
        const char* what;
        std::string text;
        CFolderLock::State state;
    } cases[] = {
        {"a holder that runs", LockText({here.host, here.boot, static_cast<long>(::getppid())}),
         CFolderLock::State::HeldHere},
        {"a holder that ended", LockText({here.host, here.boot, dead}), CFolderLock::State::Taken},
        {"an earlier boot", LockText({here.host, "an earlier boot", dead}), CFolderLock::State::Taken},
        {"another machine", LockText({"node-elsewhere", here.boot, dead}), CFolderLock::State::HeldAway},
        {"not a lock", "summary,of,something\n", CFolderLock::State::Unreadable},
        {"a lock cut short", LockText({here.host, here.boot, dead}).substr(0, 30), CFolderLock::State::Unreadable},
    };
    for (const auto& c : cases) {
        WriteWhole(Lock(), c.text);
        CFolderLock lock;
        const CFolderLock::Outcome o = lock.Take(Lock());
        EXPECT_EQ(o.state, c.state) << c.what;
        if (c.state == CFolderLock::State::Taken) {
            LockHolder h;
            EXPECT_TRUE(ParseLockText(ReadWhole(Lock()), h) && h.pid == Me().pid) << c.what;
        } else {
            EXPECT_EQ(ReadWhole(Lock()), c.text) << c.what << ": left as it was";
        }
        if (c.state == CFolderLock::State::HeldAway) {
            EXPECT_EQ(o.holder.host, "node-elsewhere");
        }
        // The remove clears the file of a refused case. After a case that was taken and released
        // it finds nothing and just returns false, so the next case starts with an empty folder
        // either way.
        lock.Release();
        std::filesystem::remove(Lock());
        EXPECT_TRUE(Entries().empty()) << c.what;
    }
}

TEST_F(FolderLockTest, ALockTakenOverByAnotherIsNotRemovedByTheFormerHolder)
{
    CFolderLock lock;
    ASSERT_EQ(lock.Take(Lock()).state, CFolderLock::State::Taken);
    const std::string other = LockText({"node-elsewhere", "b", 77});
    // Both the file and its text are replaced behind the holder's back, as if another machine had
    // taken over between Take and Release.
    std::filesystem::remove(Lock());
    WriteWhole(Lock(), other);
    lock.Release();
    EXPECT_EQ(ReadWhole(Lock()), other);
}

TEST_F(FolderLockTest, WhatAKilledTakerLeftBesideTheLockIsRemoved)
{
    const std::string dead = std::to_string(DeadPid());
    const std::string tags = HostTag(ThisMachine().host) + "-" + BootTag(ThisMachine().boot);
    // A leftover's name carries its maker's pid and tags for host and boot. This one has the same
    // ended pid but the tag of another host, where that pid may still run, so it must survive
    // while the two with this machine's tags go.
    const std::string keep = ".sweep.lock.lock-tmp-" + dead + "-" + HostTag("node-elsewhere") + "-abcdef-abc123";
    WriteWhole(In(".sweep.lock.lock-tmp-" + dead + "-" + tags + "-abc123"), "tallowmere folder lock\n");
    WriteWhole(In(".sweep.lock.stale-" + dead + "-" + tags + "-abc123"), "tallowmere folder lock\n");
    WriteWhole(In(keep), "tallowmere folder lock\n");
    CFolderLock lock;
    ASSERT_EQ(lock.Take(Lock()).state, CFolderLock::State::Taken);
    EXPECT_EQ(Entries(), (std::vector<std::string>{keep, "sweep.lock"}));
}

TEST_F(FolderLockTest, AFolderThatIsNotThereFails)
{
    CFolderLock lock;
    const CFolderLock::Outcome o = lock.Take(In("missing/sweep.lock"));
    EXPECT_EQ(o.state, CFolderLock::State::Failed);
    EXPECT_EQ(o.error, ENOENT);
}

// Processes that find the same lock left behind, all at once: one of them
// takes it, each of the others finds it held.
TEST_F(FolderLockTest, OfManyTakingOverAtOnceOneHoldsIt)
{
    constexpr int kProcesses = 12;
    for (int round = 0; round < 5; ++round) {
        WriteWhole(Lock(), LockText({ThisMachine().host, ThisMachine().boot, DeadPid()}));
        // Closing go starts the children together, results carries one letter from each, and
        // closing release lets the winner give up the lock.
        int go[2], results[2], release[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(results), 0);
        ASSERT_EQ(::pipe(release), 0);
        std::vector<pid_t> children;
        for (int n = 0; n < kProcesses; ++n) {
            const pid_t child = ::fork();
            // A read on go or release ends only when no process has the write end open, so each
            // child must close its own copies or all would wait forever. It leaves through _exit,
            // which runs neither the fixture's cleanup nor the remaining tests in the child.
            if (child == 0) {
                ::close(go[1]);
                ::close(release[1]);
                char c;
                (void)!::read(go[0], &c, 1); // all start when the parent closes it
                CFolderLock lock;
                const CFolderLock::Outcome o = lock.Take(Lock());
                const char said = o.state == CFolderLock::State::Taken      ? 'T'
                                  : o.state == CFolderLock::State::HeldHere ? 'H'
                                                                            : '?';
                (void)!::write(results[1], &said, 1);
                (void)!::read(release[0], &c, 1); // held until every one has tried
                // Called by hand because _exit runs no destructors.
                lock.Release();
                ::_exit(0);
            }
            children.push_back(child);
        }
        ::close(go[0]);
        ::close(results[1]);
        ::close(release[0]);
        ::close(go[1]);
        std::string said;
        char c;
        // Ends after 12 letters, or earlier at end of file if a child died without a word; that
        // end can come because the parent has closed its own write end.
        while (said.size() < kProcesses && ::read(results[0], &c, 1) == 1)
            said += c;
        ::close(release[1]);
        // The winner releases before it exits, so the folder may be listed only after all children
        // have been waited for.
        for (pid_t child : children)
            ::waitpid(child, nullptr, 0);
        ::close(results[0]);
        // One T and eleven H are expected. A loser can see a live holder because the winner stays
        // until release is closed, which happens after the letters are in.
        EXPECT_EQ(std::count(said.begin(), said.end(), 'T'), 1) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), 'H'), kProcesses - 1) << said;
        EXPECT_TRUE(Entries().empty()) << "released, and nothing set aside is left";
        std::filesystem::remove(Lock());
    }
}

} // namespace
} // namespace platform_test
