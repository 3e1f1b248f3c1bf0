#include "platform/event_count.h"

#if defined(__linux__)
#include <climits>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {
// The system's sleep on a 32-bit word: returns when woken, at once when the
// word no longer holds `expected`, or spuriously.
void SleepWhileEqual(std::atomic<uint32_t>& word, uint32_t expected)
{
#if defined(__linux__)
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex is a plain 32-bit word");
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
#else
    word.wait(expected, std::memory_order_acquire);
#endif
}

void WakeAllSleepers(std::atomic<uint32_t>& word)
{
#if defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
#else
    word.notify_all();
#endif
}
} // namespace

EventCount::Key EventCount::PrepareWait()
{
    m_waiters.fetch_add(1, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return m_epoch.load(std::memory_order_acquire);
}

void EventCount::CancelWait()
{
    m_waiters.fetch_sub(1, std::memory_order_relaxed);
}

void EventCount::Wait(Key key)
{
    // The key was read after the registration; a notifier that missed the
    // waiter's condition saw the registration and has bumped the epoch, so
    // the sleep below returns at once or is woken.
    if (m_epoch.load(std::memory_order_acquire) == key)
        SleepWhileEqual(m_epoch, key); // woken, or spuriously: the caller looks again
    m_waiters.fetch_sub(1, std::memory_order_relaxed);
}

void EventCount::NotifyAll()
{
    // Orders the caller's condition store before the look at the waiters.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_waiters.load(std::memory_order_relaxed) == 0)
        return;
    m_epoch.fetch_add(1, std::memory_order_seq_cst);
    WakeAllSleepers(m_epoch);
}
