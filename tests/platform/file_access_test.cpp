// What the system lets this process do with a path, and where a link leads.
#include "platform/file_access.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>

#include "scratch_folder.h"

namespace platform_test {
namespace {

// Checks the path helpers against real files, links and mode bits in a scratch folder, and against
// the plain system calls where those give the same answer. Refusals are compared as errno values
// handed back directly, with 0 for success. The last case changes the umask of the whole process
// and has to put it back itself.
class FileAccessTest : public ScratchFolder {};

TEST_F(FileAccessTest, AccessIsTheErrnoOfTheRefusal)
{
    WriteWhole(In("file"), "x");
    EXPECT_EQ(AccessError(In("file"), kAccessWrite), 0);
    EXPECT_EQ(AccessError(m_folder.string(), kAccessWrite | kAccessExecute), 0);
    EXPECT_EQ(AccessError(In("missing"), kAccessWrite), ENOENT);
    // Running a file needs an execute bit, also for the superuser.
    ASSERT_EQ(::chmod(In("file").c_str(), 0644), 0);
    EXPECT_EQ(AccessError(In("file"), kAccessExecute), EACCES);
    ASSERT_EQ(::chmod(In("file").c_str(), 0755), 0);
    EXPECT_EQ(AccessError(In("file"), kAccessExecute), 0);
}

TEST_F(FileAccessTest, TheEffectiveIdsAreThoseOfTheProcess)
{
    EXPECT_EQ(EffectiveUser(), ::geteuid());
    EXPECT_EQ(EffectiveGroup(), ::getegid());
}

TEST_F(FileAccessTest, AResolvedPathFollowsEveryLink)
{
    WriteWhole(In("file"), "x");
    std::filesystem::create_symlink(In("file"), In("one"));
    // This target is relative, so it is looked up from the link's own folder: two leads to one,
    // and one to file, a chain of two links.
    std::filesystem::create_symlink("one", In("two"));
    std::filesystem::create_symlink(In("nowhere"), In("dangling"));
    // The scratch folder may itself lie behind a link, so the expected path is made canonical as
    // well.
    const std::string real = std::filesystem::canonical(In("file")).string();
    std::string resolved;
    ASSERT_EQ(ResolvedPath(In("two"), resolved), 0);
    EXPECT_EQ(resolved, real);
    EXPECT_EQ(ResolvedPath(In("dangling"), resolved), ENOENT);
}

TEST_F(FileAccessTest, OnlyAStrangersLinkInAStickyFolderForAllIsPlanted)
{
    std::filesystem::create_directory(In("shared"));
    std::filesystem::create_directory(In("private"));
    // Sticky and writable for all, as /tmp is. The other folder differs from it in the sticky bit
    // alone.
    ASSERT_EQ(::chmod(In("shared").c_str(), 01777), 0);
    ASSERT_EQ(::chmod(In("private").c_str(), 0777), 0);
    const unsigned self = ::geteuid();
    const unsigned stranger = self + 1000;
    EXPECT_TRUE(LinkPlantedInSharedFolder(In("shared"), stranger));
    EXPECT_FALSE(LinkPlantedInSharedFolder(In("shared"), self));
    EXPECT_FALSE(LinkPlantedInSharedFolder(In("private"), stranger)); // not sticky
    EXPECT_FALSE(LinkPlantedInSharedFolder(In("missing"), stranger));
}

TEST(FileAccess, TheCreationMaskIsTheUmaskAndStaysSet)
{
    // A umask can only be read by setting one, so the old mask is kept here and the last line both
    // checks and restores.
    const mode_t saved = ::umask(027);
    EXPECT_EQ(CreationMask(), 027u);
    EXPECT_EQ(::umask(saved), 027u);
}

} // namespace
} // namespace platform_test
