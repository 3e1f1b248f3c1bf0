/*
 * Splits paths at the last slash to find the file name and to swap its extension.
 */
#include "app/save_path.h"

std::string FileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string SaveTargetPath(const std::string& chosen)
{
    const auto slash = chosen.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = chosen.find_last_of('.');
    // For "/home/a/run.v2/case" the dot is at 11 and the name starts at 15, so the path stays
    // unchanged.
    if (dot == std::string::npos || dot <= nameStart)
        return chosen;
    return chosen.substr(0, dot) + ".tmcase";
}
