#pragma once
// The headless command line: tallowmere-cli COMMAND [FILE] [options].
// Returns the process exit code (0 ok, 1 invalid case, 2 bad usage or
// unreadable input, 3 run or output failure, 130 cancelled).
#include <string>

int RunCli(int argc, char** argv);

// The arguments RunCli was given, argv[0] first and null-terminated (null
// before RunCli): for handing the whole command line to another program.
char** CommandLine();

// The help of one command, or of the program for an empty name.
std::string HelpText(const std::string& command);

// A bash completion script for tallowmere-cli: commands, their options and
// the --set names.
std::string BashCompletion();

// The help of every command as an include file for help2man.
std::string ManSections();
