#pragma once
// The command line's receiver of the run's posted messages: a queue the main
// thread drains.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/notify.h"

class NotifyQueue : public INotify {
public:
    void Post(uint32_t messageId) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(messageId);
        }
        m_cond.notify_one();
    }

    // The next message, or nothing after `timeout`.
    std::optional<uint32_t> Next(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cond.wait_for(lock, timeout, [this] { return !m_queue.empty(); }))
            return std::nullopt;
        const uint32_t id = m_queue.front();
        m_queue.pop_front();
        return id;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<uint32_t> m_queue;
};
