#include "fdtd/slice_pool.h"

#include "platform/threads.h"

SlicePool::~SlicePool()
{
    Stop();
}

bool SlicePool::Start(int count, const std::vector<int>& processors, Body body, void* context)
{
    Stop();
    m_body = body;
    m_context = context;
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
    for (;;) {
        worker->start.Wait();
        if (worker->stop.load(std::memory_order_acquire))
            break;
        pool->m_body(pool->m_context, slice, worker->stop);
        worker->done.Set();
    }
    worker->done.Set();
}

void SlicePool::RunPass()
{
    for (auto& worker : m_workers) {
        worker->done.Reset();
        worker->start.Set();
    }
    for (auto& worker : m_workers)
        worker->done.Wait();
}

void SlicePool::Stop()
{
    // Every worker in the list was launched; each sets its done event as it
    // leaves, and is joined before its control block goes.
    for (auto& worker : m_workers) {
        worker->done.Reset();
        worker->stop.store(true, std::memory_order_release);
        worker->start.Set();
    }
    for (auto& worker : m_workers)
        worker->done.Wait();
    for (auto& worker : m_workers)
        if (worker->thread.joinable())
            worker->thread.join();
    m_workers.clear();
}
