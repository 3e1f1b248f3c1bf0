#pragma once
// A sweep as a Slurm job array: the batch script with one array task per
// case, each task running its single case with tallowmere-cli.
#include <string>
#include <vector>

struct SlurmJob {
    std::string program;               // absolute path of tallowmere-cli
    std::vector<std::string> sweepArgs; // the sweep's own arguments (FILE, --set, --vary, --from, --out)
    std::string folder;                // absolute path of the sweep's folder
    int caseCount = 0;
    int cpusPerTask = 1;
};

// The text of DIR/sweep.sbatch. The folder must be one SlurmFolderRefusal
// accepts.
std::string SbatchScript(const SlurmJob& job);

// Why the tasks of a job script cannot write their logs into `folder`, or ""
// when they can. Slurm's file name patterns (%a: the array task) are not
// expanded in a name holding a backslash, and a directive ends at a newline.
std::string SlurmFolderRefusal(const std::string& folder);

// A word for a POSIX shell: single-quoted unless it is plainly safe.
std::string ShellQuoted(const std::string& word);
// A word for an #SBATCH line, as sbatch reads them: double-quoted, with '"'
// and '\' escaped, unless it is plainly safe.
std::string SbatchQuoted(const std::string& word);
// A name for one of Slurm's file name patterns: its '%' doubled, so that it
// stands for itself.
std::string SlurmPatternText(const std::string& name);

// The lock a sweep holds on its folder while it writes summary.csv.
constexpr const char kLockFile[] = "sweep.lock";

// File names inside a sweep's folder.
constexpr const char kSummaryFile[] = "summary.csv";
constexpr const char kSbatchFile[] = "sweep.sbatch";
constexpr const char kCaseListFile[] = "sweep.cases"; // the columns, then one case name a line
constexpr const char kRowFolder[] = "rows";           // rows/<index>.csv, one per array task
constexpr const char kLogFolder[] = "logs";

// rows/<index>.csv with the index zero-padded, so that names sort in plan order.
std::string RowFileName(int index);
