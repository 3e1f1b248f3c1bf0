#pragma once
// Small text files of a sweep (summary, rows, script, case list), each
// replaced whole: written to a temporary beside it and renamed into place.
#include <optional>
#include <string>

// Throws StudyError "Cannot write to file PATH: reason".
void WriteTextFile(const std::string& path, const std::string& text);
// The whole file, or nothing when it does not exist. Throws StudyError when
// it exists but cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path);
