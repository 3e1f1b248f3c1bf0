#include "export/slab_workers.h"

#include <algorithm>

#include "platform/threads.h"

SlabWorkers::SlabWorkers(int threads)
{
    for (int t = 0; t < threads; ++t) {
        std::thread worker;
        if (!LaunchThread(worker, [this, t] { Serve(t); }))
            break;
        m_threads.push_back(std::move(worker));
    }
}

SlabWorkers::~SlabWorkers()
{
    Wait();
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_begin.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

int SlabWorkers::DefaultThreads()
{
    return std::clamp(static_cast<int>(UsableProcessors().size()), 1, kMaxThreads);
}

void SlabWorkers::Start(const Job& job)
{
    Wait();
    if (m_threads.empty()) {
        job(0, 1);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_job = &job;
        m_running = static_cast<int>(m_threads.size());
        ++m_generation;
    }
    m_begin.notify_all();
}

void SlabWorkers::Wait()
{
    std::unique_lock lock(m_mutex);
    m_end.wait(lock, [this] { return m_running == 0; });
    m_job = nullptr;
}

void SlabWorkers::Serve(int part)
{
    uint64_t seen = 0;
    for (;;) {
        const Job* job = nullptr;
        int parts = 0;
        {
            std::unique_lock lock(m_mutex);
            m_begin.wait(lock, [&] { return m_stop || m_generation != seen; });
            if (m_stop)
                return;
            seen = m_generation;
            job = m_job;
            parts = static_cast<int>(m_threads.size());
        }
        (*job)(part, parts);
        {
            std::lock_guard lock(m_mutex);
            if (--m_running == 0)
                m_end.notify_all();
        }
    }
}

float* SlabBuffers::Get(int which, size_t values)
{
    if (m_values[which] < values) {
        m_slab[which].reset(); // the old one goes first: never three at a time
        m_slab[which].reset(new float[values]);
        m_values[which] = values;
    }
    return m_slab[which].get();
}

void StreamSlabs(SlabWorkers& workers, SlabBuffers& slabs, int planes, size_t planeValues, size_t slabBytes,
                 const SlabFill& fill, const SlabWrite& write)
{
    if (planes <= 0 || planeValues == 0)
        return;
    const size_t planeBytes = planeValues * sizeof(float);
    const int perSlab = static_cast<int>(std::clamp<size_t>(slabBytes / planeBytes, 1, static_cast<size_t>(planes)));
    float* const buffers[2] = {slabs.Get(0, perSlab * planeValues), slabs.Get(1, perSlab * planeValues)};
    SlabWorkers::Job jobs[2];
    auto begin = [&](int b, int first) {
        const int count = std::min(perSlab, planes - first);
        float* out = buffers[b];
        jobs[b] = [&fill, first, count, out](int part, int parts) { fill(first, count, out, part, parts); };
        workers.Start(jobs[b]);
    };
    int b = 0;
    begin(b, 0);
    for (int first = 0; first < planes; first += perSlab, b ^= 1) {
        workers.Wait();
        const int next = first + perSlab;
        if (next < planes)
            begin(b ^ 1, next);
        try {
            write(buffers[b], first, std::min(perSlab, planes - first));
        } catch (...) {
            workers.Wait(); // the slab being filled is ours to free
            throw;
        }
    }
}
