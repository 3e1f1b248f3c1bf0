// Value lists, ranges, the combinations of a sweep and their names.
#include <gtest/gtest.h>

#include "study/study_error.h"
#include "study/sweep_plan.h"

namespace {

using Values = std::vector<std::string>;

TEST(SweepValues, ListsAndRanges)
{
    // Three parts with colons are a range, whose values are written anew in their shortest form,
    // so 1.5:2.5:0.25 gives 2 and not 2.0. Values in a comma list only lose the spaces around
    // them, so 1.000 stays as it is.
    struct Case {
        const char* list;
        Values values;
    } cases[] = {
        {"0:90:15", {"0", "15", "30", "45", "60", "75", "90"}},
        {"0:100:30", {"0", "30", "60", "90"}},           // the stop is not a whole number of steps away
        {"90:0:-45", {"90", "45", "0"}},                  // downwards
        {"0.1:0.3:0.1", {"0.1", "0.2", "0.3"}},           // no 0.30000000000000004, the stop included
        {"1.5:2.5:0.25", {"1.5", "1.75", "2", "2.25", "2.5"}},
        {"-20:20:20", {"-20", "0", "20"}},
        {"7:7:1", {"7"}},
        {"50, 100 ,150", {"50", "100", "150"}},
        {"1e-6,5e-6", {"1e-6", "5e-6"}},                  // a list takes any text --set reads
        {"1.000", {"1.000"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseValueList(c.list), c.values) << c.list;
}

TEST(SweepValues, RefusedLists)
{
    // The ranges refused lack a step, have a part too many, a step of zero or one leading away
    // from the stop, are not numbers, or would give a million values. Exponents are refused in
    // this range although a list takes them. An empty value between commas is an error and is not
    // skipped.
    for (const char* bad : {"0:90", "0:90:15:1", "0:90:0", "0:90:-15", "90:0:15", "a:b:c", "1e-6:1e-5:1e-6",
                            "0:1000000:1", "1,,2", "", "nan:1:1"})
        EXPECT_THROW(ParseValueList(bad), StudyError) << bad;
}

TEST(SweepVary, NameAndList)
{
    const SweepAxis a = ParseVary("Snow0.muR=1,2");
    EXPECT_EQ(a.name, "Snow0.muR");
    EXPECT_EQ(a.values, (Values{"1", "2"}));
    // The equals sign, a name before it and a list after it are all required. The last entry shows
    // that a range refused by ParseValueList is refused here too.
    for (const char* bad : {"inclination", "=1,2", "inclination=", "inclination=0:90:0"})
        EXPECT_THROW(ParseVary(bad), StudyError) << bad;
}

TEST(SweepPlan, EveryCombinationTheFirstAxisSlowest)
{
    const std::vector<SweepAxis> axes{{"burialDepth", {"50", "100"}}, {"inclination", {"0", "45", "90"}}};
    const std::vector<SweepCase> plan = PlanSweep(axes);
    ASSERT_EQ(plan.size(), 6u);
    const char* names[] = {"burialDepth=50_inclination=0",  "burialDepth=50_inclination=45",
                           "burialDepth=50_inclination=90", "burialDepth=100_inclination=0",
                           "burialDepth=100_inclination=45", "burialDepth=100_inclination=90"};
    for (int n = 0; n < 6; ++n) {
        // The index is the place in the plan, and it is also the number an array task is given.
        EXPECT_EQ(plan[n].index, n);
        EXPECT_EQ(plan[n].name, names[n]);
    }
    // With three inclinations to each depth, index 4 is 1 * 3 + 1: the second depth, 100, with the
    // second inclination, 45.
    EXPECT_EQ(plan[4].values, (Values{"100", "45"}));
}

TEST(SweepPlan, NamesKeepOnlySafeCharacters)
{
    const std::vector<SweepAxis> axes{{"Snow0.sigmaText", {"1.0e-06 S/m"}}, {"Soil.epsR", {"-1.5"}}};
    // The space and the slash each become a ~, since the name is also that of the case file and a
    // slash would point into another folder. Dots, minus signs and the = stay, and axes are joined
    // by an underscore.
    EXPECT_EQ(PlanSweep(axes).front().name, "Snow0.sigmaText=1.0e-06~S~m_Soil.epsR=-1.5");
}

TEST(SweepPlan, RefusedPlans)
{
    struct Case {
        const char* what;
        // Among the plans, "a b" and "a/b" differ as values but both turn into a~b, so the two
        // cases would share one name and one file. The last plan asks for 400 * 400 = 160000
        // cases.
        std::vector<SweepAxis> axes;
    } cases[] = {
        {"no axis", {}},
        {"an input twice", {{"inclination", {"0"}}, {"inclination", {"45"}}}},
        {"an axis without values", {{"inclination", {}}}},
        {"the same value twice", {{"inclination", {"0", "0"}}}},
        {"two values with one name", {{"fileName", {"a b", "a/b"}}}},
        {"too many cases", {{"a", Values(400, "")}, {"b", Values(400, "")}}},
    };
    for (Case& c : cases) {
        // The 400 values start out equal and would be refused as repeated. They are numbered here
        // so that the size of the plan is the only reason left, which is also why the loop takes
        // its cases by a reference it can change.
        if (c.axes.size() == 2 && c.axes[0].values.size() == 400)
            for (int n = 0; n < 400; ++n)
                c.axes[0].values[n] = c.axes[1].values[n] = std::to_string(n);
        EXPECT_THROW(PlanSweep(c.axes), StudyError) << c.what;
    }
}

} // namespace
