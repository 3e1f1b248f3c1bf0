// The job array script and the words of its command line.
#include <gtest/gtest.h>

#include "study/slurm_script.h"
#include "study/sweep_progress.h"

namespace {

TEST(ShellQuoted, SafeWordsStayOthersAreSingleQuoted)
{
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
    EXPECT_EQ(s.rfind("#!/bin/bash\n", 0), 0u);
    for (const char* line : {"\n#SBATCH --array=0-3\n", "\n#SBATCH --cpus-per-task=2\n",
                             "\n#SBATCH --output=/data/my sweep/logs/task-%a.out\n",
                             "\nexec /opt/tm/tallowmere-cli sweep /data/base.tmcase --vary inclination=0,45 --out "
                             "'/data/my sweep' --task \"$SLURM_ARRAY_TASK_ID\" --threads \"${SLURM_CPUS_PER_TASK:-2}\"\n",
                             "tallowmere-cli sweep --collect '/data/my sweep'"})
        EXPECT_NE(s.find(line), std::string::npos) << line << "\n" << s;
}

TEST(RowFileName, SortsInPlanOrder)
{
    EXPECT_EQ(RowFileName(0), "000000.csv");
    EXPECT_LT(RowFileName(9), RowFileName(10));
}

TEST(SweepProgress, CountsAndTimeLeft)
{
    EXPECT_EQ(SweepProgressLine({8, 3, 1, 4}, 80), "sweep: 3 done, 1 failed, 4 left of 8, about 1 min 20 s left");
    EXPECT_EQ(SweepProgressLine({8, 3, 1, 4}, -1), "sweep: 3 done, 1 failed, 4 left of 8");
    EXPECT_EQ(SweepProgressLine({8, 7, 1, 0}, 5), "sweep: 7 done, 1 failed, 0 left of 8");
    EXPECT_EQ(SweepProgressLine({8, 0, 0, 8}, 7300), "sweep: 0 done, 0 failed, 8 left of 8, about 2 h 1 min left");
    EXPECT_DOUBLE_EQ(SecondsLeft(10, 4, 6, 2), 7.5); // 2.5 s a case, three rounds of two
    EXPECT_DOUBLE_EQ(SecondsLeft(10, 4, 5, 2), 7.5); // the last round has one case
    EXPECT_LT(SecondsLeft(0, 0, 5, 1), 0);
}

} // namespace
