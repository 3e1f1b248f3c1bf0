// The rounding of pixel positions: halves upwards, and a value that no int
// holds (a NaN angle's cosine, an overflowing scale) saturates instead of
// reaching an undefined conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/wnd_par.h"

namespace {

TEST(Nearest, RoundsHalvesUpAndSaturatesWhatNoIntHolds)
{
    constexpr int kLowest = std::numeric_limits<int>::min();
    constexpr int kHighest = std::numeric_limits<int>::max();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v;
        int expected;
    };
    const Case cases[] = {
        {0.0, 0},          {0.49, 0},           {0.5, 1},           {-0.5, 0},
        {-0.51, -1},       {2.5, 3},            {-2.5, -2},         {699.999, 700},
        {std::nan(""), 0}, {inf, kHighest},     {-inf, kLowest},    {1e300, kHighest},
        {-1e300, kLowest}, {2147483647.0, kHighest}, {2147483646.6, kHighest},
        {-2147483648.0, kLowest}, {2147483645.4, 2147483645}, {-2147483647.4, -2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Nearest(c.v), c.expected) << c.v;
}

} // namespace
