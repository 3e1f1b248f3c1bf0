/*
 * Builds the text of a Slurm batch script and the names and quoting it depends on. A word is
 * written by one of two rules: ShellQuoted for what bash runs, SbatchQuoted for what sbatch reads
 * in a directive. The log path goes through SlurmPatternText first and SbatchQuoted second.
 * SbatchScript does not check the folder itself, so SlurmFolderRefusal has to be asked before it.
 */
#include "study/slurm_script.h"

#include <cstdio>

namespace {
// An empty word fails the test, so that it is written as a pair of quotes and does not vanish from
// the line.
bool PlainlySafe(const std::string& w)
{
    return !w.empty() && w.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                             "_-+=.,:/@%") == std::string::npos;
}
} // namespace

std::string ShellQuoted(const std::string& w)
{
    if (PlainlySafe(w))
        return w;
    // Nothing can be escaped inside single quotes, so a quote in the word closes them, adds \' and
    // opens them again: it's becomes 'it'\''s'.
    std::string q = "'";
    for (char c : w)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string SbatchQuoted(const std::string& w)
{
    if (PlainlySafe(w))
        return w;
    std::string q = "\"";
    for (char c : w) {
        if (c == '"' || c == '\\')
            q += '\\';
        q += c;
    }
    return q + "\"";
}

std::string SlurmPatternText(const std::string& name)
{
    std::string text;
    for (char c : name)
        text += c == '%' ? std::string("%%") : std::string(1, c);
    return text;
}

std::string SlurmFolderRefusal(const std::string& folder)
{
    if (folder.find('\\') != std::string::npos)
        return "Slurm cannot name each task's log in a folder whose name holds a backslash";
    // Read as unsigned char, so that bytes from 0x80 up, as in UTF-8 names, do not turn negative
    // and count as control characters.
    for (unsigned char c : folder)
        if (c < 0x20 || c == 0x7f)
            return "an #SBATCH line cannot hold a folder name with control characters";
    return "";
}

std::string RowFileName(int index)
{
    // Index 42 gives 000042.csv; names sort by index up to 999999.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%06d.csv", index);
    return buf;
}

std::string SbatchScript(const SlurmJob& job)
{
    std::string command = ShellQuoted(job.program) + " sweep";
    for (const std::string& a : job.sweepArgs)
        command += " " + ShellQuoted(a);
    const std::string folder = ShellQuoted(job.folder);
    // caseCount must be at least 1: 12 cases give the array 0-11. The #SBATCH lines stand before
    // the first command, where sbatch stops reading them. Only the folder has its % doubled, so
    // the %a after it still expands. With set -u a missing array task number ends the script, and
    // exec hands the program's exit status to Slurm.
    std::string s = "#!/bin/bash\n"
                    "# A tallowmere-cli sweep of " + std::to_string(job.caseCount) +
                    " cases as a Slurm job array, one array task per case.\n"
                    "# Each task computes its case into the sweep's folder and writes its row\n"
                    "# of the summary to rows/. Submit it with\n"
                    "#   sbatch " + ShellQuoted(job.folder + "/" + kSbatchFile) + "\n"
                    "# and, once every task has ended, merge the rows into summary.csv with\n"
                    "#   tallowmere-cli sweep --collect " + folder + "\n"
                    "# The folder must be on a file system that every node sees. Add the\n"
                    "# partition, account or time limit your cluster wants as #SBATCH lines.\n"
                    "#SBATCH --job-name=tallowmere-sweep\n"
                    "#SBATCH --array=0-" + std::to_string(job.caseCount - 1) + "\n"
                    "#SBATCH --ntasks=1\n"
                    "#SBATCH --cpus-per-task=" + std::to_string(job.cpusPerTask) + "\n"
                    "#SBATCH --output=" + SbatchQuoted(SlurmPatternText(job.folder) + "/" + kLogFolder + "/task-%a.out") + "\n"
                    "set -eu\n"
                    "exec " + command + " --task \"$SLURM_ARRAY_TASK_ID\" --threads \"${SLURM_CPUS_PER_TASK:-" +
                    std::to_string(job.cpusPerTask) + "}\"\n";
    return s;
}
