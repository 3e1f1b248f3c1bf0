#pragma once
// Runs the built tallowmere-cli and captures its output and exit code.
#include <cstdlib>
#include <string>
#include <vector>

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// `args` are passed as they are (no shell). `cwd` empty: the current folder.
CliResult RunCliProcess(const std::vector<std::string>& args, const std::string& cwd = "",
                        int interruptAfterMs = -1);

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
