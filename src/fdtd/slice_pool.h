#pragma once
// The workers of a fast run: one thread per slice, each driven by its own
// auto-reset start event and reporting through its own done event; the run
// thread starts every worker and waits until all have reported.
#include <atomic>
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

private:
    // Each worker's control block on its own cache lines.
    struct alignas(64) Worker {
        AutoResetEvent start;
        AutoResetEvent done;
        std::atomic<bool> stop{false};
        std::thread thread;
    };

    static void Loop(SlicePool* pool, Worker* worker, int slice);

    std::vector<std::unique_ptr<Worker>> m_workers;
    Body m_body = nullptr;
    void* m_context = nullptr;
};
