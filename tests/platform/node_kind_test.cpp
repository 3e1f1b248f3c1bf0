// What stands at a path: the kind a look finds, with and without following
// a link, and the words messages use for it.
#include "platform/node_kind.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include "scratch_folder.h"

namespace platform_test {
namespace {

// Makes files, folders, pipes, links and a socket in a scratch folder and checks what LookAt fills
// into a NodeStatus, both at a link itself and where it leads. LookAt returns 0 or an errno, and
// its second argument says whether to follow. Kinds that are hard to create, such as a block
// device, are covered at the end from mode bits alone, with no file behind them.
class NodeKindTest : public ScratchFolder {};

TEST_F(NodeKindTest, ALookTellsTheKindAtTheLinkOrWhereItLeads)
{
    WriteWhole(In("file"), "x");
    std::filesystem::create_directory(In("folder"));
    ASSERT_EQ(::mkfifo(In("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(In("file"), In("to-file"));
    std::filesystem::create_symlink(In("pipe"), In("to-pipe"));
    std::filesystem::create_symlink(In("folder"), In("to-folder"));
    // The two kinds differ only for links; for all other nodes following changes nothing.
    const struct {
        std::string path;
        NodeType itself;
        NodeType followed;
    } cases[] = {
        {In("file"), NodeType::Regular, NodeType::Regular},
        {In("folder"), NodeType::Folder, NodeType::Folder},
        {In("pipe"), NodeType::Fifo, NodeType::Fifo},
        {"/dev/null", NodeType::CharDevice, NodeType::CharDevice},
        {In("to-file"), NodeType::Link, NodeType::Regular},
        {In("to-pipe"), NodeType::Link, NodeType::Fifo},
        {In("to-folder"), NodeType::Link, NodeType::Folder},
    };
    for (const auto& c : cases) {
        NodeStatus st;
        ASSERT_EQ(LookAt(c.path, false, st), 0) << c.path;
        EXPECT_EQ(st.type, c.itself) << c.path;
        // The same status is filled again, so the second look has to overwrite the Link left by
        // the first.
        ASSERT_EQ(LookAt(c.path, true, st), 0) << c.path;
        EXPECT_EQ(st.type, c.followed) << c.path;
        EXPECT_TRUE(NodeExists(c.path)) << c.path;
    }
}

TEST_F(NodeKindTest, ASocketIsASocket)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string path = In("sock");
    // sun_path is a short fixed array. Strictly less leaves room for a closing zero, which the
    // empty braces above have already put there.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    // It is bind that makes the node at the path; the socket call alone leaves nothing there.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    NodeStatus st;
    EXPECT_EQ(LookAt(path, false, st), 0);
    EXPECT_EQ(st.type, NodeType::Socket);
    ::close(fd);
}

TEST_F(NodeKindTest, NothingThereIsENOENTButADanglingLinkExists)
{
    std::filesystem::create_symlink(In("nowhere"), In("dangling"));
    NodeStatus st;
    EXPECT_EQ(LookAt(In("missing"), false, st), ENOENT);
    EXPECT_FALSE(NodeExists(In("missing")));
    // Followed, a dangling link gives the same ENOENT as a missing name; only the look at the link
    // itself succeeds. NodeExists has to agree with the latter, since the name is taken.
    EXPECT_EQ(LookAt(In("dangling"), true, st), ENOENT);
    ASSERT_EQ(LookAt(In("dangling"), false, st), 0);
    EXPECT_EQ(st.type, NodeType::Link);
    EXPECT_TRUE(NodeExists(In("dangling")));
    WriteWhole(In("file"), "x");
    // A path that runs through a regular file fails with ENOTDIR, so ENOENT is not the only answer
    // for a name with nothing behind it.
    EXPECT_EQ(LookAt(In("file/below"), false, st), ENOTDIR);
}

TEST_F(NodeKindTest, ALookTellsThePermissionBitsAndTheOwner)
{
    WriteWhole(In("file"), "x");
    // Set after the file is made, because the umask does not apply to chmod. The leading 4 is the
    // set-user-id bit: mode must keep it and yet drop the bits for the file type.
    ASSERT_EQ(::chmod(In("file").c_str(), 04751), 0);
    NodeStatus st;
    ASSERT_EQ(LookAt(In("file"), false, st), 0);
    EXPECT_EQ(st.mode, 04751u);
    EXPECT_EQ(st.owner, ::geteuid());
    // True where a new file takes the group of its process; in a folder with the set-group-id bit
    // it would take the folder's.
    EXPECT_EQ(st.group, ::getegid());
}

TEST(NodeKindWords, EveryKindHasItsWords)
{
    // Each row ties three calls together: the type read from the mode, and the words from either
    // the type or the raw mode. The permission bits in some rows must not disturb the result, and
    // mode 0, with no type bits at all, falls to Other.
    const struct {
        NodeType type;
        unsigned mode;
        const char* words;
    } cases[] = {
        {NodeType::Regular, S_IFREG | 0644, "a regular file"},
        {NodeType::Folder, S_IFDIR | 0755, "a folder"},
        {NodeType::Fifo, S_IFIFO, "a FIFO"},
        {NodeType::CharDevice, S_IFCHR, "a character device"},
        {NodeType::BlockDevice, S_IFBLK, "a block device"},
        {NodeType::Socket, S_IFSOCK, "a socket"},
        {NodeType::Link, S_IFLNK | 0777, "a symbolic link"},
        {NodeType::Other, 0, "not a regular file"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NodeTypeOf(c.mode), c.type) << c.words;
        EXPECT_EQ(NodeKind(c.type), c.words);
        EXPECT_EQ(NodeKind(c.mode), c.words);
    }
}

} // namespace
} // namespace platform_test
