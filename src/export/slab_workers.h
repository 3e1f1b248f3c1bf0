#pragma once
// A few threads that fill the slabs of an export while the caller writes
// the one before: each job is split into as many parts as there are
// threads, and the caller waits for all of them before it uses the slab.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class SlabWorkers {
public:
    // A part of a job: `part` of `parts`, both fixed for the job.
    using Job = std::function<void(int part, int parts)>;

    // `threads` workers, fewer when the system refuses some; with none the
    // jobs run on the caller's thread inside Start.
    explicit SlabWorkers(int threads); // 0: DefaultThreads()
    ~SlabWorkers();
    SlabWorkers(const SlabWorkers&) = delete;
    SlabWorkers& operator=(const SlabWorkers&) = delete;

    // Begins `job` on every worker and returns; the job must not throw and
    // must stay alive until Wait returns.
    void Start(const Job& job);
    // Returns when the job begun last has ended in every part.
    void Wait();
    // Whether it has, without waiting.
    bool Idle();
    int Threads() const { return static_cast<int>(m_threads.size()); }

    // The workers an export uses on this machine: the usable processors,
    // at most kMaxThreads.
    static int DefaultThreads();
    static constexpr int kMaxThreads = 8;

private:
    void Serve(int part);

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_begin, m_end;
    const Job* m_job = nullptr;
    uint64_t m_generation = 0;
    int m_running = 0;
    bool m_stop = false;
};

// The two slabs a stream holds, kept from one array to the next (fresh
// memory costs the system a page clearing for every page).
class SlabBuffers {
public:
    // Slab `which` (0 or 1), room for at least `values` floats; its old
    // values are not kept.
    float* Get(int which, size_t values);

private:
    std::unique_ptr<float[]> m_slab[2];
    size_t m_values[2] = {0, 0};
};

// Streamed arrays, one after the other: each of `planes` planes of
// `planeValues` floats, filled a slab of whole planes at a time by the
// workers (each worker its share of the slab) and handed to `write` on the
// caller's thread in order, the next slab (of the same array or the next
// one) being filled while one is written. A slab holds at most `slabBytes`
// (one plane at least); two slabs are held at a time.
using SlabFill = std::function<void(int first, int count, void* out, int part, int parts)>;
using SlabWrite = std::function<void(const float* values, int first, int count)>;
struct SlabArray {
    int planes = 0;
    size_t planeValues = 0;
    SlabFill fill;
    SlabWrite write;
};
void StreamSlabs(SlabWorkers& workers, SlabBuffers& buffers, const std::vector<SlabArray>& arrays,
                 size_t slabBytes);
