// The command line as a user meets it: exit codes, messages, read-outs,
// --set, and a real run written to a case file.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include "case/aparam.h"
#include "cli/cli_case.h"
#include "cli/int_option.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/run_summary.h"
#include "cli_runner.h"


// The command gets neither a file nor --set, so these are the built-in inputs and what is derived
// from them. 0.099999994 is the float next below the one nearest to 0.1: a print rounded to fewer
// digits would hide the difference.
TEST(CliInfo, DefaultCaseShowsWorkedValues)
{
    CliResult r = RunCliProcess({"info"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* line : {"cellSize = 0.099999994\n", "dipoleZ = 38\n", "searchPlaneZ = 56\n",
                             "Air.depth = 530\n", "Soil.sigmaText = 1.000e-04\n", "Air.sigmaText = 0.000e+00\n",
                             "snowDepth = 280\n", "surfaceHeight = 485\n", "gridValid = false\n",
                             "fileName = Tallowmere 000.tmcase\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST(CliInfo, JsonHasLayersAndRoundTripNumbers)
{
    CliResult r = RunCliProcess({"info", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The output is matched as text, not parsed, so the key order and the digits of the numbers
    // count too. The brace after gridValid below makes it the last key of the object.
    EXPECT_EQ(r.out.front(), '{');
    EXPECT_NE(r.out.find("\"cellSize\":0.099999994"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"layers\":[{\"name\":\"Soil\",\"depth\":200,\"cells\":20"), std::string::npos);
    EXPECT_NE(r.out.find("\"gridValid\":false}"), std::string::npos);
    EXPECT_NE(r.out.find("\"mu\":1.2566371e-06"), std::string::npos) << r.out;
}

// Code 1 stands for inputs that break a rule of the case, 2 for a command line or file that cannot
// be used. Each `err` is a fragment; where it ends in a newline it also fixes the end of the
// message.
TEST(CliInfo, ExitCodesAndOneLineMessages)
{
    // When one input breaks a rule, the message names that one. Snow2.depth=600 breaks a rule on
    // the layers together, where lowering any of the four depths could help, so all four are
    // named.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* err;
    } cases[] = {
        // A failed rule keeps its text and names the input to change.
        {{"info", "--set", "inclination=91"}, 1, "0° <= Dipole Inclination <= 90° (--set inclination)\n"},
        {{"info", "--set", "xCells=200"}, 1, "The number of x Cells must be odd. (--set xCells)\n"},
        {{"info", "--set", "Snow1.sigma=2e-3"}, 1, "1.0e-10 <= Snow 1 σ <= 1.0e-3 (--set Snow1.sigma)\n"},
        {{"info", "--set", "Snow0.epsR=11"}, 1, "1.0 <= Snow 0 εr <= 10.0 (--set Snow0.epsR)\n"},
        {{"info", "--set", "Soil.depth=-10"}, 1, "(--set Soil.depth)\n"},
        {{"info", "--set", "burialDepth=900"}, 1, "The burial depth must not exceed 280 cm (--set burialDepth)\n"},
        {{"info", "--set", "Snow2.depth=600"}, 1,
         " (--set Soil.depth, Snow0.depth, Snow1.depth or Snow2.depth)\n"},
        {{"info", "--set", "antennaChoice=2"}, 1, "0 <= # of Rx Antennas <= 1 (--set antennaChoice)\n"},
        {{"info", "--set", "bogus=1"}, 2, "unknown name \"bogus\""},
        // Mistyped names suggest the nearest known one.
        {{"info", "--set", "burialDept=1"}, 2, "unknown name \"burialDept\" (did you mean burialDepth?)"},
        {{"info", "--jsn"}, 2, "unknown option --jsn (did you mean --json?)"},
        {{"inof"}, 2, "unknown command \"inof\" (did you mean info?)"},
        {{"help", "rnu"}, 2, "no command \"rnu\" (did you mean run?)"},
        {{"run", "--threads", "0"}, 2, "--threads"},
        {{"info", "a.tmcase", "b.tmcase"}, 2, "unexpected argument \"b.tmcase\""},
        {{"info", "--set", "xCells=abc"}, 2, "not a whole number"},
        {{"info", "--set", "Soil.muR=1,5"}, 2, "is not a number"},
        {{"info", "--set", "noequals"}, 2, "NAME=VALUE"},
        {{"info", "/nonexistent/case.tmcase"}, 2, "Cannot open file /nonexistent/case.tmcase"},
        {{"info", "--frobnicate"}, 2, "unknown option --frobnicate"},
        {{"frobnicate"}, 2, "unknown command"},
        {{}, 2, "no command"},
    };
    for (const Case& c : cases) {
        CliResult r = RunCliProcess(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << "stderr: " << r.err;
        // Exactly one newline: the message is a single line, with no usage text after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// 2 is not in the table because no RunOutcome maps to it here; it is what the command line returns
// for a usage error. 130 is 128 + 2, the shell's code for a program ended by SIGINT.
TEST(CliExit, EachRunOutcomeHasTheCodeTheHelpNames)
{
    const struct {
        RunOutcome outcome;
        int code;
    } cases[] = {
        {RunOutcome::Complete, 0},
        {RunOutcome::Refused, 1},
        {RunOutcome::Failed, 3},
        {RunOutcome::Cancelled, 130},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExitCodeOf(c.outcome), c.code) << static_cast<int>(c.outcome);
}

// `least` is itself allowed: "0" is read with a least of 0 and refused with 1. The whole text must
// be the number, so "3x" and "2.5" are refused and not cut to 3 and 2, and 99999999999 is refused
// because it does not fit an int.
TEST(CliOption, WholeNumbersAreReadOrRefusedAlike)
{
    const struct {
        const char* text;
        int least;
        int value;         // when read
        const char* error; // the refusal, or nullptr
    } cases[] = {
        {"4", 1, 4, nullptr},
        {"0", 0, 0, nullptr},
        {"0", 1, 0, "takes N, not \"0\""},
        {"-1", 0, 0, "takes N, not \"-1\""},
        {"", 1, 0, "takes N, not \"\""},
        {"abc", 1, 0, "takes N, not \"abc\""},
        {"3x", 1, 0, "takes N, not \"3x\""},
        {"2.5", 1, 0, "takes N, not \"2.5\""},
        {"99999999999", 1, 0, "takes N, not \"99999999999\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (!c.error) {
            EXPECT_EQ(WholeNumberOption(c.text, c.least, "N"), c.value);
            continue;
        }
        try {
            WholeNumberOption(c.text, c.least, "N");
            // Reached only when nothing was thrown, which is the failure in a row that expects a
            // refusal.
            ADD_FAILURE() << "read";
        } catch (const CLI::ValidationError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST(CliInfo, GarbageFileIsUnreadableInput)
{
    TempDir dir;
    const std::string path = dir.File("junk.tmcase");
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("this is not a case file", f);
    std::fclose(f);
    CliResult r = RunCliProcess({"info", path});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("junk.tmcase"), std::string::npos) << r.err;
    // A named pipe is refused at once instead of blocking the reader.
    ASSERT_EQ(mkfifo(dir.File("pipe.tmcase").c_str(), 0600), 0);
    CliResult fifo = RunCliProcess({"info", dir.File("pipe.tmcase")});
    EXPECT_EQ(fifo.exitCode, 2);
    EXPECT_NE(fifo.err.find("pipe.tmcase"), std::string::npos) << fifo.err;
}

// A number and its text are kept in step, whichever of the two is set. `p` is carried from one
// ApplySet to the next, so each check looks at the field just set.
TEST(CliSet, NumbersReformatTextsAndTextsReadTheirNumbers)
{
    CAParam p;
    ApplySet(p, "Snow1.muR=2.5");
    EXPECT_EQ(p.m_layers[kSnow1].m_muR, 2.5f);
    EXPECT_EQ(p.m_layers[kSnow1].m_muText, "2.500");
    // The text is read up to the comma, so "2,5" gives 2. Set as a number, a value with a comma is
    // refused, as Soil.muR=1,5 is above.
    ApplySet(p, "Snow1.muText=2,5");
    EXPECT_EQ(p.m_layers[kSnow1].m_muR, 2.0f);
    ApplySet(p, "Air.sigma=1e-9");
    EXPECT_EQ(p.m_layers[kAir].m_sigmaText, "1.000e-09");
    // ApplySet stores a negative depth without complaint; it throws for an unknown name or an
    // unreadable number, not for a value outside a rule's range.
    ApplySet(p, "burialDepth=-20");
    EXPECT_EQ(p.m_burialDepth, -20);
    // Only the first = separates name and value, so a value may contain more of them.
    ApplySet(p, "fileName=x=y.tmcase");
    EXPECT_EQ(p.m_fileName, "x=y.tmcase");
    EXPECT_THROW(ApplySet(p, "Snow3.depth=1"), UsageError);
    EXPECT_THROW(ApplySet(p, "Soil.colour=1"), UsageError);
    EXPECT_THROW(ApplySet(p, "xCells=99999999999"), UsageError);
}

// 153 of 612 steps is 25%. 153 × 4162008 cells in 2.0 s is 318.4 million a second, and the 459
// steps left take three times the 2.0 s spent, 6 s. With the last argument true the line starts
// with a bar: 30 marks, two brackets and a space are the 33 characters compared.
TEST(CliProgress, LineShowsStepPercentSpeedAndTimeLeft)
{
    EXPECT_EQ(ProgressDisplay::Line(153, 612, 2.0, 4162008, false),
              "step 153 of 612  25%  318.4 Mcells/s  0:06 left");
    EXPECT_EQ(ProgressDisplay::Line(612, 612, 8.0, 4162008, true).substr(0, 33),
              "[##############################] ");
}

TEST(CliRun, WritesTheCaseWithItsGridAndReadsBack)
{
    TempDir dir;
    CliResult r = RunCliProcess(With({"run", "--out", "small.tmcase", "--threads", "2"}, kSmallCase), dir.Path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Computing Time 0' "), std::string::npos) << r.out;
    // Fatal, because the `info` command below reads this file.
    ASSERT_TRUE(FileExists(dir.File("small.tmcase")));
    // The summary comes before the first step.
    for (const char* line : {"Run:\n", "  nodes       42 × 42 × 22 = 38808\n", "  cell size   10 cm\n",
                             "  frequency   457 kHz\n", "  output      small.tmcase\n", "  time step   1.668e-10 s\n",
                             "  memory      1.3 MiB (grid 909.6 KiB and its boundary planes; the field is held once)\n"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << r.err;
    // The newline before "step" finds the first progress line and not the indented "steps" row of
    // the summary.
    EXPECT_LT(r.err.find("output "), r.err.find("\nstep "));
    // The simulated time is the steps times the time step: 124 × 1.668e-10 s = 2.068e-08 s. In the
    // same way the nodes are one more than the cells each way, 42 for 41 x cells, and 38808 nodes
    // at 24 bytes make the 909.6 KiB of the grid.
    EXPECT_NE(r.err.find("  steps       124, simulated time 2.068e-08 s\n"), std::string::npos) << r.err;

    CliResult info = RunCliProcess({"info", dir.File("small.tmcase")});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("gridValid = true\n"), std::string::npos);
    EXPECT_NE(info.out.find("fileName = small.tmcase\n"), std::string::npos);
    EXPECT_NE(info.out.find("xCells = 41\n"), std::string::npos);
    EXPECT_NE(info.out.find("computingTime = 0' "), std::string::npos);
    // A count of 0 would mean that the steps of the run were not stored with the grid.
    EXPECT_EQ(info.out.find("stepCount = 0\n"), std::string::npos);
}

TEST(CliRun, DefaultOutputIsTheCaseFileNameWithoutItsFolder)
{
    TempDir dir;
    // Without --out the file name comes from the case. Its folders are dropped, so the result
    // stays in the working directory instead of landing two levels above it.
    CliResult r = RunCliProcess(With({"run", "--set", "fileName=../../escape.tmcase"}, kSmallCase), dir.Path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(FileExists(dir.File("escape.tmcase")));
}

TEST(CliRun, InvalidCaseAndUnwritableOutput)
{
    TempDir dir;
    CliResult bad = RunCliProcess({"run", "--set", "zCells=100"}, dir.Path());
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("The number of z Cells must be odd."), std::string::npos);

    CliResult unwritable = RunCliProcess(With({"run", "--out", "/nonexistent/dir/x.tmcase"}, kSmallCase));
    // The inputs are valid here and only the output path is not, so the code is the 3 of a failed
    // run and not the 1 of a refused case.
    EXPECT_EQ(unwritable.exitCode, 3);
    EXPECT_NE(unwritable.err.find("/nonexistent/dir/x.tmcase"), std::string::npos) << unwritable.err;
}

TEST(CliRun, InterruptCancelsWithoutWritingAFile)
{
    TempDir dir;
    // The default case runs for seconds; the interrupt arrives well before its end.
    CliResult r = RunCliProcess({"run", "--out", "cancelled.tmcase", "--threads", "1"}, dir.Path(), 700);
    // RunCaptured would also report 130 for a program killed outright by SIGINT (128 + 2), so it
    // is the message below that shows the program handled the signal itself.
    EXPECT_EQ(r.exitCode, 130) << r.err;
    EXPECT_NE(r.err.find("The simulation has been cancelled."), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(dir.File("cancelled.tmcase")));
    // A default-made iterator is the end, so equality means an empty folder: no temporary or
    // partial file is left under another name either.
    EXPECT_EQ(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator());
}

TEST(CliRun, TerminateAndHangUpCancelLikeAnInterrupt)
{
    const struct {
        int signal;
        const char* name;
    } cases[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const auto& c : cases) {
        // A new folder for each signal, so that what one run leaves cannot spoil the empty-folder
        // check of the next.
        TempDir dir;
        CliResult r = RunCliProcess({"run", "--out", "cancelled.tmcase", "--threads", "1"}, dir.Path(), 700, c.signal);
        // A program killed by these signals would be reported as 143 or 129, so 130 shows that it
        // caught them and ended by itself.
        EXPECT_EQ(r.exitCode, 130) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find("The simulation has been cancelled."), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()) << c.name;
    }
}

// A request of 0 means all usable processors, a larger one is cut to their number (64 of 8 gives
// 8), and the result is at least 1 even when the usable count is 0.
TEST(CliRun, ThreadsAreCappedAtTheUsableProcessors)
{
    const struct {
        int requested, usable, threads;
    } cases[] = {{0, 8, 8}, {3, 8, 3}, {8, 8, 8}, {64, 8, 8}, {0, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(PlanThreads(c.requested, c.usable).threads, c.threads) << c.requested << " of " << c.usable;

    TempDir dir;
    CliResult r = RunCliProcess(With({"run", "--out", "t.tmcase", "--threads", "100000"}, kSmallCase), dir.Path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The text stops before the number of processors, which depends on the machine.
    EXPECT_NE(r.err.find("(--threads 100000 capped to the "), std::string::npos) << r.err;
}
