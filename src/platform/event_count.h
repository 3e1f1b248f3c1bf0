#pragma once
// Sleeping until another thread says that a condition held elsewhere (a
// progress counter, a flag) may have become true.
//
// A waiter registers (PrepareWait), looks at its condition once more and,
// when it still does not hold, sleeps with the key it was given (Wait). A
// thread that has made a condition true calls NotifyAll: it wakes every
// registered waiter, and a Wait whose key is older than the notification
// returns at once, so that no wake-up is lost between a waiter's last look
// and its sleep. NotifyAll makes no system call when nobody is registered.
//
// The condition's store and the waiter's look need no order of their own:
// PrepareWait and NotifyAll each put a full barrier between what comes
// before and after them.
#include <atomic>
#include <cstdint>

class EventCount {
public:
    using Key = uint32_t;

    EventCount() = default;
    EventCount(const EventCount&) = delete;
    EventCount& operator=(const EventCount&) = delete;

    // Registers the caller as a waiter; look at the condition after this.
    Key PrepareWait();
    // Ends a registration without sleeping (the condition held).
    void CancelWait();
    // Sleeps until a NotifyAll later than PrepareWait (at once when there
    // was one already), then ends the registration. May also return without
    // one: the caller looks at its condition again.
    void Wait(Key key);

    // Wakes the registered waiters, if any.
    void NotifyAll();

    // Registered waiters now (for tests and diagnostics).
    uint32_t Waiters() const { return m_waiters.load(std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> m_epoch{0};   // the word slept on: bumped by each NotifyAll that finds waiters
    std::atomic<uint32_t> m_waiters{0}; // registered waiters
};
