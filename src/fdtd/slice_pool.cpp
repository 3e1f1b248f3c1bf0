#include "fdtd/slice_pool.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/threads.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace {
using Clock = std::chrono::steady_clock;
using Micro = std::chrono::microseconds;

// Watching the counter before blocking, in three stages:
// - spinning: the full time when processors are spare (see the header), a
//   moment otherwise;
// - short sleeps: gives the processor away (to the run thread, or to another
//   program) while still noticing the counter within tens of microseconds;
// - then the event's own wait, which needs the setter to wake the thread.
constexpr long kWorkerSpinUs = 500;
constexpr long kRunSpinUs = 200;
constexpr long kBriefSpinUs = 20;
constexpr long kNapUs = 20;
constexpr long kNappingUs = 3000;
// Processors that must stay free besides the workers for long spins to pay:
// one for the run thread, one for everything else on the machine.
constexpr int kSpareProcessors = 2;
// Timer slack of the threads that nap, in nanoseconds: the default 50 µs
// would stretch every nap.
constexpr unsigned long kNapSlackNs = 1000;

inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

bool Reached(const std::atomic<uint64_t>& counter, uint64_t target)
{
    return counter.load(std::memory_order_acquire) >= target;
}

// Watches `counter` until it reaches `target` or the stages run out.
void Watch(const std::atomic<uint64_t>& counter, uint64_t target, long spinUs)
{
    if (Reached(counter, target))
        return;
    const auto spinEnd = Clock::now() + Micro(spinUs);
    do {
        for (int n = 0; n < 128; ++n) {
            if (Reached(counter, target))
                return;
            Pause();
        }
    } while (Clock::now() < spinEnd);
    const auto napEnd = Clock::now() + Micro(kNappingUs);
    do {
        std::this_thread::sleep_for(Micro(kNapUs));
        if (Reached(counter, target))
            return;
    } while (Clock::now() < napEnd);
}

// The calling thread's timer slack (Linux), or 0 where there is none.
unsigned long TimerSlack()
{
#if defined(__linux__)
    const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    return slack > 0 ? static_cast<unsigned long>(slack) : 0;
#else
    return 0;
#endif
}

void SetTimerSlack(unsigned long ns)
{
#if defined(__linux__)
    if (ns > 0)
        (void)prctl(PR_SET_TIMERSLACK, ns, 0, 0, 0);
#else
    (void)ns;
#endif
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
    // The run thread naps too while the workers run; its slack is restored
    // by Stop.
    m_owner = std::this_thread::get_id();
    m_ownerSlack = TimerSlack();
    SetTimerSlack(kNapSlackNs);
    return true;
}

void SlicePool::Loop(SlicePool* pool, Worker* worker, int slice)
{
    SetTimerSlack(kNapSlackNs);
    uint64_t pass = 0;
    for (;;) {
        Watch(worker->started, pass + 1, pool->m_watch ? kWorkerSpinUs : kBriefSpinUs);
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
        // Without a spare processor the run thread shares one with a worker:
        // its naps would keep interrupting that worker, so it blocks at once.
        if (m_watch)
            Watch(worker.finished, m_pass, kRunSpinUs);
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
    if (m_ownerSlack > 0 && std::this_thread::get_id() == m_owner)
        SetTimerSlack(m_ownerSlack);
    m_ownerSlack = 0;
}
