/*
 * Cuts at the last slash: "/a/b" gives "/a" and "b", "/a" gives "/" and "a".
 */
#include "platform/path_parts.h"

PathParts SplitPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}
