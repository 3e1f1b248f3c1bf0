#pragma once
// An output written through a temporary file in the target's folder that is
// renamed over the target only when complete, its bytes and then the rename
// forced onto the disk; any failure before that leaves the target as it was
// and no temporary behind.
#include <string>

#include "platform/atomic_replace.h"

class StagedFile {
public:
    // Removes the temporaries that ended exports of this machine left beside
    // `target`, then creates its own (".<name>.export-tmp-...", see
    // platform/temporary_name.h) with the bits of the file it replaces or
    // the usual ones for a new file. Throws FieldExportError when the
    // folder cannot be written.
    explicit StagedFile(const std::string& target);
    ~StagedFile() = default; // the temporary is removed unless committed
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Where to write, by path; the temporary is closed.
    const std::string& TempPath() const { return m_replace.TemporaryPath(); }
    const std::string& Target() const { return m_target; }
    // Forces the temporary onto the disk and renames it over the target.
    // Throws FieldExportError.
    void Commit();

private:
    std::string m_target;
    CAtomicReplace m_replace;
};
