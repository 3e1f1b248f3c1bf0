#pragma once
// An output written through a temporary file in the target's folder that is
// renamed over the target only when complete; any failure before that leaves
// the target as it was and no temporary behind.
#include <string>

class StagedFile {
public:
    // Creates the temporary ".<name>.export-tmp-XXXXXX" beside `target`.
    // Throws FieldExportError when the folder cannot be written.
    explicit StagedFile(const std::string& target);
    ~StagedFile(); // removes the temporary unless committed
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    const std::string& TempPath() const { return m_temp; }
    const std::string& Target() const { return m_target; }
    // Renames the temporary over the target. Throws FieldExportError.
    void Commit();

private:
    std::string m_target;
    std::string m_temp;
    bool m_committed = false;
};
