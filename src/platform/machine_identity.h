#pragma once
// Which machine, and which boot of it, this process runs on: what a process
// id means only together with. Temporaries and lock files carry it, so that
// a process on one node of a cluster never judges the files of another
// node's processes by its own process table.
#include <string>

struct MachineIdentity {
    std::string host; // the host name
    std::string boot; // the kernel's boot id, empty where the system has none
};

// This machine and boot, read once.
const MachineIdentity& ThisMachine();

// Short tags of the two parts for file names: letters and digits only,
// kHostTagLetters and kBootTagLetters of them, the same for the same text.
constexpr size_t kHostTagLetters = 8;
constexpr size_t kBootTagLetters = 6;
std::string HostTag(const std::string& host);
std::string BootTag(const std::string& boot);
