#pragma once
// Replacing a file in one step. The new content is written to a temporary
// in the target's folder, forced onto the disk, and renamed over the
// target; the folder is then synced so that the rename lasts too. Whoever
// opens the target finds the old file or the new one, complete, also after
// a crash; a replace that fails or is abandoned removes its temporary, and
// one that is killed leaves it for RemoveStaleTemporaries.
//
// One rule for every file replaced: the new file keeps the owner and group
// of the file it replaces where this process may give them (the superuser
// either, a member of the group the group), and its permission bits less
// setuid, setgid and sticky, which a file of new content must not inherit.
// A new file keeps the bits it was created with.
#include <string>

#include "platform/file.h"

class CAtomicReplace {
public:
    // `target`: the name the temporary is renamed over (a link there is
    // replaced itself; resolve it first to replace the file it leads to).
    // `mark`: what the temporaries' names say made them (".tmcase-tmp-").
    CAtomicReplace(const std::string& target, const std::string& mark);
    // Removes the temporary unless it replaced the target.
    ~CAtomicReplace();
    CAtomicReplace(const CAtomicReplace&) = delete;
    CAtomicReplace& operator=(const CAtomicReplace&) = delete;

    // Removes the temporaries of this mark that replaces no longer running
    // left in the target's folder: only names of the pattern, only regular
    // files of this user, never through a link. Failures are of no
    // consequence.
    void RemoveStaleTemporaries() const;

    // Creates the temporary, open for writing, with the permission bits
    // `mode` less the umask. 0, or the errno of the failure.
    int CreateTemporary(unsigned mode);
    // The temporary: written through Temporary(), then Sync and Close it;
    // or closed and written by its path, then SyncTemporary().
    File& Temporary() { return m_file; }
    const std::string& TemporaryPath() const { return m_temporary; }

    // Forces onto the disk a temporary that was written by its path and is
    // closed. 0, or the errno of the failure.
    int SyncTemporary() const;
    // Gives the temporary the attributes the rule above keeps, renames it
    // over the target and syncs the folder. 0, or the errno of a failure
    // (the temporary is then removed at the end).
    int Replace();

private:
    // The rule's owner, group and bits from the target, if it is a regular
    // file, onto the temporary. 0, or the errno of a failure to set the bits.
    int KeepTargetAttributes() const;

    std::string m_target;
    std::string m_folder;
    std::string m_name;
    std::string m_mark;
    std::string m_temporary;
    File m_file;
    bool m_replaced = false;
};
