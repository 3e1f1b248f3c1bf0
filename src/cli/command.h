#pragma once
// One command of tallowmere-cli. A command lives in its own cmd_<name>.cpp,
// which returns its CommandSpec; the list in commands.cpp registers it. The
// help, the man page and the bash completion are built from that list.
#include <functional>
#include <string>
#include <vector>

#include "cli/options.h"

namespace CLI {
class App;
}

struct CommandSpec {
    std::string name;
    std::string summary; // one line, shown in the list of commands
    std::string details; // more lines for the command's own help (may be empty)
    // Adds the command's arguments; use the shared adders below.
    std::function<void(CLI::App&, CliOptions&)> addOptions;
    // Does the work and returns the exit code; may throw CliFailure.
    std::function<int(const CliOptions&)> run;
};

// The shared arguments, the same in every command that takes them.
void AddCaseArguments(CLI::App& command, CliOptions& o); // [FILE] and --set NAME=VALUE
void AddJsonFlag(CLI::App& command, CliOptions& o);      // --json
void AddOutputOptions(CLI::App& command, CliOptions& o); // --out FILE and --force
void AddThreadsOption(CLI::App& command, CliOptions& o); // --threads N

// The rule for output files, as the help and the README state it.
extern const char kOutputRuleHelp[];

// Every command, in the order the help lists them.
const std::vector<CommandSpec>& Commands();

CommandSpec InfoCommand();
CommandSpec RunCommand();
