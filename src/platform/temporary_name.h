#pragma once
// How the temporaries made beside a file are named, and which of them a
// process that no longer runs left behind. Every temporary of this program
// is named here: ".<name><mark><pid>-<letters>", the mark saying what made
// it (".tmcase-tmp-" for a case file), six random letters making it unique.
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

// True when `entry` (a name in a folder) is a temporary of `mark` whose
// process no longer runs; the process making it and any other that still
// runs keep theirs.
bool LeftByEndedProcess(const std::string& entry, const std::string& mark);
