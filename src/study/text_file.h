#pragma once
// Small text files of a sweep (summary, rows, script, case list), each
// replaced whole: written to a temporary beside it and renamed into place.
#include <cstddef>
#include <optional>
#include <string>

// Throws StudyError "Cannot write to file PATH: reason".
void WriteTextFile(const std::string& path, const std::string& text);
// No summary, row file or case list of a real sweep comes near this size
// (100000 cases of a few hundred bytes a row); a larger file is refused.
constexpr size_t kMaxTextFileBytes = size_t{256} << 20;

// The whole file, or nothing when it does not exist. Only a regular file is
// read (a link is followed to what it leads to); a FIFO, a device or another
// node, and a file over `limit` bytes, are refused without blocking and
// without reading them whole. Throws StudyError "Cannot read file PATH: ..."
// when it exists but cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path, size_t limit = kMaxTextFileBytes);
