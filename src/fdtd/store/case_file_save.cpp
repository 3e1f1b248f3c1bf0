// Saving a case file to a path: what may stand at the path, and the
// temporary file that replaces it once complete (killed saves' temporaries
// are removed by the next save into the folder).
#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

#include "fdtd/store/case_file.h"
#include "platform/atomic_replace.h"
#include "platform/file.h"
#include "platform/file_access.h"
#include "platform/node_kind.h"
#include "platform/path_parts.h"

namespace {
constexpr const char* kTemporaryMark = ".tmcase-tmp-";

// Set by tests to force a writer; null: CaseFileWriteOptions.
std::atomic<const ChunkedWriteOptions*> g_testWriteOptions{nullptr};

std::string ErrnoText(int error)
{
    return std::system_category().message(error);
}

[[noreturn]] void Refuse(const std::string& path, const std::string& reason)
{
    throw FileError("Cannot write to file " + path + ": " + reason);
}

// Where a save to a path goes.
struct SaveTarget {
    std::string file;   // the file replaced or created: the link's target when followed
    std::string folder; // its folder, where the temporary is made
    std::string name;
    bool exists = false;
    NodeStatus st;      // of the existing file
};

void SetFileAndFolder(SaveTarget& target, const std::string& file)
{
    PathParts parts = SplitPath(file);
    target.file = file;
    target.folder = std::move(parts.folder);
    target.name = std::move(parts.name);
}

SaveTarget ResolveTarget(const std::string& path, bool followSymlink)
{
    SaveTarget target;
    if (path.empty())
        throw FileError("Cannot write to a file without a name");
    SetFileAndFolder(target, path);
    if (target.name.empty())
        Refuse(path, ErrnoText(EISDIR));

    NodeStatus st;
    if (const int error = LookAt(path, false, st)) {
        if (error != ENOENT)
            Refuse(path, ErrnoText(error));
        return target; // a new file
    }
    if (st.type == NodeType::Link) {
        if (!followSymlink)
            Refuse(path, "it is a symbolic link, and this save does not follow one");
        if (LinkPlantedInSharedFolder(target.folder, st.owner))
            Refuse(path, "it is a symbolic link of another user in a shared folder");
        std::string resolved;
        if (const int error = ResolvedPath(path, resolved))
            Refuse(path, error == ENOENT ? "it is a symbolic link to a file that does not exist"
                                         : "it is a symbolic link that cannot be followed: " +
                                               ErrnoText(error));
        SetFileAndFolder(target, resolved);
        if (const int error = LookAt(target.file, false, st))
            Refuse(path, ErrnoText(error));
        if (st.type != NodeType::Regular)
            Refuse(path, "it is a symbolic link to " + NodeKind(st.type) +
                             ", not to a regular file");
    } else if (st.type != NodeType::Regular) {
        Refuse(path, "it is " + NodeKind(st.type) + ", not a regular file");
    }
    target.exists = true;
    target.st = st;
    return target;
}

// A failure while the temporary was written, told of the file it was for:
// the temporary's hidden name means nothing to the user.
[[noreturn]] void RefuseNamingTarget(const FileError& e, const std::string& temporary, const std::string& path)
{
    std::string text = e.what();
    for (size_t at; !temporary.empty() && (at = text.find(temporary)) != std::string::npos;)
        text.replace(at, temporary.size(), path);
    throw FileError(text);
}

} // namespace

void SetSaveWriteOptionsForTesting(const ChunkedWriteOptions* options)
{
    g_testWriteOptions = options;
}

SaveTargetState CheckSaveTarget(const std::string& path, bool followSymlink)
{
    const SaveTarget target = ResolveTarget(path, followSymlink);
    if (const int error = AccessError(target.folder, kAccessWrite | kAccessExecute))
        Refuse(path, "its folder cannot be written: " + ErrnoText(error));
    SaveTargetState state;
    state.file = target.file;
    state.exists = target.exists;
    // The superuser may write any file; a file without a write bit is
    // read-only all the same.
    state.readOnly = target.exists && (AccessError(target.file, kAccessWrite) != 0 ||
                                       (target.st.mode & 0222) == 0);
    return state;
}

void SaveCaseFile(const std::string& path, CAParam& param, CAData& data, bool followSymlink)
{
    const SaveTarget target = ResolveTarget(path, followSymlink);
    CAtomicReplace replace(target.file, kTemporaryMark);
    replace.RemoveStaleTemporaries();

    // A file that is replaced gets its owner and bits from the replace, so
    // that the umask does not change them; until then only we may read it.
    if (const int error = replace.CreateTemporary(target.exists ? 0600 : 0666))
        Refuse(path, "its folder cannot be written: " + ErrnoText(error));
    File& file = replace.Temporary();
    try {
        const ChunkedWriteOptions* forced = g_testWriteOptions.load();
        WriteCaseFileChunked(file, param, data, forced ? *forced : CaseFileWriteOptions());
        file.Sync();
        file.Close();
    } catch (const FileError& e) {
        RefuseNamingTarget(e, replace.TemporaryPath(), path);
    }
    // What stands at the name may have changed while the file was written:
    // never put the case in the place of anything but a file.
    NodeStatus now;
    if (LookAt(target.file, false, now) == 0 && now.type != NodeType::Regular)
        Refuse(path, "it is now " + NodeKind(now.type) + ", not a regular file");
    // On failure the temporary goes with `replace`.
    if (const int error = replace.Replace())
        Refuse(path, ErrnoText(error));
}
