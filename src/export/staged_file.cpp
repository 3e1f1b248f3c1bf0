#include "export/staged_file.h"

#include <cstring>

#include "export/field_export.h"
#include "platform/file_access.h"
#include "platform/node_kind.h"

namespace {
constexpr const char* kTemporaryMark = ".export-tmp-";

[[noreturn]] void Fail(const std::string& target, int error)
{
    throw FieldExportError("Cannot write to file " + target + ": " + std::strerror(error));
}
} // namespace

StagedFile::StagedFile(const std::string& target) : m_target(target), m_replace(target, kTemporaryMark)
{
    // What killed exports of this machine left beside the target goes first.
    m_replace.RemoveStaleTemporaries();
    if (const int error = m_replace.CreateTemporary(0600))
        Fail(target, error);
    // The new file gets the bits a replaced file had, or the usual ones.
    NodeStatus st;
    const bool replaces = LookAt(target, true, st) == 0 && st.type == NodeType::Regular;
    File& file = m_replace.Temporary();
    file.SetMode(replaces ? st.mode : 0666 & ~CreationMask());
    try {
        file.Close();
    } catch (const FileError&) {
        // Nothing was written yet: a failing close of the empty file is of
        // no consequence; the writes by path report their own failures.
    }
}

void StagedFile::Commit()
{
    int error = m_replace.SyncTemporary();
    if (error == 0)
        error = m_replace.Replace();
    if (error != 0)
        Fail(m_target, error);
}
