// Sleeping on an event count: a sleeper is woken by a notification, a
// notification between the last look and the sleep is not lost, and a stop
// flag notified the same way ends a wait whose condition never comes.
// (A lost wake-up shows as a test that never ends.)
#include "platform/event_count.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Waits, with no watching first, until ready() or stop; false on stop.
template <typename Ready>
bool SleepUntil(EventCount& event, const std::atomic<bool>& stop, Ready ready)
{
    for (;;) {
        const EventCount::Key key = event.PrepareWait();
        if (ready()) {
            event.CancelWait();
            return true;
        }
        if (stop.load(std::memory_order_relaxed)) {
            event.CancelWait();
            return false;
        }
        event.Wait(key);
    }
}

} // namespace

TEST(EventCount, AWaitWhoseKeyIsOlderThanANotificationReturnsAtOnce)
{
    EventCount event;
    EXPECT_EQ(event.Waiters(), 0u);
    event.NotifyAll(); // nobody registered: nothing to wake
    const EventCount::Key key = event.PrepareWait();
    EXPECT_EQ(event.Waiters(), 1u);
    event.NotifyAll();
    event.Wait(key);
    EXPECT_EQ(event.Waiters(), 0u);

    const EventCount::Key again = event.PrepareWait();
    event.CancelWait();
    EXPECT_EQ(event.Waiters(), 0u);
    event.NotifyAll();
    EXPECT_EQ(event.PrepareWait(), again) << "a notification with nobody registered changes nothing";
    event.CancelWait();
}

TEST(EventCount, ASleeperIsWokenByTheNotificationAfterItsCondition)
{
    EventCount event;
    std::atomic<bool> ready{false}, stop{false}, result{false};
    std::thread waiter([&] { result = SleepUntil(event, stop, [&] { return ready.load(); }); });
    // Let the waiter get to sleep (it wakes in either case).
    while (event.Waiters() == 0)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ready = true;
    event.NotifyAll();
    waiter.join();
    EXPECT_TRUE(result.load());
    EXPECT_EQ(event.Waiters(), 0u);
}

TEST(EventCount, NoWakeUpIsLostWhenConditionAndSleepRace)
{
    // Two threads hand a counter back and forth, each sleeping until the
    // other has moved it; several watchers follow every value as well.
    constexpr uint32_t kRounds = 20000;
    constexpr int kWatchers = 3;
    EventCount event;
    std::atomic<uint32_t> counter{0};
    std::atomic<bool> stop{false};
    auto player = [&](uint32_t parity) {
        for (uint32_t v = parity; v < kRounds; v += 2) {
            ASSERT_TRUE(SleepUntil(event, stop, [&] { return counter.load() == v; }));
            counter.store(v + 1);
            event.NotifyAll();
        }
    };
    std::vector<std::thread> threads;
    std::vector<uint32_t> seen(kWatchers, 0);
    for (int w = 0; w < kWatchers; ++w)
        threads.emplace_back([&, w] {
            for (uint32_t v = 1; v <= kRounds; v += 997)
                if (SleepUntil(event, stop, [&] { return counter.load() >= v; }))
                    seen[static_cast<size_t>(w)] = v;
        });
    threads.emplace_back(player, 0u);
    threads.emplace_back(player, 1u);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter.load(), kRounds);
    for (uint32_t v : seen)
        EXPECT_GT(v, kRounds - 997);
    EXPECT_EQ(event.Waiters(), 0u);
}

TEST(EventCount, AStopNotifiedLikeAConditionEndsEveryWait)
{
    EventCount event;
    std::atomic<bool> stop{false};
    constexpr int kWaiters = 4;
    std::atomic<int> stopped{0};
    std::vector<std::thread> waiters;
    for (int w = 0; w < kWaiters; ++w)
        waiters.emplace_back([&] {
            if (!SleepUntil(event, stop, [] { return false; }))
                ++stopped;
        });
    while (event.Waiters() < kWaiters)
        std::this_thread::yield();
    stop = true;
    event.NotifyAll();
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(stopped.load(), kWaiters);
    EXPECT_EQ(event.Waiters(), 0u);
}
