#pragma once
// Where this program's own file is.
#include <string>

// The absolute path of the running program's file; empty when the system
// does not tell.
std::string OwnProgramPath();
