#pragma once
// How the temporaries made beside a file are named, and which of them a
// process that no longer runs left behind. Every temporary of this program
// is named here: ".<name><mark><pid>-<host>-<boot>-<letters>", the mark
// saying what made it (".tmcase-tmp-" for a case file), the process id with
// the tags of the machine and boot it runs on (a process id means something
// only there), six random letters making it unique. Older versions named
// them ".<name><mark><pid>-<letters>", without the machine.
#include <cstdint>
#include <random>
#include <string>

// The names of the temporaries for one file.
class CTemporaryNamer {
public:
    // `name`: the last part of the file's path (at most its first 200 bytes
    // are used, so that a temporary's name stays within 255 bytes).
    CTemporaryNamer(const std::string& name, const std::string& mark);
    // A new name each call: the stem and fresh random letters.
    std::string Next();

private:
    std::string m_stem;
    std::mt19937_64 m_random;
};

// True when `entry` (a name in a folder) is a temporary of `mark` left by a
// process that no longer runs: one of this machine and boot whose process
// has ended, or one of an earlier boot of this machine. The process making
// it and any other that still runs keep theirs, and so does every other
// machine: its processes are not in this one's table. A name without the
// machine is judged by its process id on this machine, as it always was.
bool LeftByEndedProcess(const std::string& entry, const std::string& mark);
