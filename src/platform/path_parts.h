#pragma once
// A path's folder and last part.
#include <string>

struct PathParts {
    std::string folder; // "." when the path has none, "/" for the root
    std::string name;   // empty when the path ends in a slash
};

PathParts SplitPath(const std::string& path);
