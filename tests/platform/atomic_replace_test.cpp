// Replacing a file in one step: the target holds the old bytes or the new
// ones, complete, and no temporary is left whichever way the replace ends.
#include "platform/atomic_replace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "scratch_folder.h"

namespace platform_test {
namespace {

// Stands in a temporary's name between the target's name and the process id, and is also what
// RemoveStaleTemporaries goes by.
constexpr const char* kMark = ".test-tmp-";

class AtomicReplaceTest : public ScratchFolder {};

unsigned ModeOf(const std::string& path)
{
    // Zeroed, so a failed stat gives mode 0 and the comparison fails, where otherwise it would
    // read an undefined value.
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Drops the file type but keeps setuid, setgid and sticky beside the nine permission bits,
    // because the tests below check that those three are gone.
    return st.st_mode & 07777;
}

TEST_F(AtomicReplaceTest, TheTemporaryIsBesideTheTargetAndNamedForIt)
{
    CAtomicReplace replace(In("out.dat"), kMark);
    ASSERT_EQ(replace.CreateTemporary(0600), 0);
    const std::filesystem::path temporary = replace.TemporaryPath();
    EXPECT_EQ(temporary.parent_path(), m_folder);
    // rfind from position 0 is a test for a prefix. For process 1234 the name must begin with
    // .out.dat.test-tmp-1234- and what follows is left open. Being in the target's own folder
    // keeps both on one file system, which a rename needs.
    EXPECT_EQ(temporary.filename().string().rfind(".out.dat.test-tmp-" + std::to_string(::getpid()) + "-", 0), 0u)
        << temporary;
    EXPECT_TRUE(replace.Temporary().IsOpen());
    EXPECT_EQ(ModeOf(temporary.string()), 0600u);
}

TEST_F(AtomicReplaceTest, AWrittenTemporaryReplacesTheTargetAndIsGone)
{
    WriteWhole(In("out.dat"), "old bytes");
    {
        CAtomicReplace replace(In("out.dat"), kMark);
        ASSERT_EQ(replace.CreateTemporary(0644), 0);
        // 23 is the length of the text without its closing zero.
        replace.Temporary().Write("new bytes, more of them", 23);
        replace.Temporary().Sync();
        replace.Temporary().Close();
        EXPECT_EQ(ReadWhole(In("out.dat")), "old bytes"); // not before the rename
        ASSERT_EQ(replace.Replace(), 0);
        // Looked at while the object still lives, so it is the rename that took the temporary
        // away. The checks after the block show that the destructor doesn't remove the new target.
        EXPECT_EQ(Entries(), std::vector<std::string>{"out.dat"});
    }
    EXPECT_EQ(ReadWhole(In("out.dat")), "new bytes, more of them");
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.dat"});
}

TEST_F(AtomicReplaceTest, ATemporaryWrittenByItsPathIsSyncedAndReplaces)
{
    CAtomicReplace replace(In("new.dat"), kMark);
    ASSERT_EQ(replace.CreateTemporary(0600), 0);
    // The other way to fill a temporary: its descriptor is closed, someone else writes to the
    // path, and SyncTemporary brings those bytes to the storage before the rename. Without that
    // step a crash could leave the new name with incomplete content.
    replace.Temporary().Close();
    WriteWhole(replace.TemporaryPath(), "written by path");
    EXPECT_EQ(replace.SyncTemporary(), 0);
    ASSERT_EQ(replace.Replace(), 0);
    EXPECT_EQ(ReadWhole(In("new.dat")), "written by path");
    EXPECT_EQ(Entries(), std::vector<std::string>{"new.dat"});
}

TEST_F(AtomicReplaceTest, AnAbandonedReplaceLeavesTheTargetAndNoTemporary)
{
    WriteWhole(In("out.dat"), "old bytes");
    // The destructor has to remove the temporary whether or not its descriptor is still open, so
    // both states are tried. The target is read only after the block has ended.
    const struct {
        const char* what;
        bool closed;
    } cases[] = {{"still open", false}, {"closed", true}};
    for (const auto& c : cases) {
        {
            CAtomicReplace replace(In("out.dat"), kMark);
            ASSERT_EQ(replace.CreateTemporary(0600), 0);
            replace.Temporary().Write("half", 4);
            if (c.closed)
                replace.Temporary().Close();
        }
        EXPECT_EQ(ReadWhole(In("out.dat")), "old bytes") << c.what;
        EXPECT_EQ(Entries(), std::vector<std::string>{"out.dat"}) << c.what;
    }
}

// The one rule for a replaced file, whoever replaces it and whatever bits
// the temporary was made or later given.
TEST_F(AtomicReplaceTest, AReplacedFileKeepsItsBitsLessSetuidSetgidAndSticky)
{
    // The result is the target's bits & 0777, and the temporary's bits play no part: 06775
    // replaced by a file with 04777 gives 0775. The row with 0400 shows that a target which can't
    // be written to keeps that too.
    const struct {
        unsigned target;    // the bits of the file replaced
        unsigned temporary; // what the writer gave its temporary
        unsigned kept;
    } cases[] = {
        {0644, 0600, 0644}, {0640, 0666, 0640}, {0400, 0600, 0400}, {0755, 0644, 0755},
        {04755, 0600, 0755}, {02750, 0600, 0750}, {06775, 04777, 0775}, {01666, 0600, 0666},
    };
    for (const auto& c : cases) {
        WriteWhole(In("out.dat"), "old bytes");
        // chmod sets the bits exactly, while the mode of a newly made file is cut by the umask. It
        // comes after the write because writing to a file can clear its setuid and setgid bits.
        ASSERT_EQ(::chmod(In("out.dat").c_str(), c.target), 0);
        CAtomicReplace replace(In("out.dat"), kMark);
        ASSERT_EQ(replace.CreateTemporary(0600), 0);
        ASSERT_TRUE(replace.Temporary().SetMode(c.temporary));
        replace.Temporary().Close();
        ASSERT_EQ(replace.Replace(), 0);
        EXPECT_EQ(ModeOf(In("out.dat")), c.kept) << std::oct << c.target << " " << c.temporary;
    }
}

// With no target there are no bits to take over, so the 0640 set later wins over the 0600 given at
// creation.
TEST_F(AtomicReplaceTest, ANewFileKeepsTheBitsItWasMadeWith)
{
    CAtomicReplace replace(In("new.dat"), kMark);
    ASSERT_EQ(replace.CreateTemporary(0600), 0);
    ASSERT_TRUE(replace.Temporary().SetMode(0640));
    replace.Temporary().Close();
    ASSERT_EQ(replace.Replace(), 0);
    EXPECT_EQ(ModeOf(In("new.dat")), 0640u);
}

TEST_F(AtomicReplaceTest, AReplacedFileKeepsItsOwnerAndGroupWhereThatIsAllowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may give a file to another user";
    const struct {
        // Plain numbers; chown doesn't need an account or a group to exist for them. The rows
        // change owner and group together, one at a time and not at all.
        uid_t owner;
        gid_t group;
    } cases[] = {{4321, 8765}, {0, 8765}, {4321, 0}, {0, 0}};
    for (const auto& c : cases) {
        WriteWhole(In("out.dat"), "old bytes");
        ASSERT_EQ(::chown(In("out.dat").c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(In("out.dat").c_str(), 04755), 0); // after chown, which clears it
        CAtomicReplace replace(In("out.dat"), kMark);
        ASSERT_EQ(replace.CreateTemporary(0600), 0);
        replace.Temporary().Close();
        ASSERT_EQ(replace.Replace(), 0);
        struct stat st {};
        ASSERT_EQ(::stat(In("out.dat").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        // The setuid bit must not come along even though the owner does.
        EXPECT_EQ(st.st_mode & 07777, 0755u) << c.owner << ":" << c.group;
    }
}

TEST_F(AtomicReplaceTest, AFailedRenameTellsWhyAndLeavesNoTemporary)
{
    // A folder that holds something cannot be replaced by a file.
    std::filesystem::create_directories(In("out.dat/inside"));
    {
        CAtomicReplace replace(In("out.dat"), kMark);
        ASSERT_EQ(replace.CreateTemporary(0600), 0);
        replace.Temporary().Close();
        // The reason comes back as an errno value, not as an exception.
        EXPECT_EQ(replace.Replace(), EISDIR);
    }
    // Checked after the destructor has run, so it holds for whichever of the two removes the
    // temporary.
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.dat"});
    EXPECT_TRUE(std::filesystem::is_directory(In("out.dat/inside")));
}

TEST_F(AtomicReplaceTest, AMissingFolderIsTheErrnoOfTheCreate)
{
    CAtomicReplace replace(In("missing/out.dat"), kMark);
    EXPECT_EQ(replace.CreateTemporary(0600), ENOENT);
    // No path is kept after a failed create, so there is nothing to remove later. The folder isn't
    // made on the way either, as the last check shows.
    EXPECT_TRUE(replace.TemporaryPath().empty());
    EXPECT_FALSE(replace.Temporary().IsOpen());
    EXPECT_TRUE(Entries().empty());
}

TEST_F(AtomicReplaceTest, StaleTemporariesOfTheMarkGoOthersStay)
{
    // Put where CreateTemporary writes the id of its own process, so the names look like those
    // left behind by a process that has ended.
    const std::string dead = std::to_string(DeadPid());
    WriteWhole(In("keep.txt"), "target of a link");
    const struct {
        std::string name;
        char kind; // 'f' regular file, 'l' symbolic link, 'd' folder
        bool removed;
    } entries[] = {
        {".a.dat.test-tmp-" + dead + "-abc123", 'f', true},
        {".b.dat.other-tmp-" + dead + "-abc123", 'f', false}, // another mark
        {".c.dat.test-tmp-" + dead + "-abc123", 'l', false},  // never through a link
        {".d.dat.test-tmp-" + dead + "-abc123", 'd', false},  // nor a folder
    };
    for (const auto& e : entries) {
        if (e.kind == 'f')
            WriteWhole(In(e.name), "partial");
        else if (e.kind == 'l')
            std::filesystem::create_symlink(In("keep.txt"), In(e.name));
        else
            std::filesystem::create_directory(In(e.name));
    }
    // The target is out.dat while the stale file belongs to a.dat: the cleanup goes by mark and
    // folder, not by target. No temporary is created here, so the object's destructor has none of
    // its own to delete.
    CAtomicReplace(In("out.dat"), kMark).RemoveStaleTemporaries();
    // symlink_status looks at the link itself; a plain exists would follow it and answer for
    // keep.txt.
    for (const auto& e : entries)
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(In(e.name))), !e.removed) << e.name;
    EXPECT_EQ(ReadWhole(In("keep.txt")), "target of a link");
}

TEST_F(AtomicReplaceTest, ATargetWithoutAFolderIsReplacedInTheCurrentOne)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    // The current folder belongs to the whole process, so the old one is put back below. That
    // happens only after the block, since the temporary's path is relative and the destructor may
    // still need it.
    std::filesystem::current_path(m_folder);
    {
        CAtomicReplace replace("here.dat", kMark);
        ASSERT_EQ(replace.CreateTemporary(0600), 0);
        // A target without a folder gets ./ in front, which makes the path explicit for the create
        // and the rename alike.
        EXPECT_EQ(replace.TemporaryPath().rfind("./.here.dat.test-tmp-", 0), 0u) << replace.TemporaryPath();
        replace.Temporary().Write("x", 1);
        replace.Temporary().Close();
        EXPECT_EQ(replace.Replace(), 0);
    }
    std::filesystem::current_path(previous);
    EXPECT_EQ(ReadWhole(In("here.dat")), "x");
    EXPECT_EQ(Entries(), std::vector<std::string>{"here.dat"});
}

} // namespace
} // namespace platform_test
