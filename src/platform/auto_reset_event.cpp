#include "platform/auto_reset_event.h"

#include <vector>

void AutoResetEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = true;
    }
    m_cond.notify_all();
}

void AutoResetEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
}

void AutoResetEvent::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait(lock, [this] { return m_signalled; });
    m_signalled = false;
}

bool AutoResetEvent::WaitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_cond.wait_for(lock, timeout, [this] { return m_signalled; }))
        return false;
    m_signalled = false;
    return true;
}

bool AutoResetEvent::TryWait()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_signalled)
        return false;
    m_signalled = false;
    return true;
}

void AutoResetEvent::WaitAll(std::initializer_list<AutoResetEvent*> events)
{
    WaitAll(events.begin(), static_cast<int>(events.size()));
}

void AutoResetEvent::WaitAll(AutoResetEvent* const* events, int count)
{
    // Each event is only ever consumed by this waiter (a done event belongs to
    // one run thread), so waiting for them one after another and consuming
    // each is equivalent to an atomic wait-for-all.
    for (int i = 0; i < count; ++i)
        events[i]->Wait();
}
