#pragma once
// What stands at a name in the file system: the one test of a node's kind,
// a look at a path that tells it, and its words for messages.
#include <string>

enum class NodeType { Regular, Folder, Fifo, CharDevice, BlockDevice, Socket, Link, Other };

// What a look at a path found.
struct NodeStatus {
    NodeType type = NodeType::Other;
    unsigned mode = 0;  // the permission bits, set-id and sticky bits included (07777)
    unsigned owner = 0; // user and group ids
    unsigned group = 0;
};

// The kind of a node of this mode (the whole st_mode of a stat).
NodeType NodeTypeOf(unsigned mode);

// Looks at `path`: at a symbolic link itself, or with `followLink` at what
// it leads to. 0 with `status` filled, or the errno of the failure (ENOENT
// when nothing is there).
int LookAt(const std::string& path, bool followLink, NodeStatus& status);

// True when anything stands at `path`, a link that leads nowhere included.
bool NodeExists(const std::string& path);

// What a node of this kind is, for messages: "a folder", "a FIFO",
// "a character device", "a block device", "a socket", "a symbolic link";
// "a regular file" for one, "not a regular file" for anything else.
std::string NodeKind(NodeType type);
// The same for a node of this mode.
std::string NodeKind(unsigned mode);
