// The running program's own file.
#include "platform/own_program.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Checks that the path is absolute, ends in the test binary's name and leads to a regular file on
// disk.
TEST(OwnProgram, IsTheAbsolutePathOfThisTestProgram)
{
    const std::filesystem::path self = OwnProgramPath();
    EXPECT_TRUE(self.is_absolute()) << self;
    EXPECT_EQ(self.filename(), "test_platform");
    EXPECT_TRUE(std::filesystem::is_regular_file(self)) << self;
}

} // namespace
