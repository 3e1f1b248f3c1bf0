// The summary's columns and rows, CSV both ways, and what a resumed sweep
// takes from an existing summary.
#include <gtest/gtest.h>

#include "study/study_error.h"
#include "study/summary_table.h"

namespace {

using Fields = std::vector<std::string>;

TEST(SummaryColumns, VariedInputsThenResultsThenOnePairPerPoint)
{
    // A point's pixel becomes part of its two column names, so a summary made with other points
    // has another header.
    const Fields c = SummaryColumns({{"inclination", {"0"}}}, {{350, 300}});
    EXPECT_EQ(c, (Fields{"inclination", "case", "status", "message", "steps", "computing_time_s", "paths_xy",
                         "paths_xz", "paths_yz", "no_paths_xy", "no_paths_yz", "from_350_300_length_m",
                         "from_350_300_reached"}));
}

TEST(SummaryFields, RowsOfEveryOutcomeMatchTheColumns)
{
    // The parts are the index in the plan, the text of each varied value and the case's name; the
    // values and the name fill the row's first cells.
    const SweepCase c{3, {"45"}, "inclination=45"};
    CaseResult done;
    done.steps = 140;
    done.seconds = 0.5;
    done.paths[0] = 20;
    done.paths[1] = 22;
    done.noPathsYZ = true;
    // The length is rounded in the row, so 7.300000000000001 reads 7.3. The third point is outside
    // the map and leaves both its cells empty, which keeps it apart from a point whose path was
    // not reached, with a 0.
    done.from = {{true, 7.300000000000001, true, false}, {true, 3.0, false, false}, {false, 0, false, true}};
    EXPECT_EQ(SummaryFields(c, done, 3),
              (Fields{"45", "inclination=45", "done", "", "140", "0.500000", "20", "22", "0", "0", "1", "7.3", "1",
                      "3", "0", "", ""}));
    CaseResult invalid;
    invalid.status = CaseStatus::Invalid;
    invalid.message = "The burial depth must not exceed 70 cm";
    const Fields row = SummaryFields(c, invalid, 3);
    // One varied input, ten fixed columns and two for each of three points make 17. The result of
    // an invalid case has no points of its own, so their number has to come from the last
    // argument.
    EXPECT_EQ(row.size(), 17u);
    EXPECT_EQ(row[2], "invalid");
    EXPECT_EQ(row[3], invalid.message);
    // Everything from the steps on stays empty, since a 0 would read as a computed result.
    for (size_t n = 4; n < row.size(); ++n)
        EXPECT_EQ(row[n], "") << n;
}

TEST(SummaryCsv, FieldsThatNeedQuotesReadBackAsWritten)
{
    const Fields fields{"plain", "a,b", "say \"no\"", "two\nlines", "", " padded", "1e-06"};
    EXPECT_EQ(CsvLine(fields), "plain,\"a,b\",\"say \"\"no\"\"\",\"two\nlines\",,\" padded\",1e-06\n");
    // The text also holds a blank line ending in \r\n, which gives no record, and a last line
    // without a newline, which still gives one.
    const auto records = ParseCsv(CsvLine(fields) + CsvLine({"x", ""}) + "\r\nlast,line");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], fields);
    EXPECT_EQ(records[1], (Fields{"x", ""}));
    EXPECT_EQ(records[2], (Fields{"last", "line"}));
    // A quote still open at the end of the text is an error and not a last record.
    EXPECT_THROW(ParseCsv("a,\"open\n"), StudyError);
}

class SummaryTableTest : public ::testing::Test {
protected:
    // The plan and the columns below are made from the axes, and members are initialised in the
    // order of their declaration, so the axes must stay first.
    std::vector<SweepAxis> m_axes{{"inclination", {"0", "45"}}};
    std::vector<SweepCase> m_plan = PlanSweep(m_axes);
    Fields m_columns = SummaryColumns(m_axes, {});
};

TEST_F(SummaryTableTest, RowsInPlanOrderWithForeignRowsKeptAfterThem)
{
    // This table has the same columns but a plan of its own, whose one case is not in m_plan.
    // Loaded into t below, its row is the foreign one.
    SummaryTable earlier(m_columns, {{0, {"30"}, "inclination=30"}});
    CaseResult r;
    earlier.Set("inclination=30", SummaryFields({0, {"30"}, "inclination=30"}, r, 0));

    SummaryTable t(m_columns, m_plan);
    t.Load(earlier.Text(), "summary.csv");
    // The rows are set in the reverse of the plan's order, so the order found below comes from the
    // plan and not from the calls.
    t.Set("inclination=45", SummaryFields(m_plan[1], r, 0));
    t.Set("inclination=0", SummaryFields(m_plan[0], r, 0));
    const auto records = ParseCsv(t.Text());
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], m_columns);
    EXPECT_EQ(records[1][1], "inclination=0");
    EXPECT_EQ(records[2][1], "inclination=45");
    EXPECT_EQ(records[3][1], "inclination=30");
    EXPECT_EQ(t.Status("inclination=45"), "done");
    // A case without a row has an empty status, which CaseComplete counts as not complete.
    EXPECT_EQ(t.Status("inclination=90"), "");
}

TEST_F(SummaryTableTest, ASummaryOfAnotherSweepIsRefused)
{
    SummaryTable t(m_columns, m_plan);
    // Both texts are a header and nothing more, so the refusal rests on the columns alone: another
    // input here, the same input with an additional point below.
    EXPECT_THROW(t.Load(CsvLine(SummaryColumns({{"burialDepth", {"50"}}}, {})), "summary.csv"), StudyError);
    EXPECT_THROW(t.Load(CsvLine(SummaryColumns(m_axes, {{1, 2}})), "summary.csv"), StudyError);
}

TEST_F(SummaryTableTest, ARowCutShortIsNotComplete)
{
    SummaryTable t(m_columns, m_plan);
    // The line ends after 5 of its 11 fields. Although its status already reads done, the table
    // must not hand it out as a row.
    t.Load(CsvLine(m_columns) + "0,inclination=0,done,,140\n", "summary.csv");
    EXPECT_EQ(t.Row("inclination=0"), nullptr);
}

TEST(CaseComplete, ByStatusAndCaseFile)
{
    struct Case {
        const char* status;
        bool file;
        bool complete;
    } cases[] = {{"done", true, true},     {"done", false, false},  {"invalid", false, true},
                 {"invalid", true, true},  {"failed", true, false}, {"", true, false}, {"", false, false}};
    // A done case counts only together with its case file. An invalid one has no results to store
    // and counts by its row alone, while a failed case or one without a row is run again.
    for (const Case& c : cases)
        EXPECT_EQ(CaseComplete(c.status, c.file), c.complete) << c.status << " " << c.file;
}

} // namespace
