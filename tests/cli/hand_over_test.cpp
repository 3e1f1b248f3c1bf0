// tallowmere-cli starts without Qt and HDF5 and hands render and export,
// with its whole command line, to tallowmere-cli-full beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli/cli_runner.h"

namespace fs = std::filesystem;

TEST(CliHandOver, TheProgramLoadsNeitherQtNorHdf5)
{
    // The dynamic loader lists what the program needs, then stops.
    ::setenv("LD_TRACE_LOADED_OBJECTS", "1", 1);
    const CliResult r = RunCliProcess({"--version"});
    ::unsetenv("LD_TRACE_LOADED_OBJECTS");
    ASSERT_NE(r.out.find("libc.so"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("libQt"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("libhdf5"), std::string::npos) << r.out;
}

TEST(CliHandOver, WithoutTheFullProgramRenderAndExportSaySo)
{
    TempDir dir;
    const std::string alone = dir.File("tallowmere-cli");
    fs::copy_file(TALLOWMERE_CLI_PATH, alone);
    ::setenv("TALLOWMERE_CLI", alone.c_str(), 1);
    const CliResult exported = RunCliProcess({"export", dir.File("case.tmcase")});
    const CliResult info = RunCliProcess({"info"});
    ::unsetenv("TALLOWMERE_CLI");
    EXPECT_EQ(exported.exitCode, 3);
    EXPECT_EQ(exported.err,
              "tallowmere-cli: export is done by tallowmere-cli-full, which is not installed beside this program\n");
    // Everything else is the program's own.
    EXPECT_EQ(info.exitCode, 0) << info.err;
}
