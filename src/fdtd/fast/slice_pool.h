#pragma once
// The workers of a fast run: slice 0 of every pass is computed by the thread
// that runs the pass (the run thread), slices 1 … count − 1 by one worker
// thread each.
//
// A pass lasts about a millisecond and the gap between two passes a few
// microseconds, so the workers wait for the next pass by watching a pass
// counter (with the processor's pause hint) for a short while and only then
// sleep until it changes; the run thread, having done its own slice, watches a count of
// slices still running the same way. Sleeping and waking go through the
// system only when somebody really sleeps: a pass in which every thread
// caught the change while watching makes no system call at all.
//
// Within a pass a slice may wait for its neighbours (Await, Wake) the same
// way: it watches for a few tens of microseconds, the usual lateness of a
// neighbour, and then sleeps until the neighbour wakes it, so that a slice
// whose neighbour runs late (its processor shared with another program, a
// thread the system has moved) gives its processor away instead of
// spinning or going through the system again and again.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/cpu.h"
#include "platform/event_count.h"

class SlicePool {
public:
    // The work of one slice in one pass; returns early when `stop` is set.
    using Body = void (*)(void* context, int slice, const std::atomic<bool>& stop);

    SlicePool() = default;
    ~SlicePool(); // stops and joins the workers
    SlicePool(const SlicePool&) = delete;
    SlicePool& operator=(const SlicePool&) = delete;

    // Prepares `count` slices (at least 2) and launches their count − 1
    // workers; worker s (slice s) asks for processors[s] as its processor
    // when there is such an entry. On a launch failure the workers already
    // started are stopped and joined, and the result is false.
    bool Start(int count, const std::vector<int>& processors, Body body, void* context);

    // One pass: slice 0 on the calling thread, the others on their workers;
    // returns when every slice is done.
    void RunPass();

    // Ends and joins the workers. Idempotent. Ends the waits in Await too
    // (a stop within a pass).
    void Stop();

    // Within slice `slice`'s body: waits until ready() holds (true), or
    // until the pool is being stopped (false). `ready` reads what a
    // neighbour publishes (with acquire loads); after publishing, the
    // neighbour calls Wake(slice).
    template <typename Ready>
    bool Await(int slice, Ready ready);
    // Wakes slice `slice` if it sleeps in Await; makes no system call when
    // it does not. Any slice number may be given (none outside 0 … count − 1
    // is woken).
    void Wake(int slice)
    {
        if (slice >= 0 && slice < m_count)
            m_bells[static_cast<size_t>(slice)].event.NotifyAll();
    }
    // How often a slice has slept in Await, in all pools of the process.
    static uint64_t AwaitSleeps() { return s_awaitSleeps.load(std::memory_order_relaxed); }

    // Slices of a pass (0 when not started).
    int Count() const { return m_count; }

    // Seconds slice s spent in the body during the last pass, and from the
    // start of the pass to the start of its body.
    double BodySeconds(int s) const { return m_timing[static_cast<size_t>(s)].seconds; }
    double StartLag(int s) const { return m_timing[static_cast<size_t>(s)].lag; }

private:
    struct alignas(64) Timing {
        double seconds = 0;
        double lag = 0;
    };
    struct Worker {
        std::thread thread;
    };
    struct alignas(64) Bell {
        EventCount event; // what slice s sleeps on in Await
    };
    // How long Await watches before it sleeps.
    static constexpr auto kAwaitWatch = std::chrono::microseconds(30);
    static std::atomic<uint64_t> s_awaitSleeps;

    static void Loop(SlicePool* pool, int slice);
    void RunBody(int slice);

    int m_count = 0;
    Body m_body = nullptr;
    void* m_context = nullptr;
    std::vector<Worker> m_workers; // slices 1 … count − 1
    std::vector<Timing> m_timing;  // per slice, each written by its own thread
    std::unique_ptr<Bell[]> m_bells; // per slice; kept until the next Start
    std::atomic<bool> m_stop{false};
    std::chrono::steady_clock::time_point m_passStart;

    // Posted passes; the workers watch it, then sleep on its bell.
    alignas(64) std::atomic<uint32_t> m_pass{0};
    EventCount m_passBell;
    // Worker slices of the current pass not yet done; the run thread watches
    // it, then sleeps on its bell.
    alignas(64) std::atomic<int> m_pending{0};
    EventCount m_doneBell;
};

template <typename Ready>
bool SlicePool::Await(int slice, Ready ready)
{
    if (ready())
        return true;
    const auto start = std::chrono::steady_clock::now();
    do {
        for (int n = 0; n < 32; ++n) {
            if (ready())
                return true;
            CpuRelax();
        }
        if (m_stop.load(std::memory_order_relaxed))
            return false;
    } while (std::chrono::steady_clock::now() - start < kAwaitWatch);
    // Sleep: register, look once more, sleep until woken. Stop sets the
    // flag before it wakes every slice, so a stop is never missed either.
    EventCount& bell = m_bells[static_cast<size_t>(slice)].event;
    for (;;) {
        const EventCount::Key key = bell.PrepareWait();
        if (ready()) {
            bell.CancelWait();
            return true;
        }
        if (m_stop.load(std::memory_order_relaxed)) {
            bell.CancelWait();
            return false;
        }
        s_awaitSleeps.fetch_add(1, std::memory_order_relaxed);
        bell.Wait(key);
    }
}
