// The run's stopwatch: elapsed time in 10 ns units and its two texts.
#include <gtest/gtest.h>

#include "fdtd/fdtd.h"
#include "platform/threads.h"

TEST(RunTimerText, WorkedTimeInBothFormats)
{
    const int64_t elapsed = 12504321700; // 125.043217 s
    EXPECT_EQ(ComputingTimeText(elapsed), "2' 5.043\"");
    EXPECT_EQ(StopwatchText(elapsed), "2' 5.04321700\"");
}

TEST(RunTimerText, Texts)
{
    const struct {
        int64_t elapsed;
        const char* computing;
        const char* stopwatch;
    } cases[] = {
        {0, "0' 0.000\"", "0' 0.00000000\""},
        {5999999999, "0' 59.999\"", "0' 59.99999999\""},  // decimals are cut, not rounded
        {6000000000, "1' 0.000\"", "1' 0.00000000\""},
        {100000, "0' 0.001\"", "0' 0.00100000\""},
        {int64_t{30} * 3600 * 100000000 + 7, "1800' 0.000\"", "1800' 0.00000007\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComputingTimeText(c.elapsed), c.computing) << c.elapsed;
        EXPECT_EQ(StopwatchText(c.elapsed), c.stopwatch) << c.elapsed;
    }
}

TEST(RunTimerText, ElapsedTimeOfLongRunsDoesNotOverflow)
{
    // (stop − start) × 100000000 overflows 64 bits after about 2.6 hours of
    // a 10 MHz counter; the elapsed time must stay right for much longer.
    const int64_t hour = 3600;
    const struct {
        int64_t frequency;
        int64_t seconds;
    } cases[] = {
        {kPerformanceFrequency, 125},
        {kPerformanceFrequency, 30 * hour},
        {kPerformanceFrequency, 1000 * hour},
        {3000000, 30 * hour},       // does not divide 10^8: 128-bit intermediate
        {2999999999, 30 * hour},    // a fast counter that divides nothing
        {100000000, 30 * hour},     // 10 ns ticks
    };
    const int64_t start = int64_t{4} << 50; // a counter that has been running a while
    for (const auto& c : cases) {
        const int64_t stop = start + c.seconds * c.frequency;
        EXPECT_EQ(ElapsedTime(start, stop, c.frequency), c.seconds * 100000000)
            << c.frequency << " Hz, " << c.seconds << " s";
    }
    EXPECT_EQ(ElapsedTime(0, 3, 3000000), 100); // 1 µs
    EXPECT_EQ(ElapsedTime(0, 1, 3000000), 33);  // truncated
}

TEST(RunTimerText, FinishRunTimer)
{
    RunTimer t;
    t.active = true;
    t.frequency = kPerformanceFrequency;
    t.startCount = int64_t{987654321};
    FinishRunTimer(t, int64_t{987654321} + 1250432170);
    EXPECT_FALSE(t.active);
    EXPECT_EQ(t.stopCount, int64_t{987654321} + 1250432170);
    EXPECT_EQ(t.elapsed, 12504321700);
    EXPECT_EQ(t.text, "2' 5.04321700\"");

    // Forty hours.
    t.startCount = 0;
    FinishRunTimer(t, int64_t{40} * 3600 * kPerformanceFrequency);
    EXPECT_EQ(t.text, "2400' 0.00000000\"");
    EXPECT_EQ(ComputingTimeText(t.elapsed), "2400' 0.000\"");
}
