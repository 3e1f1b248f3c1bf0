/*
 * Asks the system what stands at a path and turns the mode bits into a node type, and the type
 * into words for messages. LookAt makes the system call; the existence test and the naming build
 * on it or on its result.
 */
#include "platform/node_kind.h"

#include <cerrno>

#include <sys/stat.h>

NodeType NodeTypeOf(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG: return NodeType::Regular;
    case S_IFDIR: return NodeType::Folder;
    case S_IFIFO: return NodeType::Fifo;
    case S_IFCHR: return NodeType::CharDevice;
    case S_IFBLK: return NodeType::BlockDevice;
    case S_IFSOCK: return NodeType::Socket;
    case S_IFLNK: return NodeType::Link;
    default: return NodeType::Other;
    }
}

int LookAt(const std::string& path, bool followLink, NodeStatus& status)
{
    struct stat st;
    // With lstat a symbolic link is reported as itself, not as its target. On failure `status` is
    // left as it was.
    const int rc = followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0)
        return errno;
    status.type = NodeTypeOf(st.st_mode);
    // Drops the type bits: 0100644 becomes 0644.
    status.mode = st.st_mode & 07777;
    status.owner = st.st_uid;
    status.group = st.st_gid;
    return 0;
}

bool NodeExists(const std::string& path)
{
    NodeStatus status;
    // A dangling link counts as existing, while any error, even a folder that may not be searched,
    // reads as absent.
    return LookAt(path, false, status) == 0;
}

std::string NodeKind(NodeType type)
{
    switch (type) {
    case NodeType::Regular: return "a regular file";
    case NodeType::Folder: return "a folder";
    case NodeType::Fifo: return "a FIFO";
    case NodeType::CharDevice: return "a character device";
    case NodeType::BlockDevice: return "a block device";
    case NodeType::Socket: return "a socket";
    case NodeType::Link: return "a symbolic link";
    case NodeType::Other: break;
    }
    return "not a regular file";
}

std::string NodeKind(unsigned mode)
{
    return NodeKind(NodeTypeOf(mode));
}
