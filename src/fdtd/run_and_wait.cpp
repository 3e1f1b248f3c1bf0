#include "fdtd/run_and_wait.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "fdtd/fdtd.h"
#include "platform/notify.h"
#include "platform/threads.h"

namespace {
// The run's posted messages, drained by the thread that started it. Step
// reports nobody watches are dropped on the run thread, so that they wake
// nobody.
class RunMessages : public INotify {
public:
    explicit RunMessages(bool keepProgress) : m_keepProgress(keepProgress) {}

    void Post(uint32_t messageId) override
    {
        if (messageId == WM_RUN_PROGRESS && !m_keepProgress)
            return;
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
    const bool m_keepProgress;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<uint32_t> m_queue;
};

// Points the engine's messages at `messages` for as long as it lives.
class NotifyRedirect {
public:
    NotifyRedirect(CFDTD& engine, INotify& messages) : m_engine(engine), m_previous(engine.m_notifyWnd)
    {
        m_engine.m_notifyWnd = &messages;
    }
    ~NotifyRedirect() { m_engine.m_notifyWnd = m_previous; }
    NotifyRedirect(const NotifyRedirect&) = delete;
    NotifyRedirect& operator=(const NotifyRedirect&) = delete;

private:
    CFDTD& m_engine;
    INotify* m_previous;
};
} // namespace

RunOutcome RunAndWait(CFDTD& engine, const RunWatch& watch)
{
    RunMessages messages(static_cast<bool>(watch.progress));
    const NotifyRedirect redirect(engine, messages);
    if (!engine.StartRun()) {
        // Nothing runs and nothing will report back.
        engine.m_data->FreeGrid();
        return RunOutcome::Failed;
    }
    for (;;) {
        if (watch.cancelRequested && !engine.m_cancel && watch.cancelRequested())
            engine.m_cancel = true;
        const std::optional<uint32_t> id = messages.Next(watch.poll);
        if (!id)
            continue;
        if (*id == WM_RUN_PROGRESS)
            watch.progress(engine.m_step);
        else if (*id == WM_RUN_DONE)
            break;
    }
    // The run thread posts WM_RUN_DONE as its last message: collect it.
    engine.JoinRunThread();

    const RunOutcome outcome = FinishRun(engine, QueryPerformanceCounter());
    if (watch.ended)
        watch.ended(engine.m_step);
    if (outcome != RunOutcome::Complete)
        engine.m_data->FreeGrid(); // a cancelled run keeps nothing, even with every step done
    return outcome;
}
