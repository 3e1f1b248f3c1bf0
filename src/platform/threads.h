#pragma once
// Thread launching, processor affinity and the performance counter.
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

enum class ThreadPriority { Normal, TimeCritical };

// Starts `body` on a new thread. The priority and the ideal processor
// (-1 for none) are requests: a refusal by the system is ignored. Returns
// false when the thread could not be created.
bool LaunchThread(std::thread& out, std::function<void()> body,
                  ThreadPriority priority = ThreadPriority::Normal, int idealProcessor = -1);

// Test hook: the next `count` launches after `skip` successful ones fail as if
// the system had refused to create the thread. Reset with (0, 0).
void InjectThreadLaunchFailures(int skip, int count);

// The process affinity mask: bit n set when processor n may be used (the
// lowest 64 processors). False when it cannot be read.
bool GetProcessAffinityMask(uint64_t& mask);

// Every processor number the process may use, in increasing order (all of
// them, not only the lowest 64). At least one entry.
std::vector<int> UsableProcessors();

// Number of consecutive set bits from bit 0 within the low 16 bits, at most 4.
int ConsecutiveProcessorCount(uint64_t mask);

// Performance counter: a steady clock read in 100 ns ticks.
constexpr int64_t kPerformanceFrequency = 10'000'000;
int64_t QueryPerformanceCounter();
