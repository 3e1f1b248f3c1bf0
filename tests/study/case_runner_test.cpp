// One case without a window: the run to its end or to a cancel, and the
// view's search over its field.
#include <gtest/gtest.h>

#include "case/aparam.h"
#include "case/validate.h"
#include "fdtd/store/adata.h"
#include "study/case_runner.h"
#include "support/recording_messages.h"
#include "support/small_case.h"

namespace {

// The tests' small case on all the processors, with the inclination of the
// test.
CAParam TinyCase(int inclination)
{
    CAParam p = small_case::Inputs();
    DetectProcessors(p);
    p.m_inclination = inclination;
    return small_case::Validated(p);
}

TEST(CaseRunner, ARunToItsEndKeepsTheFieldAndItsTime)
{
    // The run writes its step count and computing time back into p, which is why p is a local copy
    // that can change and is checked below.
    CAParam p = TinyCase(45);
    CAData data;
    const std::atomic<bool> cancel{false};
    const RunReport r = RunCaseToEnd(p, data, 1, cancel);
    // A run that did not complete leaves nothing for the search below, so this assertion ends the
    // test here and shows the run's message.
    ASSERT_EQ(r.outcome, RunOutcome::Complete) << r.message;
    EXPECT_TRUE(data.m_valid);
    EXPECT_GT(p.m_stepCount, 0);
    EXPECT_GT(r.seconds, 0);
    EXPECT_FALSE(p.m_computingTime.empty());

    CaseResult result;
    // The answers come back in the order of the start pixels: from[0] belongs to {350, 300} inside
    // the map, from[1] to {0, 0} outside it.
    SearchCase(p, data, {{350, 300}, {0, 0}}, result);
    EXPECT_EQ(result.status, CaseStatus::Done);
    EXPECT_GT(result.paths[0], 0);
    EXPECT_FALSE(result.noPathsXY);
    EXPECT_FALSE(result.noPathsYZ) << "an inclined dipole has y-z paths";
    ASSERT_EQ(result.from.size(), 2u);
    EXPECT_FALSE(result.from[0].outside);
    // The test does not fix whether a path starts at this pixel, only that shown agrees with a
    // length above zero.
    EXPECT_EQ(result.from[0].shown, result.from[0].lengthM > 0);
    EXPECT_TRUE(result.from[1].outside);
    EXPECT_FALSE(result.from[1].shown);
}

TEST(CaseRunner, ACancelledRunKeepsNothing)
{
    CAParam p = TinyCase(0);
    CAData data;
    // The flag is set before the run begins, so the outcome does not depend on timing.
    const std::atomic<bool> cancel{true};
    const RunReport r = RunCaseToEnd(p, data, 1, cancel);
    EXPECT_EQ(r.outcome, RunOutcome::Cancelled);
    EXPECT_FALSE(data.m_valid);
    EXPECT_EQ(data.m_grid, nullptr);
}

TEST(CaseRunner, ASearchWithoutAFieldFailsTheCase)
{
    CAParam p = TinyCase(0);
    CAData data;
    // The parameters are attached but no run fills the data, so the search meets a missing field
    // and not missing parameters.
    data.m_param = &p;
    CaseResult result;
    SearchCase(p, data, {{350, 300}}, result);
    EXPECT_EQ(result.status, CaseStatus::Failed);
    EXPECT_FALSE(result.message.empty());
}

} // namespace
