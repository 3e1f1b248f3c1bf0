// Start-up: the processors the engine is given.
#include "app_fixture.h"
#include "platform/threads.h"

namespace {
TEST(ProcessorDetection, CountsConsecutiveProcessorsFromZeroUpToFour)
{
    struct Case {
        uint64_t mask;
        int count;
    };
    // Counting stops at the first clear bit: 0b1011 gives 2 although bit 3 is set, and 0b1110
    // gives 0 because bit 0 is clear.
    const Case cases[] = {
        {0b1111, 4}, {0xFFFF, 4}, {0xFFFFFFFFull, 4}, {0b0111, 3},
        {0b1011, 2}, {0b1110, 0}, {0b1, 1},          {0x10000, 0}, // only the low 16 bits count
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConsecutiveProcessorCount(c.mask), c.count) << std::hex << c.mask;
}

TEST_F(DialogTest, EngineUsesWorkersOnlyWithFourProcessorsFromZero)
{
    Open();
    uint64_t mask = 0;
    // The expectation comes from the mask of the machine running the test, so the test holds for
    // whatever processors it has.
    if (GetProcessAffinityMask(mask)) {
        const int count = ConsecutiveProcessorCount(mask);
        EXPECT_EQ(dlg->m_param.m_processorCount, count);
        EXPECT_EQ(dlg->m_param.m_useWorkers, count == 4);
    } else {
        // With no mask to read, the engine must fall back to one processor and no workers.
        EXPECT_EQ(dlg->m_param.m_processorCount, 1);
        EXPECT_FALSE(dlg->m_param.m_useWorkers);
    }
}
} // namespace
