// A path's folder and last part, as the saves and the output checks use them.
#include "platform/path_parts.h"

#include <gtest/gtest.h>

namespace {

TEST(PathParts, FolderAndName)
{
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"case.tmcase", ".", "case.tmcase"},
        {"runs/case.tmcase", "runs", "case.tmcase"},
        {"/case.tmcase", "/", "case.tmcase"},
        {"/home/a/runs/case.tmcase", "/home/a/runs", "case.tmcase"},
        {"runs/", "runs", ""},
        {"/", "/", ""},
        {"a//b", "a/", "b"},
        {"", ".", ""},
    };
    for (const auto& c : cases) {
        const PathParts parts = SplitPath(c.path);
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
    }
}

} // namespace
