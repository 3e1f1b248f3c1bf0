#pragma once
// Who may do what with a path, as the system decides it: access checks, the
// effective user, the rule for links in shared folders, the file a link
// leads to, and the bits new files lose.
#include <string>

constexpr unsigned kAccessWrite = 2;   // write a file, make names in a folder
constexpr unsigned kAccessExecute = 1; // run a file, enter a folder

// 0 when this process may do all of `what` (kAccess... bits) with `path`,
// else the errno of the refusal.
int AccessError(const std::string& path, unsigned what);

// The user and group ids this process acts as.
unsigned EffectiveUser();
unsigned EffectiveGroup();

// The kernel's rule for links in shared folders: a link in a sticky folder
// that everybody may write to is followed only by its owner or when the
// folder's owner made it. True when a link of `linkOwner` in `folder` is one
// the rule refuses.
bool LinkPlantedInSharedFolder(const std::string& folder, unsigned linkOwner);

// The absolute path of what `path` names, every link resolved: 0 with
// `resolved` set, or the errno of the failure (ENOENT: a link leads to
// nothing).
int ResolvedPath(const std::string& path, std::string& resolved);

// The permission bits the system takes from new files (the umask).
unsigned CreationMask();
