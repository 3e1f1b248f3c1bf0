#pragma once
// Whole-number option values (--threads, --jobs, --task), read and refused
// the same way by every command.
#include <string>

// The number the whole of `text` spells when it is at least `least`;
// otherwise throws CLI::ValidationError "takes <what>, not "<text>"".
int WholeNumberOption(const std::string& text, int least, const std::string& what);
