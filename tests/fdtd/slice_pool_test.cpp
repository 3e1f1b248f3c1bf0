// The workers' waits for each other within a pass: a slice whose neighbour
// is late sleeps and is woken when the neighbour has published its part,
// and a stop that comes while slices wait ends every wait.
#include "fdtd/fast/slice_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/threads.h"

namespace {

constexpr int kSlices = 4;

// Each pass: one slice (by the pass number) publishes the pass number
// late; every other slice waits for it and records what it saw.
struct LateNeighbour {
    SlicePool pool;
    int pass = 0;
    std::atomic<int> published{0};
    std::atomic<int> woken{0};
    std::atomic<int> wrong{0};

    static void Body(void* context, int slice, const std::atomic<bool>&)
    {
        auto* self = static_cast<LateNeighbour*>(context);
        const int pass = self->pass;
        if (slice == pass % kSlices) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2)); // far longer than a watch
            self->published.store(pass, std::memory_order_release);
            for (int s = 0; s < kSlices; ++s)
                self->pool.Wake(s);
            return;
        }
        if (!self->pool.Await(slice, [&] { return self->published.load(std::memory_order_acquire) >= pass; }))
            return;
        if (self->published.load(std::memory_order_acquire) != pass)
            ++self->wrong;
        ++self->woken;
    }
};

// Slice 0 (the run thread) stops the pool once the workers wait for
// something that never comes.
struct StopWhileWaiting {
    SlicePool pool;
    std::atomic<int> waiting{0};
    std::atomic<int> ended{0};

    static void Body(void* context, int slice, const std::atomic<bool>& stop)
    {
        auto* self = static_cast<StopWhileWaiting*>(context);
        if (slice == 0) {
            while (self->waiting.load() < kSlices - 1)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(5)); // let them fall asleep
            self->pool.Stop();
            return;
        }
        ++self->waiting;
        if (!self->pool.Await(slice, [] { return false; }) && stop.load())
            ++self->ended;
    }
};

} // namespace

TEST(SlicePool, ASliceWaitingForALateNeighbourSleepsAndIsWokenByIt)
{
    LateNeighbour late;
    ASSERT_TRUE(late.pool.Start(kSlices, UsableProcessors(), &LateNeighbour::Body, &late));
    const uint64_t sleepsBefore = SlicePool::AwaitSleeps();
    constexpr int kPasses = 12;
    for (int pass = 1; pass <= kPasses; ++pass) {
        late.pass = pass;
        late.pool.RunPass();
    }
    late.pool.Stop();
    EXPECT_EQ(late.woken.load(), kPasses * (kSlices - 1));
    EXPECT_EQ(late.wrong.load(), 0);
    EXPECT_GT(SlicePool::AwaitSleeps(), sleepsBefore) << "the waits never slept";
}

TEST(SlicePool, AStopWhileSlicesWaitEndsTheirWaits)
{
    StopWhileWaiting run;
    ASSERT_TRUE(run.pool.Start(kSlices, UsableProcessors(), &StopWhileWaiting::Body, &run));
    run.pool.RunPass(); // returns: the stop ended the waits
    EXPECT_EQ(run.ended.load(), kSlices - 1);
    EXPECT_EQ(run.pool.Count(), 0);
    run.pool.Stop(); // idempotent
}
