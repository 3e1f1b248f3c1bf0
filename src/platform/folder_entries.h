#pragma once
// Replacing a file by name, and making a folder's entries durable.
#include <string>

// Puts the file `from` in the place of `to` in one step (both in the same
// folder): whoever opens `to` finds the old file or the new one, never
// neither. False with errno set on failure.
bool ReplaceFileByRename(const std::string& from, const std::string& to);

// Writes a folder's entries (a rename just made in it) to the disk; a folder
// that cannot be synced (some file systems refuse) is left as it is.
void SyncFolder(const std::string& folder);
