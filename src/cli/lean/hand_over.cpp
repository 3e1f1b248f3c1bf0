// tallowmere-cli is linked without Qt and HDF5: render and export are done
// by tallowmere-cli-full, started in this process's place with the same
// command line, so that their output, exit code and signals are its own.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "cli/cli_case.h"
#include "cli/commands.h"
#include "cli/library_commands.h"
#include "platform/file_access.h"
#include "platform/own_program.h"

namespace {
constexpr const char* kFullProgram = "tallowmere-cli-full";

// The folder of this program's file.
std::string OwnFolder()
{
    const std::string self = OwnProgramPath();
    const size_t slash = self.find_last_of('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash);
}

int HandOver(const std::string& command)
{
    const std::string folder = OwnFolder();
    // Beside this program (the build tree), or where the installation keeps
    // its helper programs.
    std::string full;
    for (const std::string& candidate :
         {folder + "/" + kFullProgram, folder + "/" + TALLOWMERE_LIBEXEC_FROM_BIN + "/" + kFullProgram})
        if (!folder.empty() && AccessError(candidate, kAccessExecute) == 0) {
            full = candidate;
            break;
        }
    if (full.empty() || !CommandLine())
        throw CliFailure{kExitRunFailed, command + " is done by " + std::string(kFullProgram) +
                                             ", which is not installed beside this program"};
    std::fflush(nullptr);
    ::execv(full.c_str(), CommandLine());
    throw CliFailure{kExitRunFailed, "cannot start " + full + ": " + std::strerror(errno)};
}
} // namespace

#ifdef TALLOWMERE_HAVE_RENDER
int CmdRender(const CliOptions&)
{
    return HandOver("render");
}
#endif

int CmdExport(const CliOptions&)
{
    return HandOver("export");
}
