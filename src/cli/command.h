#pragma once
// One command of tallowmere-cli. To add a command:
//  1. write cmd_<name>.cpp with `CommandSpec <Name>Command()`: its name, a
//     one-line summary, optional details, the arguments it takes (through
//     the shared adders below, so FILE, --set, --json, --out/--force and
//     --threads mean the same everywhere, plus any of its own CLI11 options)
//     and the function that does the work;
//  2. declare that function below and add it to the list in Commands().
// The work function usually starts with PrepareValidCase (cli_case.h) and,
// when it writes a file, takes its path from ChooseOutput (output_target.h)
// before any long work. The help, `help <name>`, the man page and the bash
// completion pick the command up from the list.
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
CommandSpec SearchCommand();
CommandSpec AccuracyCommand();
CommandSpec ExportCommand();
CommandSpec SweepCommand();
#ifdef TALLOWMERE_HAVE_RENDER
CommandSpec RenderCommand(); // needs the Qt layer
#endif
