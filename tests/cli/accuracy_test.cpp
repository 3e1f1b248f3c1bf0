// tallowmere-cli accuracy on small computed cases: the figures are those of
// the measurement made in this process on the same file, the text and the
// JSON object have their shape, a magnetic layer stops the command, and a
// case without a field is refused. The run of a case computed to the map's
// edge says so in its summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/field_accuracy.h"
#include "case/aparam.h"
#include "case/validate.h"
#include "cli/accuracy_report.h"
#include "cli_runner.h"
#include "fdtd/store/adata.h"
#include "fdtd/store/case_file.h"
#include "support/recording_messages.h"

namespace {

using nlohmann::json;

// Holds one temporary folder and three finished runs of the small case, shared by the tests of
// this suite because each run computes a whole field: the standard one, one with fieldAccuracy=1
// and one with a magnetic Snow 1. The tests take the case files of these runs as input; a test
// that needs other files makes a folder of its own.
class CliAccuracy : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder has to exist before the runs: it is their working directory, so the bare
        // names after --out land in it.
        s_dir = new TempDir;
        s_standard = new CliResult(RunCliProcess(
            With({"run", "--out", "small.tmcase", "--threads", "1"}, kSmallCase), s_dir->Path()));
        s_accurate = new CliResult(RunCliProcess(
            With({"run", "--out", "edge.tmcase", "--threads", "1", "--set", "fieldAccuracy=1"}, kSmallCase),
            s_dir->Path()));
        s_magnetic = new CliResult(RunCliProcess(
            With({"run", "--out", "magnetic.tmcase", "--threads", "1", "--set", "Snow1.muR=2"}, kSmallCase),
            s_dir->Path()));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        delete s_standard;
        delete s_accurate;
        delete s_magnetic;
        s_dir = nullptr;
    }
    // gtest skips the body of a test when a fatal assertion fails in SetUp, so a failed run shows
    // up here with its stderr and not later as a missing file. The check also shows that the
    // magnetic case can be computed; only its accuracy is refused.
    void SetUp() override
    {
        ASSERT_EQ(s_standard->exitCode, 0) << s_standard->err;
        ASSERT_EQ(s_accurate->exitCode, 0) << s_accurate->err;
        ASSERT_EQ(s_magnetic->exitCode, 0) << s_magnetic->err;
    }
    static std::string File(const char* name) { return s_dir->File(name); }

    // The measurement of the file, made here.
    static std::vector<RingAccuracy> Measured(const std::string& path, CAParam& param)
    {
        // `param` is filled from the file and stays with the caller, who compares its step count
        // and planes with the command's output.
        CAData data;
        LoadCaseFile(path, param, data);
        RecordingMessages messages;
        // EXPECT, not ASSERT: a fatal assertion needs a function that returns void, and this one
        // returns the rings. A failure is recorded and the measurement still goes on.
        EXPECT_TRUE(Validate(param, messages));
        EXPECT_TRUE(data.m_valid);
        return MeasureFieldAccuracy(param, data);
    }

    // Static, since SetUpTestSuite runs without a fixture object and gtest makes a new object for
    // each test.
    static TempDir* s_dir;
    static CliResult* s_standard;
    static CliResult* s_accurate;
    static CliResult* s_magnetic;
};
TempDir* CliAccuracy::s_dir = nullptr;
CliResult* CliAccuracy::s_standard = nullptr;
CliResult* CliAccuracy::s_accurate = nullptr;
CliResult* CliAccuracy::s_magnetic = nullptr;

// The value of the summary row `label` ("steps"): the text after the label's
// column up to the first comma or the line's end.
std::string SummaryValue(const std::string& err, const std::string& label)
{
    // The newline and the two spaces tie the match to the start of a row, and the space after the
    // label keeps out a longer word that begins with it.
    const size_t at = err.find("\n  " + label + " ");
    if (at == std::string::npos)
        return "";
    // `at` is the newline, so at + 3 + size is the first character after the label, and the
    // padding is skipped from there. For the row "steps       124, simulated time" that is at + 8,
    // and the cut before the comma leaves "124". Without a comma or newline the count is huge and
    // substr stops at the end of the text.
    const size_t from = err.find_first_not_of(' ', at + 3 + label.size());
    return err.substr(from, err.find_first_of(",\n", from) - from);
}

} // namespace

TEST_F(CliAccuracy, JsonHoldsTheMeasurementOfTheFile)
{
    const CliResult r = RunCliProcess({"accuracy", File("small.tmcase"), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    // ordered_json keeps the keys as they were printed; plain json would sort them, and the
    // comparison of `keys` could not check their order.
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(r.out);

    CAParam param;
    // The expected values come from the same file through the library, not from fixed numbers, so
    // they follow the field that this build computes.
    const std::vector<RingAccuracy> rings = Measured(File("small.tmcase"), param);
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"fieldAccuracy", "stepCount", "searchPlaneZ", "rings"}));
    EXPECT_EQ(j["fieldAccuracy"], 0);
    EXPECT_EQ(j["stepCount"], param.m_stepCount);
    EXPECT_EQ(j["searchPlaneZ"], param.m_searchPlaneZ);

    // The rings of the read-out, to the map's edge of the default case; on
    // the small map (20 cells from the dipole to the edge) the outer three
    // lie beyond it.
    ASSERT_EQ(j["rings"].size(), std::size(kAccuracyRings));
    // Both size checks are fatal, since the loop indexes j, rings and kAccuracyRings with the same
    // n.
    ASSERT_EQ(rings.size(), std::size(kAccuracyRings));
    for (size_t n = 0; n < rings.size(); ++n) {
        SCOPED_TRACE(n);
        const nlohmann::ordered_json& ring = j["rings"][n];
        EXPECT_EQ(ring.size(), 5u);
        EXPECT_EQ(ring["inner"], kAccuracyRings[n].inner);
        EXPECT_EQ(ring["outer"], kAccuracyRings[n].outer);
        EXPECT_EQ(ring["cells"], rings[n].cells);
        // A ring without cells has no median to give. Its object keeps both keys and sets them to
        // null, not to 0, which could be taken for a measured value.
        if (rings[n].cells == 0) {
            EXPECT_TRUE(ring["median"].is_null());
            EXPECT_TRUE(ring["p90"].is_null());
            continue;
        }
        // Printed so that they read back to the same doubles.
        EXPECT_EQ(ring["median"].get<double>(), rings[n].median);
        EXPECT_EQ(ring["p90"].get<double>(), rings[n].p90);
        EXPECT_GT(rings[n].median, 0.0);
        EXPECT_GE(rings[n].p90, rings[n].median);
    }
    // 10 ≤ d < 20: 39² − 19² cells; d = 20: the map's edge, 41² − 39².
    EXPECT_EQ(rings[0].cells, 39 * 39 - 19 * 19);
    // Distance goes by squares: the cells up to n away form a block of 2n + 1 on a side. Up to 19
    // that is 39², up to 9 it is 19², so the first ring has 1521 − 361 = 1160 cells. The second
    // starts at 20, where a map of 41 cells a side ends, and gets only the outermost frame, 1681 −
    // 1521 = 160.
    EXPECT_EQ(rings[1].cells, 41 * 41 - 39 * 39);
    EXPECT_EQ(rings[2].cells, 0);
}

TEST_F(CliAccuracy, TextHasARowPerRingAndSaysWhereTheComparisonHolds)
{
    const CliResult r = RunCliProcess({"accuracy", File("small.tmcase")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    CAParam param;
    const std::vector<RingAccuracy> rings = Measured(File("small.tmcase"), param);
    // This shows only that the command prints what AccuracyText returns; the literal parts below
    // pin what that text says.
    EXPECT_EQ(r.out, AccuracyText(param, rings));
    // \xE2\x80\x93 is the en dash in UTF-8. The literal is split before 60 because a hex escape
    // takes in every hex digit that follows it; the r after \xBC is no hex digit and needs no
    // split.
    const std::string parts[] = {
        "field accuracy  standard\n",
        "steps           " + std::to_string(param.m_stepCount) + "\n",
        "search plane    z = " + std::to_string(param.m_searchPlaneZ) + " (the dipole at z = " +
            std::to_string(param.m_dipoleZ) + ")\n",
        "  ring       cells   median      p90\n",
        "  40\xE2\x80\x93" "60          0  beyond the map\n",
        "every\nlayer has \xCE\xBCr = 1",
    };
    for (const std::string& part : parts)
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
}

// Works on made-up rings, without a run or a file, so that rounding and column widths can be fixed
// to the character.
TEST(AccuracyText, RingRowsAreAlignedWithTwoDecimals)
{
    CAParam param;
    param.m_fieldAccuracy = 1;
    param.m_stepCount = 1836;
    param.m_searchPlaneZ = 56;
    param.m_dipoleZ = 38;
    // The numbers of a ring are its bounds, the cell count, the median, the p90 and one more
    // value, which no expected row shows. 1.005 tests the rounding: the nearest double lies just
    // below it, so two decimals give 1.00 and not 1.01.
    const std::vector<RingAccuracy> rings = {{{10, 20}, 1200, 0.714, 1.005, 2.0},
                                             {{80, 100}, 7204, 12.577, 17.0449, 40.0},
                                             {{100, 120}, 0, 0, 0, 0}};
    const std::string text = AccuracyText(param, rings);
    // The count ends in column 18 of each ring row, whether the label takes 5, 6 or 7 columns. The
    // en dash is three bytes but one column, so padding by byte length would come out two short.
    for (const char* line : {"field accuracy  to the map's edge\n", "steps           1836\n",
                             "search plane    z = 56 (the dipole at z = 38)\n",
                             "  10\xE2\x80\x93" "20       1200     0.71     1.00\n",
                             "  80\xE2\x80\x93" "100      7204    12.58    17.04\n",
                             "  100\xE2\x80\x93" "120        0  beyond the map\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    const json j = AccuracyJson(param, rings);
    EXPECT_EQ(j["fieldAccuracy"], 1);
    // The JSON keeps the full 12.577 where the text rounds to 12.58.
    EXPECT_EQ(j["rings"][1]["median"], 12.577);
    EXPECT_TRUE(j["rings"][2]["p90"].is_null());
}

TEST_F(CliAccuracy, MagneticLayerStopsTheCommandWithExitOne)
{
    // --json must not change the refusal: stdout stays empty, so a script that reads it gets no
    // partial object.
    for (bool asJson : {false, true}) {
        SCOPED_TRACE(asJson);
        std::vector<std::string> args = {"accuracy", File("magnetic.tmcase")};
        if (asJson)
            args.push_back("--json");
        const CliResult r = RunCliProcess(args);
        // 1 is the code for a case that breaks a rule, as against 2 for an unusable command line
        // or file.
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find("every layer has \xCE\xBCr = 1 (Snow 1 has \xCE\xBCr = 2.000)"), std::string::npos)
            << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The same holds for a magnetic layer set on the command line.
    const CliResult set = RunCliProcess({"accuracy", File("small.tmcase"), "--set", "Soil.muR=1.5"});
    // The soil stored in small.tmcase is not magnetic, so the rule is seen to look at the inputs
    // after --set has been applied.
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_NE(set.err.find("Soil has \xCE\xBCr = 1.500"), std::string::npos) << set.err;
}

TEST_F(CliAccuracy, RefusalsAreOneLineWithExitTwo)
{
    TempDir dir;
    {
        CAParam param;
        RecordingMessages m;
        ASSERT_TRUE(Validate(param, m));
        CAData none;
        // The default inputs have just passed Validate and `none` has no computed field, so this
        // is a readable case file that lacks nothing but the field.
        SaveCaseFile(dir.File("empty.tmcase"), param, none);
        WriteFile(dir.File("garbage.tmcase"), "not a case file");
    }
    struct Row {
        const char* what;
        std::vector<std::string> args;
        const char* says;
    };
    // 43 is odd and so meets the rule for x Cells; it is refused because the stored field has 41.
    // For an unreadable or missing file only its name is asked for in the message.
    const Row rows[] = {
        {"no file", {"accuracy"}, "accuracy needs a case file with a computed field"},
        {"no computed field", {"accuracy", dir.File("empty.tmcase")}, "holds no computed field (compute it with"},
        {"unreadable file", {"accuracy", dir.File("garbage.tmcase")}, "garbage.tmcase"},
        {"missing file", {"accuracy", dir.File("none.tmcase")}, "none.tmcase"},
        {"other cell counts", {"accuracy", File("small.tmcase"), "--set", "xCells=43"},
         "are not those of its computed field"},
        {"unknown option", {"accuracy", File("small.tmcase"), "--plane", "xy"}, "unknown option --plane"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const CliResult r = RunCliProcess(row.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(CliAccuracy, CaseComputedToTheEdgeSaysSoInItsSummaryAndItsReadOuts)
{
    // The standard summary has no such line; the other one names the steps
    // the run takes.
    EXPECT_EQ(s_standard->err.find("field accuracy"), std::string::npos) << s_standard->err;
    // The step count is read from the summary, not fixed here, and then has to agree with the
    // field accuracy line and with the stepCount read from the file.
    const std::string steps = SummaryValue(s_accurate->err, "steps");
    ASSERT_FALSE(steps.empty()) << s_accurate->err;
    const std::string line = "\n  field accuracy  to the map's edge (" + steps + " steps, ";
    EXPECT_NE(s_accurate->err.find(line), std::string::npos) << s_accurate->err;
    // Order is compared by position: the line stands between frequency and memory. A text that is
    // not found gives npos, the largest size_t, so the comparison fails when the left one is
    // missing.
    EXPECT_LT(s_accurate->err.find("  frequency "), s_accurate->err.find(line));
    EXPECT_LT(s_accurate->err.find(line), s_accurate->err.find("  memory "));

    const CliResult accuracy = RunCliProcess({"accuracy", File("edge.tmcase"), "--json"});
    ASSERT_EQ(accuracy.exitCode, 0) << accuracy.err;
    EXPECT_EQ(json::parse(accuracy.out)["fieldAccuracy"], 1);
    EXPECT_EQ(json::parse(accuracy.out)["stepCount"], std::stoi(steps));

    const CliResult info = RunCliProcess({"info", File("edge.tmcase")});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    // The newlines on both sides make this a whole line of the read-out, so a value such as 10
    // would not match.
    EXPECT_NE(info.out.find("\nfieldAccuracy = 1\n"), std::string::npos) << info.out;
    const CliResult standard = RunCliProcess({"info", File("small.tmcase"), "--json"});
    ASSERT_EQ(standard.exitCode, 0) << standard.err;
    EXPECT_EQ(json::parse(standard.out)["fieldAccuracy"], 0);
}

// A suite name of its own, because gtest does not allow TEST and TEST_F under one name; these
// tests also do without the fixture's three runs.
TEST(CliAccuracyInput, RuleNamesTheInputAndTheCommandIsOffered)
{
    const CliResult bad = RunCliProcess({"info", "--set", "fieldAccuracy=2"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "0 <= Field Accuracy <= 1 (--set fieldAccuracy)\n");
    const CliResult help = RunCliProcess({"help"});
    EXPECT_NE(help.out.find("\n  accuracy "), std::string::npos) << help.out;
    const CliResult completion = RunCliProcess({"completion"});
    EXPECT_NE(completion.out.find(" accuracy "), std::string::npos);
    EXPECT_NE(completion.out.find("fieldAccuracy="), std::string::npos);
    EXPECT_NE(completion.out.find("    accuracy) opts=\""), std::string::npos);
}

TEST(CliAccuracyInput, SweepVariesTheChoiceIntoEachCaseFile)
{
    TempDir dir;
    const CliResult r = RunCliProcess(
        With({"sweep", "--vary", "fieldAccuracy=0,1", "--out", "sweep", "--threads", "1"}, kSmallCase), dir.Path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string summary = ReadFile(dir.File("sweep/summary.csv"));
    // rfind from position 0 can match only at the start, so this asks whether the varied input is
    // the first column.
    EXPECT_EQ(summary.rfind("fieldAccuracy,case,status,", 0), 0u) << summary;
    for (int choice : {0, 1}) {
        SCOPED_TRACE(choice);
        // The name serves twice: for 0 the summary row begins 0,fieldAccuracy=0,done, and the case
        // file is sweep/fieldAccuracy=0.tmcase.
        const std::string name = "fieldAccuracy=" + std::to_string(choice);
        EXPECT_NE(summary.find("\n" + std::to_string(choice) + "," + name + ",done,"), std::string::npos) << summary;
        CAParam param;
        CAData data;
        LoadCaseFile(dir.File("sweep/" + name + ".tmcase"), param, data);
        // Read back from the file, since the summary row alone would not show that the choice
        // reached the stored case.
        EXPECT_EQ(param.m_fieldAccuracy, choice);
        EXPECT_TRUE(data.m_valid);
    }
}
