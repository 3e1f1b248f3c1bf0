/*
 * Starts threads with a wished priority and processor, lists usable processors and reads a steady
 * clock. LaunchThread first asks InjectedFailure, whose two process-wide counters
 * InjectThreadLaunchFailures sets; the new thread then applies its own requests before it runs the
 * body.
 */
#include "platform/threads.h"

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <system_error>

namespace {
std::atomic<int> g_failSkip{0};
std::atomic<int> g_failCount{0};

// With skip 2 and count 1, two launches pass, the third fails and later ones pass again. While
// count is 0, skip is not used up.
bool InjectedFailure()
{
    if (g_failCount.load() <= 0)
        return false;
    if (g_failSkip.load() > 0) {
        g_failSkip.fetch_sub(1);
        return false;
    }
    g_failCount.fetch_sub(1);
    return true;
}

void ApplyRequests(ThreadPriority priority, int idealProcessor)
{
    if (priority == ThreadPriority::TimeCritical) {
        // A raised (negative) nice value for this thread only. Real-time
        // scheduling is deliberately not used: a compute-bound thread under a
        // real-time policy can starve the rest of the machine. Without the
        // privilege the request is refused and the thread keeps its priority.
        (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -10);
    }
    if (idealProcessor >= 0 && idealProcessor < CPU_SETSIZE) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(idealProcessor, &set);
        (void)pthread_setaffinity_np(pthread_self(), sizeof set, &set);
    }
}
} // namespace

void InjectThreadLaunchFailures(int skip, int count)
{
    // The skip goes in first: from a count of 0 the hook stays idle until both values are in
    // place.
    g_failSkip = skip;
    g_failCount = count;
}

bool LaunchThread(std::thread& out, std::function<void()> body, ThreadPriority priority, int idealProcessor)
{
    if (InjectedFailure())
        return false;
    try {
        // The requests are made inside the new thread because they act on the calling thread.
        // `out` must not hold a joinable thread, since assigning over one ends the program.
        out = std::thread([body = std::move(body), priority, idealProcessor] {
            ApplyRequests(priority, idealProcessor);
            body();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool GetProcessAffinityMask(uint64_t& mask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return false;
    mask = 0;
    for (int n = 0; n < 64; ++n)
        if (CPU_ISSET(n, &set))
            mask |= uint64_t{1} << n;
    return true;
}

std::vector<int> UsableProcessors()
{
    std::vector<int> result;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int n = 0; n < CPU_SETSIZE; ++n)
            if (CPU_ISSET(n, &set))
                result.push_back(n);
    }
    // Callers may count on at least one entry, so a failed query gives processor 0.
    if (result.empty())
        result.push_back(0);
    return result;
}

int ConsecutiveProcessorCount(uint64_t mask)
{
    // Counting stops at the first clear bit: mask 0b1011 gives 2.
    int count = 0;
    while (count < 4 && count < 16 && (mask >> count) & 1u)
        ++count;
    return count;
}

int64_t QueryPerformanceCounter()
{
    using namespace std::chrono;
    // The cast drops part ticks: 1234 ns is 12 ticks.
    return duration_cast<duration<int64_t, std::ratio<1, kPerformanceFrequency>>>(
               steady_clock::now().time_since_epoch())
        .count();
}
