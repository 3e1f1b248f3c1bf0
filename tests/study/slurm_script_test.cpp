// The job array script and the words of its command line.
#include <gtest/gtest.h>

#include "study/slurm_script.h"
#include "study/sweep_progress.h"

namespace {

TEST(ShellQuoted, SafeWordsStayOthersAreSingleQuoted)
{
    // Nothing can be escaped inside single quotes, so an apostrophe closes the quotes, follows as
    // \' and opens them again: it's becomes 'it'\''s'. The empty word needs its quotes too, or it
    // would vanish from the command line.
    struct Case {
        const char* word;
        const char* quoted;
    } cases[] = {{"--vary", "--vary"},
                 {"inclination=0:90:15", "inclination=0:90:15"},
                 {"/data/my sweep", "'/data/my sweep'"},
                 {"it's", "'it'\\''s'"},
                 {"$HOME", "'$HOME'"},
                 {"", "''"},
                 {"a;rm -rf x", "'a;rm -rf x'"}};
    for (const Case& c : cases)
        EXPECT_EQ(ShellQuoted(c.word), c.quoted) << c.word;
}

TEST(SbatchScript, OneArrayTaskPerCaseRunningItsCase)
{
    SlurmJob job;
    job.program = "/opt/tm/tallowmere-cli";
    job.sweepArgs = {"/data/base.tmcase", "--vary", "inclination=0,45", "--out", "/data/my sweep"};
    job.folder = "/data/my sweep";
    job.caseCount = 4;
    job.cpusPerTask = 2;
    const std::string s = SbatchScript(job);
    // With the start position 0, rfind can match only at the very beginning, so this tests that
    // the script starts with its interpreter line.
    EXPECT_EQ(s.rfind("#!/bin/bash\n", 0), 0u);
    // The newlines around the first four texts make them match whole lines; the last is only a
    // fragment. Four cases give the array 0-3, as tasks count from zero. The task number stands in
    // double quotes because the shell must fill it in when the task runs, and the thread count
    // falls back to the job's 2 when Slurm sets none.
    for (const char* line : {"\n#SBATCH --array=0-3\n", "\n#SBATCH --cpus-per-task=2\n",
                             "\n#SBATCH --output=\"/data/my sweep/logs/task-%a.out\"\n",
                             "\nexec /opt/tm/tallowmere-cli sweep /data/base.tmcase --vary inclination=0,45 --out "
                             "'/data/my sweep' --task \"$SLURM_ARRAY_TASK_ID\" --threads \"${SLURM_CPUS_PER_TASK:-2}\"\n",
                             "tallowmere-cli sweep --collect '/data/my sweep'"})
        EXPECT_NE(s.find(line), std::string::npos) << line << "\n" << s;
}

// An #SBATCH line's word as sbatch reads it back: quotes, and a backslash
// escaping the next character.
std::string AsSbatchReadsIt(const std::string& word)
{
    std::string out;
    char quote = 0;
    for (size_t n = 0; n < word.size(); ++n) {
        const char c = word[n];
        // The backslash is looked at before the quotes, so an escaped quote is text and neither
        // opens nor closes anything. A backslash at the very end has nothing to escape and is kept
        // by the branches below.
        if (c == '\\' && n + 1 < word.size()) {
            out += word[++n];
        } else if (quote) {
            // Only the kind of quote that opened the stretch closes it; the other kind is text, so
            // "/data/it's" keeps its apostrophe.
            if (c == quote)
                quote = 0;
            else
                out += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

TEST(SbatchQuoted, SafeWordsStayOthersAreDoubleQuotedAndReadBackWhole)
{
    struct Case {
        const char* word;
        const char* quoted;
    } cases[] = {{"/data/sweep/logs/task-%a.out", "/data/sweep/logs/task-%a.out"},
                 {"/data/my sweep/logs", "\"/data/my sweep/logs\""},
                 {"/data/#1/logs", "\"/data/#1/logs\""}, // unquoted, '#' begins a comment
                 {"/data/say \"hi\"", "\"/data/say \\\"hi\\\"\""},
                 {"/data/it's", "\"/data/it's\""},
                 {"/data/a\\b", "\"/data/a\\\\b\""},
                 {"/data/$HOME`x`", "\"/data/$HOME`x`\""}};
    for (const Case& c : cases) {
        EXPECT_EQ(SbatchQuoted(c.word), c.quoted) << c.word;
        // Reading the quoted word back must give the word itself, which checks the escapes by
        // their effect and not only by their spelling.
        EXPECT_EQ(AsSbatchReadsIt(SbatchQuoted(c.word)), c.word) << c.word;
    }
}

TEST(SlurmPatternText, APercentStandsForItself)
{
    EXPECT_EQ(SlurmPatternText("/data/sweep"), "/data/sweep");
    // Slurm replaces patterns such as %j in an output file name, so each percent of a folder is
    // doubled to be taken literally.
    EXPECT_EQ(SlurmPatternText("/data/100%/a%j"), "/data/100%%/a%%j");
}

TEST(SlurmFolderRefusal, OnlyWhatNoDirectiveCanHold)
{
    struct Case {
        const char* folder;
        bool refused;
    } cases[] = {{"/data/sweep", false},      {"/data/my sweep", false}, {"/data/it's \"x\"", false},
                 {"/data/100%", false},       {"/data/#1", false},       {"/data/ümlaut", false},
                 {"/data/a\\b", true},       {"/data/a\nb", true},      {"/data/a\tb", true},
                 {"/data/a\x7f", true}};
    // An empty answer means the folder is accepted; a refused one gets a text. Spaces, quotes,
    // percents and non-ASCII letters pass, while a backslash and control characters do not, even
    // though SbatchQuoted can escape a backslash.
    for (const Case& c : cases)
        EXPECT_EQ(!SlurmFolderRefusal(c.folder).empty(), c.refused) << c.folder;
}

TEST(SbatchScript, AFolderWithSpacesQuotesAndPercentsStaysOneWordEverywhere)
{
    SlurmJob job;
    job.program = "/opt/tm/tallowmere-cli";
    // The folder is quoted in two ways in one script, by sbatch's rules in the directive and by
    // the shell's in the exec line, and it holds a character that is special to each.
    job.folder = "/data/it's a \"100%\" #sweep";
    job.sweepArgs = {"--vary", "inclination=0,45", "--out", job.folder};
    job.caseCount = 2;
    const std::string s = SbatchScript(job);
    const std::string directive = "\n#SBATCH --output=";
    const size_t at = s.find(directive);
    ASSERT_NE(at, std::string::npos) << s;
    // The directive text begins with a newline of its own, so the search for the line's end starts
    // one character later.
    const size_t end = s.find('\n', at + 1);
    // The percent is doubled here but stays single in the exec line below, because only the output
    // path is a pattern.
    EXPECT_EQ(AsSbatchReadsIt(s.substr(at + directive.size(), end - at - directive.size())),
              "/data/it's a \"100%%\" #sweep/logs/task-%a.out");
    EXPECT_NE(s.find("--out '/data/it'\\''s a \"100%\" #sweep' --task"), std::string::npos) << s;
    // Every line but the exec line is a comment or a directive.
    size_t lines = 0;
    // Each step goes to the character after the next newline. This relies on the script ending in
    // a newline, since npos + 1 is 0 and would lead back to the first line. A blank line would
    // fail the check below as well.
    for (size_t n = 0; n < s.size(); n = s.find('\n', n) + 1, ++lines)
        if (s.compare(n, 1, "#") != 0 && s.compare(n, 7, "set -eu") != 0) {
            EXPECT_EQ(s.compare(n, 5, "exec "), 0) << s.substr(n, s.find('\n', n) - n);
        }
    // The count shows that the loop went through a whole script and did not pass for want of
    // lines.
    EXPECT_GT(lines, 10u);
}

TEST(RowFileName, SortsInPlanOrder)
{
    EXPECT_EQ(RowFileName(0), "000000.csv");
    // Padding with zeros makes the order of the names that of the numbers; without it, 10.csv
    // would sort before 9.csv.
    EXPECT_LT(RowFileName(9), RowFileName(10));
}

TEST(SweepProgress, CountsAndTimeLeft)
{
    // The four numbers are all cases, done, failed and left. A negative time means that no
    // estimate exists and drops the last part, as does having no case left. From an hour on the
    // seconds are dropped: 7300 s is 2 h 1 min 40 s and reads 2 h 1 min.
    EXPECT_EQ(SweepProgressLine({8, 3, 1, 4}, 80), "sweep: 3 done, 1 failed, 4 left of 8, about 1 min 20 s left");
    EXPECT_EQ(SweepProgressLine({8, 3, 1, 4}, -1), "sweep: 3 done, 1 failed, 4 left of 8");
    EXPECT_EQ(SweepProgressLine({8, 7, 1, 0}, 5), "sweep: 7 done, 1 failed, 0 left of 8");
    EXPECT_EQ(SweepProgressLine({8, 0, 0, 8}, 7300), "sweep: 0 done, 0 failed, 8 left of 8, about 2 h 1 min left");
    EXPECT_DOUBLE_EQ(SecondsLeft(10, 4, 6, 2), 7.5); // 2.5 s a case, three rounds of two
    EXPECT_DOUBLE_EQ(SecondsLeft(10, 4, 5, 2), 7.5); // the last round has one case
    // Before the first case is finished there is no pace to reckon with, and the negative result
    // is what the progress line takes as no estimate.
    EXPECT_LT(SecondsLeft(0, 0, 5, 1), 0);
}

} // namespace
