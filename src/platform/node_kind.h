#pragma once
// What stands at a name in the file system, in the words of messages.
#include <string>

// What a file-system node of this mode is, for messages: "a folder", "a FIFO",
// "a character device", "a block device", "a socket", "a symbolic link";
// "a regular file" for one.
std::string NodeKind(unsigned mode);
