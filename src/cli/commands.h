#pragma once
// The headless command line: tallowmere-cli COMMAND [FILE] [options].
// Returns the process exit code (0 ok, 1 invalid case, 2 bad usage or
// unreadable input, 3 run or output failure, 130 cancelled).
int RunCli(int argc, char** argv);
