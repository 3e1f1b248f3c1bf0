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

// A small case that validates and runs in well under a second.
inline const std::vector<std::string> kSmallCase = {
    "--set", "xCells=41", "--set", "zCells=21", "--set", "cellSizeCm=10", "--set", "Soil.depth=40",
    "--set", "Snow0.depth=40", "--set", "Snow1.depth=10", "--set", "Snow2.depth=20",
    "--set", "burialDepth=30", "--set", "searchElevation=20"};

inline std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
