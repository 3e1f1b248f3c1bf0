#pragma once
// An unnamed auto-reset event: Set wakes one waiter (or the next one to
// arrive) and the successful wait consumes the signal.
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>

class AutoResetEvent {
public:
    AutoResetEvent() = default;
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void Set();
    void Reset();
    // Waits without time-out and consumes the signal.
    void Wait();
    // Waits at most `timeout`; true when the signal came (and was consumed).
    bool WaitFor(std::chrono::milliseconds timeout);
    // Non-blocking: consumes the signal if it is there.
    bool TryWait();

    // Waits until every event of the list is signalled, then consumes all of
    // them together (the semantics of a wait-for-all on auto-reset events).
    static void WaitAll(std::initializer_list<AutoResetEvent*> events);
    static void WaitAll(AutoResetEvent* const* events, int count);

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_signalled = false;
};
