#include "cli/commands.h"

#include <cstdio>

int RunCli(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::fputs("tallowmere-cli: not ready yet\n", stderr);
    return 2;
}
