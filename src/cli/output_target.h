#pragma once
// Where a command's result goes, decided and checked before any long work:
//  - --out FILE names it; an existing regular file named so is replaced;
//  - without --out it is the case's stored file name (its last part only)
//    in the current folder, and an existing file there is replaced only
//    with --force;
//  - a read-only file is replaced only with --force;
//  - the output must be a regular file or not exist; a name stored in a case
//    file never follows a symbolic link;
//  - a name holding control characters is refused;
//  - the folder must be writable.
// Every refusal is a CliFailure with one line saying what and why.
#include <string>

struct CliOptions;

struct OutputTarget {
    std::string path;
    std::string fileName;      // the last part of path, stored in the saved case
    bool nameFromCase = false; // the name came from a case file, not the command line
};

// `storedName` is the name to use without --out: the case's m_fileName for
// a run, or any name derived from the case; it is treated as not named by
// the user.
OutputTarget ChooseOutput(const CliOptions& opts, const std::string& storedName);

// The checks of the rule above for `target` (also run by ChooseOutput).
void CheckOutput(const OutputTarget& target, bool force);
