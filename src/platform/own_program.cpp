/*
 * Reads the /proc/self/exe link; readlink adds no terminator, so its count sets the length.
 */
#include "platform/own_program.h"

#include <climits>

#include <unistd.h>

std::string OwnProgramPath()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}
