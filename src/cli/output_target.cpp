#include "cli/output_target.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/cli_case.h"
#include "cli/options.h"
#include "cli/terminal_text.h"
#include "fdtd/store/case_file.h"
#include "platform/archive.h"

namespace {
std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

std::string SystemReason(int error)
{
    return std::strerror(error);
}

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

std::string LastPart(const std::string& path, const char* separators)
{
    const auto slash = path.find_last_of(separators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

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
    struct stat st {};
    bool exists = lstat(t.path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        Refuse("cannot write " + name + ": " + SystemReason(errno));
    if (exists && S_ISLNK(st.st_mode)) {
        if (t.nameFromCase)
            Refuse(name + " is a symbolic link, and a name stored in a case file is never followed; "
                          "name the output with --out");
        // A link the user named: what it points to must be a regular file
        // or not exist yet.
        if (stat(t.path.c_str(), &st) == 0)
            exists = true;
        else if (errno == ENOENT)
            exists = false;
        else
            Refuse("cannot write " + name + ": " + SystemReason(errno));
    }
    if (exists) {
        if (!S_ISREG(st.st_mode))
            Refuse(name + " is " + KindOf(st.st_mode) + "; the output must be a regular file or not exist");
        if (t.nameFromCase && !force)
            Refuse(name + " exists and was not named on the command line; name it with --out or add --force "
                          "to replace it");
        const bool readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(t.path.c_str(), W_OK) != 0;
        if (readOnly && !force)
            Refuse(name + " is read-only; add --force to replace it");
    }
    const std::string folder = FolderOf(t.path);
    struct stat dir {};
    if (stat(folder.c_str(), &dir) != 0)
        Refuse("cannot write " + name + ": " + SystemReason(errno));
    if (!S_ISDIR(dir.st_mode))
        Refuse("cannot write " + name + ": " + SystemReason(ENOTDIR));
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        Refuse("cannot write " + name + ": " + SystemReason(errno));
    // The file layer's own checks, the same the save makes (a link planted
    // by another user in a shared folder, among others).
    try {
        CheckSaveTarget(t.path, !t.nameFromCase);
    } catch (const FileError& e) {
        Refuse(e.what());
    }
}
