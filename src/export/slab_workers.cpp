/*
 * Runs one job at a time on a fixed set of threads, and streams arrays on top of that. Start
 * publishes the job under m_mutex and raises m_generation; each Serve loop notices the new number,
 * runs its part and lowers m_running, and Wait returns once that is zero. StreamSlabs fills one
 * buffer this way while the caller writes the other.
 */
#include "export/slab_workers.h"

#include <algorithm>

#include "platform/threads.h"

SlabWorkers::SlabWorkers(int threads)
{
    if (threads <= 0)
        threads = DefaultThreads();
    for (int t = 0; t < threads; ++t) {
        std::thread worker;
        if (!LaunchThread(worker, [this, t] { Serve(t); }))
            break;
        m_threads.push_back(std::move(worker));
    }
}

SlabWorkers::~SlabWorkers()
{
    // Comes before m_stop is set, because Serve tests m_stop first and would leave a job just
    // begun undone.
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
    // m_running stays 0 here, so Wait and Idle see the job as ended.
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

bool SlabWorkers::Idle()
{
    std::lock_guard lock(m_mutex);
    return m_running == 0;
}

void SlabWorkers::Serve(int part)
{
    // Equal to the initial m_generation, so a worker sleeps until the first Start. Comparing
    // numbers also keeps a worker that ends early from running the same job twice.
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

void StreamSlabs(SlabWorkers& workers, SlabBuffers& slabs, const std::vector<SlabArray>& arrays,
                 size_t slabBytes)
{
    // Every slab of every array in writing order: array, first plane, count.
    struct Slab {
        const SlabArray* array;
        int first, count;
    };
    std::vector<Slab> order;
    size_t most = 0;
    for (const SlabArray& a : arrays) {
        if (a.planes <= 0 || a.planeValues == 0)
            continue;
        const size_t planeBytes = a.planeValues * sizeof(float);
        // Slabs of 10 MB with planes of 3 MB hold 3 planes, so 10 planes go as 3, 3, 3 and 1. A
        // plane larger than slabBytes still gets a slab of its own.
        const int perSlab = static_cast<int>(std::clamp<size_t>(slabBytes / planeBytes, 1, size_t(a.planes)));
        for (int first = 0; first < a.planes; first += perSlab)
            order.push_back({&a, first, std::min(perSlab, a.planes - first)});
        // The largest slab of all arrays, so neither buffer has to grow while the other is in use.
        most = std::max(most, perSlab * a.planeValues);
    }
    if (order.empty())
        return;
    float* const buffers[2] = {slabs.Get(0, most), slabs.Get(1, most)};
    // Start keeps only a pointer to the job, so the jobs live here and not inside begin.
    SlabWorkers::Job jobs[2];
    auto begin = [&](size_t n) {
        const Slab slab = order[n];
        float* out = buffers[n % 2];
        jobs[n % 2] = [slab, out](int part, int parts) { slab.array->fill(slab.first, slab.count, out, part, parts); };
        workers.Start(jobs[n % 2]);
    };
    begin(0);
    for (size_t n = 0; n < order.size(); ++n) {
        // After this slab n is complete, and n + 1 can go into the other buffer, whose slab n - 1
        // was already written in the previous round.
        workers.Wait();
        if (n + 1 < order.size())
            begin(n + 1);
        try {
            order[n].array->write(buffers[n % 2], order[n].first, order[n].count);
        } catch (...) {
            workers.Wait(); // the slab being filled is ours to free
            throw;
        }
    }
}
