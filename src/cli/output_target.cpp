/*
 * Settles where a command's result goes and turns down an unsuitable place with a CliFailure.
 * ChooseOutput takes the name from --out or from the stored name and passes it to CheckOutput,
 * which looks in turn at the output itself, at what a link points to, at the folder, and last
 * calls CheckSaveTarget. The flag nameFromCase goes along with the path and makes the checks
 * stricter for a name the user did not type. An unusable name ends with kExitUsage, a refusal by
 * CheckOutput with kExitRunFailed.
 */
#include "cli/output_target.h"

#include <cerrno>
#include <cstring>

#include "cli/cli_case.h"
#include "cli/options.h"
#include "cli/terminal_text.h"
#include "fdtd/store/case_file.h"
#include "platform/byte_stream.h"
#include "platform/file_access.h"
#include "platform/node_kind.h"
#include "platform/path_parts.h"

namespace {
std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

std::string SystemReason(int error)
{
    return std::strerror(error);
}

// The command line's plainer words for what stands at the output's name.
const char* KindOf(NodeType type)
{
    // CheckOutput asks only about nodes that are not regular files, so the default covers just the
    // types without words of their own.
    switch (type) {
    case NodeType::Folder: return "a folder";
    case NodeType::Fifo: return "a named pipe";
    case NodeType::CharDevice:
    case NodeType::BlockDevice: return "a device";
    case NodeType::Socket: return "a socket";
    default: return "not a regular file";
    }
}

std::string LastPart(const std::string& path, const char* separators)
{
    // Without a separator the whole text is the name. A path ending in one gives an empty name,
    // which ChooseOutput refuses: "runs/" gives "".
    const auto slash = path.find_last_of(separators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Does not return: CheckOutput relies on this, as the statements after a call assume the refused
// case is gone.
[[noreturn]] void Refuse(const std::string& text)
{
    throw CliFailure{kExitRunFailed, text};
}
} // namespace

OutputTarget ChooseOutput(const CliOptions& opts, const std::string& storedName)
{
    OutputTarget t;
    if (opts.out) {
        const std::string& out = *opts.out;
        t.path = out;
        t.fileName = LastPart(out, "/");
        if (t.fileName.empty() || t.fileName == "." || t.fileName == "..")
            throw CliFailure{kExitUsage, "--out must name a file, not " + Quoted(out)};
        if (HasControlCharacter(out))
            throw CliFailure{kExitUsage, "--out " + Quoted(out) + ": a file name must not hold control characters"};
    } else {
        // A stored name may come from a file of unknown origin: only its
        // last part is used, in the current folder.
        t.fileName = LastPart(storedName, "/\\");
        // Both kinds of slash were cut at, so "C:\runs\a.tmcase" and "/runs/a.tmcase" both end up
        // as "a.tmcase" here. In an --out name a backslash stays part of the file name.
        t.path = t.fileName;
        t.nameFromCase = true;
        if (t.fileName.empty() || t.fileName == "." || t.fileName == "..")
            throw CliFailure{kExitUsage, "the case has no usable file name; give one with --out"};
        if (HasControlCharacter(t.fileName))
            throw CliFailure{kExitUsage, "the file name stored in the case, " + Quoted(t.fileName) +
                                             ", holds control characters; give one with --out"};
    }
    CheckOutput(t, opts.force);
    return t;
}

void CheckOutput(const OutputTarget& t, bool force)
{
    const std::string name = Quoted(t.path);
    NodeStatus st;
    // The first look does not follow a link, otherwise a stored name that is a link could not be
    // told from a plain file. ENOENT is the one error that is acceptable, as the output may be
    // new.
    int error = LookAt(t.path, false, st);
    bool exists = error == 0;
    if (!exists && error != ENOENT)
        Refuse("cannot write " + name + ": " + SystemReason(error));
    if (exists && st.type == NodeType::Link) {
        if (t.nameFromCase)
            Refuse(name + " is a symbolic link, and a name stored in a case file is never followed; "
                          "name the output with --out");
        // A link the user named: what it points to must be a regular file
        // or not exist yet.
        error = LookAt(t.path, true, st);
        // From here st describes the link's target, so the type and mode tests below judge the
        // file that would be replaced. A link to nothing counts as a new output.
        if (error == 0)
            exists = true;
        else if (error == ENOENT)
            exists = false;
        else
            Refuse("cannot write " + name + ": " + SystemReason(error));
    }
    if (exists) {
        if (st.type != NodeType::Regular)
            Refuse(name + " is " + KindOf(st.type) + "; the output must be a regular file or not exist");
        if (t.nameFromCase && !force)
            Refuse(name + " exists and was not named on the command line; name it with --out or add --force "
                          "to replace it");
        // 0222 holds the write bits of owner, group and others. A file with none of them counts as
        // read-only even for a user such as root, whom the access test alone would let through.
        const bool readOnly = (st.mode & 0222) == 0 || AccessError(t.path, kAccessWrite) != 0;
        if (readOnly && !force)
            Refuse(name + " is read-only; add --force to replace it");
    }
    const std::string folder = SplitPath(t.path).folder;
    NodeStatus dir;
    error = LookAt(folder, true, dir);
    if (error != 0)
        Refuse("cannot write " + name + ": " + SystemReason(error));
    if (dir.type != NodeType::Folder)
        Refuse("cannot write " + name + ": " + SystemReason(ENOTDIR));
    // Making or replacing an entry in a folder needs search (execute) permission on it as well as
    // write permission.
    error = AccessError(folder, kAccessWrite | kAccessExecute);
    if (error != 0)
        Refuse("cannot write " + name + ": " + SystemReason(error));
    // The file layer's own checks, the same the save makes (a link planted
    // by another user in a shared folder, among others).
    try {
        CheckSaveTarget(t.path, !t.nameFromCase);
    } catch (const FileError& e) {
        Refuse(e.what());
    }
}
