#include "fdtd/fast/slice_pool.h"

#include "platform/cpu.h"
#include "platform/threads.h"

namespace {
using Clock = std::chrono::steady_clock;

// How long a thread watches a counter before it sleeps on it: longer than
// the usual wait between two passes (the run thread's work between passes,
// and most of the slices' imbalance), short enough that a thread whose
// processor is wanted by another (a thread of another program, or the run
// thread itself when the system has put it beside a worker) gives it up
// soon. The watch only spins: offering the processor at every look is a
// trip through the system each time.
constexpr auto kWatch = std::chrono::microseconds(100);

// Watches `word` until `done(value)` holds or the watch time is over; true
// when it holds.
template <typename T, typename Done>
bool Watch(const std::atomic<T>& word, Done done)
{
    if (done(word.load(std::memory_order_acquire)))
        return true;
    const auto start = Clock::now();
    for (;;) {
        for (int n = 0; n < 64; ++n) {
            if (done(word.load(std::memory_order_acquire)))
                return true;
            CpuRelax();
        }
        if (Clock::now() - start >= kWatch)
            return false;
    }
}

// Sleeps on `bell` until `done(word)` holds (after a Watch that failed).
// The bell is rung after every change of the word that can make it hold.
template <typename T, typename Done>
void Sleep(const std::atomic<T>& word, EventCount& bell, Done done)
{
    for (;;) {
        const EventCount::Key key = bell.PrepareWait();
        if (done(word.load(std::memory_order_acquire))) {
            bell.CancelWait();
            return;
        }
        bell.Wait(key);
    }
}
} // namespace

std::atomic<uint64_t> SlicePool::s_awaitSleeps{0};

SlicePool::~SlicePool()
{
    Stop();
}

bool SlicePool::Start(int count, const std::vector<int>& processors, Body body, void* context)
{
    Stop();
    if (count < 2)
        return false;
    m_body = body;
    m_context = context;
    m_stop = false;
    m_timing.assign(static_cast<size_t>(count), Timing{});
    m_bells = std::make_unique<Bell[]>(static_cast<size_t>(count));
    m_workers.resize(static_cast<size_t>(count - 1));
    m_count = count;
    for (int s = 1; s < count; ++s) {
        const int ideal = s < static_cast<int>(processors.size()) ? processors[static_cast<size_t>(s)] : -1;
        if (!LaunchThread(m_workers[static_cast<size_t>(s - 1)].thread, [this, s] { Loop(this, s); },
                          ThreadPriority::Normal, ideal)) {
            Stop();
            return false;
        }
    }
    return true;
}

void SlicePool::RunBody(int slice)
{
    const auto t0 = Clock::now();
    m_body(m_context, slice, m_stop);
    Timing& t = m_timing[static_cast<size_t>(slice)];
    t.lag = std::chrono::duration<double>(t0 - m_passStart).count();
    t.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
}

void SlicePool::Loop(SlicePool* pool, int slice)
{
    uint32_t seen = 0;
    for (;;) {
        // Wait for the next pass: watch, then sleep until it is posted.
        auto posted = [seen](uint32_t v) { return v != seen; };
        if (!Watch(pool->m_pass, posted))
            Sleep(pool->m_pass, pool->m_passBell, posted);
        seen = pool->m_pass.load(std::memory_order_acquire);
        if (pool->m_stop.load(std::memory_order_acquire))
            break;
        pool->RunBody(slice);
        if (pool->m_pending.fetch_sub(1, std::memory_order_acq_rel) == 1)
            pool->m_doneBell.NotifyAll();
    }
}

void SlicePool::RunPass()
{
    m_passStart = Clock::now();
    m_pending.store(m_count - 1, std::memory_order_relaxed);
    m_pass.fetch_add(1, std::memory_order_release); // publishes the pass (and its data)
    m_passBell.NotifyAll();

    RunBody(0);

    auto allDone = [](int v) { return v == 0; };
    if (!Watch(m_pending, allDone))
        Sleep(m_pending, m_doneBell, allDone);
    std::atomic_thread_fence(std::memory_order_acquire);
}

void SlicePool::Stop()
{
    if (m_workers.empty() && m_count == 0)
        return;
    m_stop.store(true, std::memory_order_release);
    for (int s = 0; s < m_count; ++s)
        Wake(s);
    m_pass.fetch_add(1, std::memory_order_release);
    m_passBell.NotifyAll();
    for (Worker& w : m_workers)
        if (w.thread.joinable())
            w.thread.join();
    m_workers.clear();
    m_count = 0;
}
