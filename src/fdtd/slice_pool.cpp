#include "fdtd/slice_pool.h"

#include <algorithm>
#include <chrono>

#include "platform/threads.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {
using Clock = std::chrono::steady_clock;

// How long each side watches the counter before blocking. The workers wait
// for the slowest of them plus the run thread's turn; the run thread, which
// waits for the worker that finished last time first, mostly for that one.
constexpr long kWorkerWatchUs = 500;
constexpr long kRunWatchUs = 200;
// Processors that must stay free besides the workers for watching to pay:
// one for the run thread, one for everything else on the machine.
constexpr int kSpareProcessors = 2;
constexpr int kPauses = 128;

inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Watches `counter` until it reaches `target` or `us` microseconds pass.
void Watch(const std::atomic<uint64_t>& counter, uint64_t target, long us)
{
    if (us <= 0 || counter.load(std::memory_order_acquire) >= target)
        return;
    const auto end = Clock::now() + std::chrono::microseconds(us);
    for (;;) {
        for (int n = 0; n < kPauses; ++n) {
            if (counter.load(std::memory_order_acquire) >= target)
                return;
            Pause();
        }
        if (Clock::now() >= end)
            return;
    }
}
} // namespace

SlicePool::~SlicePool()
{
    Stop();
}

bool SlicePool::Start(int count, const std::vector<int>& processors, Body body, void* context)
{
    Stop();
    m_body = body;
    m_context = context;
    m_pass = 0;
    m_watch = count + kSpareProcessors <= static_cast<int>(UsableProcessors().size());
    m_waitOrder.resize(static_cast<size_t>(count));
    for (int s = 0; s < count; ++s)
        m_waitOrder[static_cast<size_t>(s)] = count - 1 - s;
    m_workers.reserve(static_cast<size_t>(count));
    for (int s = 0; s < count; ++s) {
        m_workers.push_back(std::make_unique<Worker>());
        Worker* worker = m_workers.back().get();
        const int ideal = s < static_cast<int>(processors.size()) ? processors[static_cast<size_t>(s)] : -1;
        if (!LaunchThread(worker->thread, [this, worker, s] { Loop(this, worker, s); }, ThreadPriority::Normal,
                          ideal)) {
            m_workers.pop_back();
            Stop();
            return false;
        }
    }
    return true;
}

void SlicePool::Loop(SlicePool* pool, Worker* worker, int slice)
{
    uint64_t pass = 0;
    for (;;) {
        Watch(worker->started, pass + 1, pool->m_watch ? kWorkerWatchUs : 0);
        worker->start.Wait();
        ++pass;
        if (worker->stop.load(std::memory_order_acquire))
            break;
        const auto t0 = Clock::now();
        pool->m_body(pool->m_context, slice, worker->stop);
        const auto t1 = Clock::now();
        worker->lag = std::chrono::duration<double>(t0 - pool->m_passStart).count();
        worker->seconds = std::chrono::duration<double>(t1 - t0).count();
        worker->finished.store(pass, std::memory_order_release);
        worker->done.Set();
    }
    worker->finished.store(pass, std::memory_order_release);
    worker->done.Set();
}

void SlicePool::RunPass()
{
    ++m_pass;
    m_passStart = Clock::now();
    for (auto& worker : m_workers) {
        worker->done.Reset();
        worker->started.store(m_pass, std::memory_order_release);
        worker->start.Set();
    }
    for (int s : m_waitOrder) {
        Worker& worker = *m_workers[static_cast<size_t>(s)];
        Watch(worker.finished, m_pass, m_watch ? kRunWatchUs : 0);
        worker.done.Wait();
    }
    // Next time, the one that finished last first.
    std::sort(m_waitOrder.begin(), m_waitOrder.end(), [this](int a, int b) {
        const Worker& wa = *m_workers[static_cast<size_t>(a)];
        const Worker& wb = *m_workers[static_cast<size_t>(b)];
        return wa.lag + wa.seconds > wb.lag + wb.seconds;
    });
}

void SlicePool::Stop()
{
    // Every worker in the list was launched; each sets its done event as it
    // leaves, and is joined before its control block goes.
    ++m_pass;
    for (auto& worker : m_workers) {
        worker->done.Reset();
        worker->stop.store(true, std::memory_order_release);
        worker->started.store(m_pass, std::memory_order_release);
        worker->start.Set();
    }
    for (auto& worker : m_workers)
        worker->done.Wait();
    for (auto& worker : m_workers)
        if (worker->thread.joinable())
            worker->thread.join();
    m_workers.clear();
    m_waitOrder.clear();
}
