#pragma once
// Cases, a recording owner window and an engine bundle for the engine's tests.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "case/aparam.h"
#include "case/validate.h"
#include "fdtd/store/adata.h"
#include "fdtd/fdtd.h"
#include "platform/notify.h"
#include "platform/threads.h"
#include "support/recording_messages.h"
#include "support/small_case.h"

namespace engine_test {

// The default case, validated.
inline CAParam DefaultCase(int inclination = 0)
{
    CAParam p;
    p.m_inclination = inclination;
    RecordingMessages messages;
    EXPECT_TRUE(Validate(p, messages)) << (messages.shown.empty() ? "" : messages.shown.front());
    return p;
}

// The tests' small case (support/small_case.h), with the dipole's
// inclination and burial depth of the test.
inline CAParam SmallCase(int inclination = 0, int burialDepth = 50)
{
    CAParam p = small_case::Inputs();
    p.m_burialDepth = burialDepth;
    p.m_inclination = inclination;
    return small_case::Validated(p);
}

// Only the cell counts, for tests of the kernels and the boundary on grids
// that validation would not accept.
inline CAParam GridOnly(int nx, int ny, int nz)
{
    CAParam p;
    p.m_xCells = nx;
    p.m_yCells = ny;
    p.m_zCells = nz;
    return p;
}

// The owner window of a run: records the posted ids. `hook`, when set, is
// called on the posting thread after the id was recorded, with the id and
// the number of ids recorded so far.
class RecordingNotify : public INotify {
public:
    void Post(uint32_t id) override
    {
        size_t count;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ids.push_back(id);
            count = m_ids.size();
        }
        m_cond.notify_all();
        if (hook)
            hook(id, count);
    }

    std::vector<uint32_t> Ids()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ids;
    }

    // Waits until WM_RUN_DONE has been posted.
    void WaitForDone()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait(lock, [this] {
            for (uint32_t id : m_ids)
                if (id == WM_RUN_DONE)
                    return true;
            return false;
        });
    }

    size_t Count(uint32_t id)
    {
        size_t n = 0;
        for (uint32_t v : Ids())
            n += v == id;
        return n;
    }

    std::function<void(uint32_t id, size_t count)> hook;

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<uint32_t> m_ids;
};

// A case, its grid store and an engine wired together as the dialog does.
// The engine is the last member, so it is gone (its run thread joined)
// before the store and the owner window it writes to.
struct Bench {
    explicit Bench(const CAParam& p) : param(p)
    {
        data.m_param = &param;
        engine.m_param = &param;
        engine.m_data = &data;
        engine.m_notifyWnd = &notify;
        engine.m_messages = &messages;
        engine.m_kernelPath = KernelPath::Reference;
    }

    CAParam param;
    CAData data;
    RecordingNotify notify;
    RecordingMessages messages;
    CFDTD engine;
};

inline bool SameCells(const CAData& a, const CAData& b)
{
    return a.m_cellCount == b.m_cellCount
        && std::memcmp(a.m_grid, b.m_grid, sizeof(FieldCell) * static_cast<size_t>(a.m_cellCount)) == 0;
}

// Runs a set-up case to its end and checks that every step ran and was
// reported, with WM_RUN_DONE last.
inline void RunToEnd(Bench& b)
{
    ASSERT_TRUE(b.engine.Setup());
    ASSERT_TRUE(b.engine.StartRun());
    b.engine.JoinRunThread();
    EXPECT_EQ(b.engine.m_step, b.param.m_stepCount);
    EXPECT_EQ(b.notify.Count(WM_RUN_PROGRESS), static_cast<size_t>(b.param.m_stepCount));
    EXPECT_EQ(b.notify.Ids().back(), WM_RUN_DONE);
}

// Starts a set-up run while thread launches after the first `skip` are
// refused (`count` of them), waits for its thread, and checks that it ended
// as a failed run: a lone WM_RUN_DONE with m_step 0, the stopped event set
// and nothing running any more.
inline void ExpectFailedStart(Bench& b, int skip, int count)
{
    InjectThreadLaunchFailures(skip, count);
    const bool started = b.engine.StartRun();
    b.engine.JoinRunThread();
    InjectThreadLaunchFailures(0, 0);
    ASSERT_TRUE(started);
    EXPECT_EQ(b.engine.m_step, 0);
    const std::vector<uint32_t> ids = b.notify.Ids();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], WM_RUN_DONE);
    EXPECT_TRUE(b.engine.m_stoppedEvent.TryWait());
    EXPECT_FALSE(b.engine.m_running);
}

} // namespace engine_test
