#pragma once
// Runs the built tallowmere-cli and captures its output and exit code.
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/small_case.h"

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// `args` are passed as they are (no shell). `cwd` empty: the current folder.
// With `interruptAfterMs` >= 0 the program is sent `signal` (SIGINT unless
// given) after that time.
CliResult RunCliProcess(const std::vector<std::string>& args, const std::string& cwd = "",
                        int interruptAfterMs = -1, int signal = SIGINT);

// The same, the program started by /bin/sh after the shell commands `setup`
// (limits such as "ulimit -f 64", signal dispositions), which it inherits.
CliResult RunCliUnderShell(const std::string& setup, const std::vector<std::string>& args,
                           const std::string& cwd = "");

// A fresh temporary folder, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

bool FileExists(const std::string& path);

// The tests' small case (support/small_case.h) with 70 cm of snow over
// 40 cm of soil, the dipole 30 cm down and the search plane 20 cm above the
// snow: the step count, the stored inputs and the path lengths that the
// command-line, sweep and export tests expect are those of this case.
inline CAParam CliSmallCaseInputs()
{
    CAParam p = small_case::Inputs();
    p.m_layers[kSoil].m_depth = 40;
    p.m_layers[kSnow0].m_depth = 40;
    p.m_layers[kSnow2].m_depth = 20;
    p.m_burialDepth = 30;
    p.m_searchElevation = 20;
    return p;
}

// That case as `--set` arguments: it validates and runs in well under a
// second.
inline const std::vector<std::string> kSmallCase = small_case::SetArguments(CliSmallCaseInputs());

inline std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
