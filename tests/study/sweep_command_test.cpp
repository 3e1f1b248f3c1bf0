// Sweeps through the built program: names, rows, invalid cases, --jobs,
// resuming, Ctrl-C, and the refusals.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include <nlohmann/json.hpp>

#include "sweep_test_support.h"

// POSIX leaves this declaration to the program. The spawned sweep is given the environment of the
// test through it.
extern char** environ;

namespace sweep_test {
namespace {

// 2 × 2 cases; with Snow 2 gone the snow is 50 cm deep, too shallow for a
// dipole 55 cm down (moved to 60 on the raster): exactly one case is invalid.
const std::vector<std::string> kTwoByTwo = {"--vary", "Snow2.depth=20,0", "--vary", "burialDepth=30,55",
                                            "--from", "350,300", "--from", "5,5"};

class SweepCommandTest : public ::testing::Test {
protected:
    TempDir m_dir;
    // This only names the folder. The program has to make it, and the refusal tests rely on it not
    // being there beforehand.
    std::string Folder() const { return m_dir.File("sweep"); }
};

TEST_F(SweepCommandTest, TwoByTwoWithOneInvalidCase)
{
    const CliResult r = RunCliProcess(SweepArgs(Folder(), kTwoByTwo));
    // An invalid case is a result of the sweep and not an error, so the exit code stays 0.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Four cases leave three case files, as the invalid one gets none and is known only by its
    // row. The names are in sorted order here, not in the order of the plan.
    EXPECT_EQ(FilesIn(Folder()),
              (std::vector<std::string>{"Snow2.depth=0_burialDepth=30.tmcase", "Snow2.depth=20_burialDepth=30.tmcase",
                                        "Snow2.depth=20_burialDepth=55.tmcase", "summary.csv"}));
    EXPECT_NE(r.out.find("summary written to " + Folder() + "/summary.csv\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("case Snow2.depth=0_burialDepth=55: invalid: "), std::string::npos) << r.err;

    const auto rows = Summary(Folder());
    ASSERT_EQ(rows.size(), 5u);
    // The column names depend on the names of the axes and not on their values, so the value lists
    // can stay empty.
    EXPECT_EQ(rows[0], SummaryColumns({{"Snow2.depth", {}}, {"burialDepth", {}}}, {{350, 300}, {5, 5}}));
    // The first axis changes slowest and the values keep the order of the command line, so depth
    // 20 comes before 0. Row 0 is the header, hence order[n - 1] below.
    const char* order[] = {"Snow2.depth=20_burialDepth=30", "Snow2.depth=20_burialDepth=55",
                           "Snow2.depth=0_burialDepth=30", "Snow2.depth=0_burialDepth=55"};
    for (size_t n = 1; n <= 4; ++n) {
        EXPECT_EQ(Field(rows, n, "case"), order[n - 1]);
        // Row 4 joins the missing Snow 2 with the dipole at 55 cm, the one combination that does
        // not fit.
        const bool invalid = n == 4;
        EXPECT_EQ(Field(rows, n, "status"), invalid ? "invalid" : "done") << n;
        if (invalid) {
            EXPECT_NE(Field(rows, n, "message").find("burial depth"), std::string::npos) << Field(rows, n, "message");
            EXPECT_EQ(Field(rows, n, "steps"), "");
            // An invalid row has no numbers, and std::stoi below would throw on its empty cells.
            continue;
        }
        EXPECT_GT(std::stoi(Field(rows, n, "steps")), 0);
        EXPECT_GE(std::stod(Field(rows, n, "computing_time_s")), 0);
        EXPECT_GT(std::stoi(Field(rows, n, "paths_xy")), 0);
        EXPECT_EQ(Field(rows, n, "no_paths_yz"), "1") << "a horizontal dipole has no y-z paths";
        // A start pixel outside the map does not spoil the case: it stays done, with a note in its
        // message and, further down, two empty cells.
        EXPECT_NE(Field(rows, n, "message").find("--from 5,5 is outside the x-y map"), std::string::npos);
        // Row 2 is the valid case at 55 cm, whose depth was moved to the raster. The row has to
        // say so, because the case name still reads 55.
        if (n == 2) {
            EXPECT_NE(Field(rows, n, "message").find("burialDepth 55 → 60 cm"), std::string::npos)
                << Field(rows, n, "message");
        }
        EXPECT_EQ(Field(rows, n, "from_5_5_length_m"), "");
        EXPECT_EQ(Field(rows, n, "from_5_5_reached"), "");
    }

    // The row is what the search command says of the same case file.
    const std::string file = Folder() + "/Snow2.depth=20_burialDepth=55.tmcase";
    // The search starts from the saved case file, so agreement with the row shows that the file
    // holds the field the row was made from.
    const CliResult s = RunCliProcess({"search", file, "--json", "--from", "350,300"});
    ASSERT_EQ(s.exitCode, 0) << s.err;
    const auto json = nlohmann::json::parse(s.out);
    // The planes are listed as x-y, x-z and y-z, the same order as the three columns.
    for (int plane = 0; plane < 3; ++plane) {
        EXPECT_EQ(std::to_string(json["planes"][plane]["paths"].size()),
                  Field(rows, 2, std::string("paths_") + (plane == 0 ? "xy" : plane == 1 ? "xz" : "yz")));
    }
    const bool shown = json["chosen"]["shown"];
    // Whether a path is shown from this pixel is left open; the cell must be empty exactly when
    // none is.
    EXPECT_EQ(Field(rows, 2, "from_350_300_length_m").empty(), !shown);
    if (shown) {
        // The two are compared without a tolerance, so both texts have to read back as the same
        // number.
        EXPECT_EQ(std::stod(Field(rows, 2, "from_350_300_length_m")), json["chosen"]["pathLength"].get<double>());
    }
}

TEST_F(SweepCommandTest, JobsSideBySideGiveTheSameSummary)
{
    ASSERT_EQ(RunCliProcess(SweepArgs(Folder(), kTwoByTwo)).exitCode, 0);
    const std::string other = m_dir.File("jobs");
    const CliResult r = RunCliProcess(SweepArgs(other, With(kTwoByTwo, {"--jobs", "3"})));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("3 at a time"), std::string::npos) << r.err;
    // Computing times differ between any two runs and are left out. Everything else, including the
    // order of the rows, must not depend on which case finished first.
    EXPECT_EQ(SummaryWithoutTimes(other), SummaryWithoutTimes(Folder()));
    EXPECT_EQ(FilesIn(other), FilesIn(Folder()));
}

TEST_F(SweepCommandTest, ResumedSweepRedoesOnlyWhatIsNotComplete)
{
    ASSERT_EQ(RunCliProcess(SweepArgs(Folder(), kTwoByTwo)).exitCode, 0);
    // The inode and the time of change together identify a file as written: replacing it by a new
    // file or writing into it again changes at least one of them. The time is counted in
    // nanoseconds so that quick successive writes still differ.
    auto stamp = [this](const std::string& name) {
        struct stat st {};
        stat((Folder() + "/" + name + ".tmcase").c_str(), &st);
        return std::make_pair(st.st_ino, st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1000000000LL);
    };
    const auto kept = stamp("Snow2.depth=20_burialDepth=30");
    const auto before = SummaryWithoutTimes(Folder());

    CliResult again = RunCliProcess(SweepArgs(Folder(), kTwoByTwo));
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // All four are complete, although only three have a case file, since an invalid case needs
    // none.
    EXPECT_NE(again.err.find("4 cases (4 complete already)"), std::string::npos) << again.err;
    EXPECT_EQ(again.err.find("invalid"), std::string::npos) << "an invalid case with its row is complete";
    EXPECT_EQ(stamp("Snow2.depth=20_burialDepth=30"), kept);

    // A case file gone, and a row cut short: those two run again.
    std::filesystem::remove(Folder() + "/Snow2.depth=20_burialDepth=55.tmcase");
    std::string text = ReadFile(Folder() + "/summary.csv");
    // The newline at the front ties the match to the beginning of a line, and the text ends right
    // after the status.
    const std::string start = "\n0,30,Snow2.depth=0_burialDepth=30,done";
    const size_t row = text.find(start);
    ASSERT_NE(row, std::string::npos) << text;
    // Everything between the status and the line's end is erased and the newline stays. The row
    // then still reads done but lacks its later fields. The search for the line's end starts at
    // row + 1 to pass over the newline the match begins with.
    text.erase(row + start.size(), text.find('\n', row + 1) - row - start.size());
    WriteFile(Folder() + "/summary.csv", text);
    again = RunCliProcess(SweepArgs(Folder(), kTwoByTwo));
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // Of the four cases, one has lost its file and one most of its row, which leaves two complete.
    EXPECT_NE(again.err.find("4 cases (2 complete already)"), std::string::npos) << again.err;
    // The case that was complete all along must not be written again while the other two are.
    EXPECT_EQ(stamp("Snow2.depth=20_burialDepth=30"), kept);
    // The rows computed again take their old places in the plan's order, so apart from the times
    // the summary is the same as before.
    EXPECT_EQ(SummaryWithoutTimes(Folder()), before);
}

// The sweep is interrupted once two rows are there; what it leaves are
// complete cases only, and the same command finishes the rest.
TEST_F(SweepCommandTest, CtrlCLeavesOnlyCompleteCasesAndTheSweepCarriesOn)
{
    // Two depths times the 19 inclinations from 0 to 90 make 38 cases, enough for the sweep to be
    // still at work when the signal comes.
    const std::vector<std::string> many = {"--vary", "burialDepth=30,60", "--vary", "inclination=0:90:5"};
    // The program is started by hand here, because the signal needs the process id while the sweep
    // is running and RunCliProcess gives back only a finished run.
    std::vector<std::string> args = SweepArgs(Folder(), many);
    const char* exe = std::getenv("TALLOWMERE_CLI") ? std::getenv("TALLOWMERE_CLI") : TALLOWMERE_CLI_PATH;
    // The array holds pointers into the strings of args, so args must stay alive and unchanged
    // until the spawn. It begins with the program itself and has to end in a null pointer.
    std::vector<char*> argv{const_cast<char*>(exe)};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn returns the error number itself and does not report through errno, so 0 means
    // that the process was started.
    ASSERT_EQ(posix_spawn(&pid, exe, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Three records are the header and two rows. The deadline keeps a sweep that writes nothing
    // from hanging the test; the signal is then sent all the same and the checks below fail.
    while (Summary(Folder()).size() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid, SIGINT);
    int status = 0;
    // Waiting for the end makes sure that nothing is still being written when the folder is read
    // below.
    waitpid(pid, &status, 0);
    // The program has to catch the signal and exit by itself; being killed by it would fail here.
    // The code 130 is the shell's convention of 128 plus the signal's number, 2 for SIGINT.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 130) << "the sweep of 38 cases ended before the interrupt";

    const auto rows = Summary(Folder());
    ASSERT_GE(rows.size(), 3u);
    // A full sweep has 39 records, the header and 38 rows, so fewer show that it was really cut
    // off.
    ASSERT_LT(rows.size(), 39u);
    std::vector<std::string> expected;
    // The expected files are built from the rows, so a case file without a row is found just as a
    // row without its file is.
    for (size_t n = 1; n < rows.size(); ++n)
        expected.push_back(Field(rows, n, "case") + ".tmcase");
    expected.push_back("summary.csv");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn(Folder(), true), expected) << "a file per row and nothing else, no temporary";

    const CliResult rest = RunCliProcess(SweepArgs(Folder(), many));
    ASSERT_EQ(rest.exitCode, 0) << rest.err;
    // The header is not a case, hence one less than the number of records.
    EXPECT_NE(rest.err.find("(" + std::to_string(rows.size() - 1) + " complete already)"), std::string::npos)
        << rest.err;
    EXPECT_EQ(Summary(Folder()).size(), 39u);
    // The same number as the records above, but made up differently: 38 case files and the
    // summary.
    EXPECT_EQ(FilesIn(Folder(), true).size(), 39u);
}

// The emitted job script run task by task as Slurm would, without Slurm:
// the collected summary is the local one.
TEST_F(SweepCommandTest, EmittedTasksCollectIntoTheLocalSummary)
{
    const std::string cluster = m_dir.File("cluster");
    CliResult r = RunCliProcess(SweepArgs(cluster, With(kTwoByTwo, {"--emit", "slurm"})));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Emitting only prepares the folder: no case has run, so there are neither case files nor a
    // summary yet.
    EXPECT_EQ(FilesIn(cluster), (std::vector<std::string>{"logs", "rows", "sweep.cases", "sweep.sbatch"}));
    EXPECT_NE(r.out.find("job script written to " + cluster + "/sweep.sbatch"), std::string::npos) << r.out;

    r = RunCliProcess({"sweep", "--collect", cluster});
    // Collecting before any task has run has its own exit code, different from the 2 of a refused
    // command line, and says how many rows are lacking.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("4 of 4 cases have no row yet"), std::string::npos) << r.err;

    for (int task = 0; task < 4; ++task) {
        // Bash takes the #SBATCH lines as comments, and the task number comes from the variable
        // that Slurm would set. Starting from / shows that the script does not depend on the
        // folder it was sent from.
        const std::string command = "cd / && SLURM_ARRAY_TASK_ID=" + std::to_string(task) + " bash '" + cluster +
                                    "/sweep.sbatch' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << "task " << task;
    }
    // Each task writes one row file under its own number, so tasks running side by side never
    // share a file.
    EXPECT_EQ(FilesIn(cluster + "/rows"),
              (std::vector<std::string>{"000000.csv", "000001.csv", "000002.csv", "000003.csv"}));
    r = RunCliProcess({"sweep", "--collect", cluster});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("summary written to " + cluster + "/summary.csv"), std::string::npos) << r.out;

    ASSERT_EQ(RunCliProcess(SweepArgs(Folder(), kTwoByTwo)).exitCode, 0);
    // The sweep is run once more locally in another folder. Both summaries must agree in all but
    // the times, whichever way the cases were run.
    EXPECT_EQ(SummaryWithoutTimes(cluster), SummaryWithoutTimes(Folder()));

    // A task sent again finds its case complete.
    r = RunCliProcess(SweepArgs(cluster, With(kTwoByTwo, {"--task", "1"})));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The task is repeated with the same inputs by hand, without the script, and still recognises
    // the work already in the folder.
    EXPECT_NE(r.out.find("complete already"), std::string::npos) << r.out;
}

// The plot script reads the summary as written (skipped without matplotlib).
TEST_F(SweepCommandTest, PlotScriptDrawsTheSummary)
{
    // The probe uses the same interpreter as the plot below, since another Python could have other
    // packages.
    if (std::system("/usr/bin/python3 -c 'import matplotlib' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-matplotlib is not installed";
    ASSERT_EQ(RunCliProcess(SweepArgs(Folder(), kTwoByTwo)).exitCode, 0);
    const std::string png = m_dir.File("plot.png");
    const std::string command = std::string("/usr/bin/python3 ") + TALLOWMERE_SOURCE_DIR +
                                "/scripts/plot_sweep.py " + Folder() + "/summary.csv --x burialDepth --out " + png +
                                " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The first eight bytes of a PNG file are a fixed signature, so this checks that an image was
    // written, not what it shows.
    EXPECT_EQ(ReadFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(SweepCommandTest, RefusalsBeforeAnythingRuns)
{
    struct Case {
        const char* what;
        std::vector<std::string> args; // after the tiny case; "@" is the sweep's folder
        int exitCode;
        // A part of the expected message, enough to tell that the refusal has the intended cause
        // and not just the right exit code.
        const char* err;
    } cases[] = {
        {"no folder", {"--vary", "inclination=0,90"}, 2, "--out DIR"},
        {"no --vary", {"--out", "@"}, 2, "--vary"},
        {"unknown input", {"--out", "@", "--vary", "inclinaton=0,90"}, 2, "did you mean inclination"},
        {"a value that does not read", {"--out", "@", "--vary", "inclination=0,ninety"}, 2, "ninety"},
        {"a range without end", {"--out", "@", "--vary", "inclination=0:90:-15"}, 2, "never reaches"},
        {"the stored name", {"--out", "@", "--vary", "fileName=a,b"}, 2, "names its case files"},
        {"a pixel that does not read", {"--out", "@", "--vary", "inclination=0", "--from", "3"}, 2, "--from"},
        {"no jobs", {"--out", "@", "--vary", "inclination=0", "--jobs", "0"}, 2, "--jobs"},
        {"a task beyond the plan", {"--out", "@", "--vary", "inclination=0,90", "--task", "2"}, 2, "0 to 1"},
        {"collect with more", {"--collect", "@", "--vary", "inclination=0"}, 2, "--collect"},
        {"collect without a list", {"--collect", "/nonexistent"}, 2, "sweep.cases"}, // (no case inputs)
        {"a folder that is a file", {"--out", "/dev/null", "--vary", "inclination=0"}, 3, "/dev/null"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"sweep"};
        // Collecting takes no case inputs, so the plain --collect entry goes without them. The
        // entry that adds --vary gets them like the others and must be refused for having more
        // than the folder.
        if (c.args.front() != "--collect" || c.args.size() > 2)
            args = With(args, kSmallCase);
        // The folder belongs to the fixture and is not known in the table, so the "@" is replaced
        // here.
        for (const std::string& a : c.args)
            args.push_back(a == "@" ? Folder() : a);
        const CliResult r = RunCliProcess(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << "\n" << r.err;
        // Exactly one newline means one line on stderr: the refusal alone, without usage text or
        // progress.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << "\n" << r.err;
        // The folder must not appear even for a command that names it properly, so the checks have
        // to come before it is made.
        EXPECT_FALSE(std::filesystem::exists(Folder())) << c.what;
    }
    // A summary of another sweep in the folder is not touched.
    std::filesystem::create_directory(Folder());
    // The header names burialDepth while the command below varies inclination, so the columns do
    // not match.
    WriteFile(Folder() + "/summary.csv", "burialDepth,case,status\n");
    const CliResult r = RunCliProcess(SweepArgs(Folder(), {"--vary", "inclination=0"}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("another sweep"), std::string::npos) << r.err;
    // The file must be the same to the byte, so the refusal has to come before anything is written
    // to the summary.
    EXPECT_EQ(ReadFile(Folder() + "/summary.csv"), "burialDepth,case,status\n");
}

TEST_F(SweepCommandTest, AnUnreadableCaseFileIsRefusedAsEveryCommandRefusesIt)
{
    // The sweep reads its FILE as the single-case commands do: the same
    // line on stderr and exit 2, before its folder is made.
    const std::string junk = m_dir.File("junk.tmcase");
    WriteFile(junk, "this is not a case file");
    // One file exists but does not hold a case and the other does not exist, so both ways of
    // failing to read are compared.
    for (const std::string& file : {junk, m_dir.File("missing.tmcase")}) {
        const CliResult info = RunCliProcess({"info", file});
        const CliResult sweep = RunCliProcess({"sweep", file, "--out", Folder(), "--vary", "inclination=0"});
        EXPECT_EQ(info.exitCode, 2) << info.err;
        EXPECT_EQ(sweep.exitCode, 2) << sweep.err;
        EXPECT_NE(info.err.find(file), std::string::npos) << info.err;
        // The whole text is compared, so a change to the wording in only one of the commands fails
        // here.
        EXPECT_EQ(sweep.err, info.err);
        EXPECT_FALSE(std::filesystem::exists(Folder()));
    }
}

} // namespace
} // namespace sweep_test
