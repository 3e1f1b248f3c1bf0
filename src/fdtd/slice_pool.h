#pragma once
// The workers of a fast run: one thread per slice, each driven by its own
// auto-reset start event and reporting through its own done event; the run
// thread starts every worker and waits until all have reported.
//
// A pass lasts about a millisecond, while waking a blocked thread costs the
// waker tens of microseconds on a virtual machine, once per worker. So each
// side first watches a counter the other side bumps next to setting the
// event (spinning for a moment, then in short naps that leave the processor
// to others) and only then blocks in the event's wait; the event is consumed
// in every case, so the protocol is that of the events alone. Long spins are
// used only with processors to spare: a spinning worker on every processor
// would keep the run thread from the processor it needs.
//
// The run thread waits for the done events latest first (by the last pass),
// so that it watches about once per pass.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/auto_reset_event.h"

class SlicePool {
public:
    // The work of one slice in one pass; returns early when `stop` is set.
    using Body = void (*)(void* context, int slice, const std::atomic<bool>& stop);

    SlicePool() = default;
    ~SlicePool(); // stops and joins the workers
    SlicePool(const SlicePool&) = delete;
    SlicePool& operator=(const SlicePool&) = delete;

    // Launches `count` workers; worker s asks for processors[s] as its ideal
    // processor when there is such an entry. On a launch failure the workers
    // already started are stopped and joined, and the result is false.
    bool Start(int count, const std::vector<int>& processors, Body body, void* context);

    // One pass: every worker runs the body once; returns when all are done.
    void RunPass();

    // Ends and joins the workers. Idempotent.
    void Stop();

    int Count() const { return static_cast<int>(m_workers.size()); }

    // Seconds worker s spent in the body during the last pass, and from the
    // start of the pass to the start of its body.
    double BodySeconds(int s) const { return m_workers[static_cast<size_t>(s)]->seconds; }
    double StartLag(int s) const { return m_workers[static_cast<size_t>(s)]->lag; }

private:
    // Each worker's control block on its own cache lines.
    struct alignas(64) Worker {
        AutoResetEvent start;
        AutoResetEvent done;
        std::atomic<bool> stop{false};
        alignas(64) std::atomic<uint64_t> started{0}; // passes posted (run thread)
        alignas(64) std::atomic<uint64_t> finished{0}; // passes done (worker)
        double seconds = 0;                             // written by the worker
        double lag = 0;                                 // written by the worker
        std::thread thread;
    };

    static void Loop(SlicePool* pool, Worker* worker, int slice);

    std::vector<std::unique_ptr<Worker>> m_workers;
    Body m_body = nullptr;
    void* m_context = nullptr;
    uint64_t m_pass = 0;
    bool m_watch = false;
    std::chrono::steady_clock::time_point m_passStart;
    std::vector<int> m_waitOrder;
    std::thread::id m_owner;        // the thread that started the workers
    unsigned long m_ownerSlack = 0; // its timer slack before
};
