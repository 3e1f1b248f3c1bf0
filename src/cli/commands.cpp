#include "cli/commands.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "cli/cli_case.h"
#include "cli/cli_commands.h"

namespace {
const char kUsage[] =
    "usage: tallowmere-cli COMMAND [FILE] [options]\n"
    "\n"
    "Commands:\n"
    "  info [FILE] [--set NAME=VALUE]... [--json]\n"
    "      Validate the case (FILE, or the default case) and print every field.\n"
    "  run [FILE] [--set NAME=VALUE]... [--threads N] [--out FILE]\n"
    "      Compute the field and save the case with its grid.\n"
    "  help\n"
    "\n"
    "--set NAME=VALUE changes one input before anything else is done: NAME is\n"
    "an input member (cellSizeCm, xCells, zCells, burialDepth, inclination,\n"
    "viewPlane, searchElevation, profileMode, antennaChoice, fileName) or a\n"
    "layer input such as Soil.depth, Snow0.muR, Snow1.epsR, Snow2.sigma.\n"
    "\n"
    "Exit codes: 0 success, 1 invalid case or refused set-up, 2 bad usage or\n"
    "unreadable input, 3 the run failed or the output could not be written,\n"
    "130 cancelled.\n";

int Fail(int code, const std::string& text)
{
    if (!text.empty())
        std::fprintf(stderr, "tallowmere-cli: %s\n", text.c_str());
    return code;
}
} // namespace

int RunCli(int argc, char** argv)
{
    if (argc < 2)
        return Fail(kExitUsage, "no command given (try 'tallowmere-cli help')");
    const std::string command = argv[1];
    if (command == "help" || command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    try {
        if (command == "info")
            return CmdInfo(ParseOptions(argc, argv, {"--json"}));
        if (command == "run")
            return CmdRun(ParseOptions(argc, argv, {"--threads", "--out"}));
        return Fail(kExitUsage, "unknown command \"" + command + "\" (try 'tallowmere-cli help')");
    } catch (const UsageError& e) {
        return Fail(kExitUsage, e.text);
    } catch (const CliFailure& e) {
        return Fail(e.code, e.text);
    } catch (const std::bad_alloc&) {
        return Fail(kExitRunFailed, "not enough memory");
    } catch (const std::exception& e) {
        return Fail(kExitRunFailed, e.what());
    }
}
