// The four workers of a reference run: two share each field update by x
// half. Each is driven by its own start event and answers on its done event.
#include "case/aparam.h"
#include "fdtd/fdtd.h"
#include "platform/threads.h"

namespace {
// Ends worker `t` after it has been told to stop, and releases its start event.
void Collect(CFieldThread& t)
{
    if (t.m_thread.joinable())
        t.m_thread.join();
    // The start event is released here, once the thread has ended, rather
    // than by the worker on its way out: the run thread may still be inside
    // the Set that woke it.
    delete t.m_startEvent;
    t.m_startEvent = nullptr;
    t.m_doneEvent = nullptr;
    t.m_stop = false;
}
} // namespace

void CFDTD::WorkerLoop(int w)
{
    CFieldThread& t = m_workers[w];
    for (;;) {
        t.m_startEvent->Wait();
        if (t.m_stop)
            break;
        if (!RunHalf(w))
            break;
        t.m_doneEvent->Set();
    }
    t.m_doneEvent->Set();
}

bool CFDTD::StartWorkers()
{
    for (int w = 0; w < 4; ++w) {
        m_workerDone[w] = new AutoResetEvent;
        CFieldThread& t = m_workers[w];
        t.m_idealProcessor = m_param->m_processorCount - (w % 2);
        t.m_stop = false;
        t.m_startEvent = new AutoResetEvent;
        t.m_doneEvent = m_workerDone[w];
        if (LaunchThread(t.m_thread, [this, w] { WorkerLoop(w); }, ThreadPriority::Normal, t.m_idealProcessor))
            continue;

        // Worker w could not be created: undo it, then stop the ones already
        // running and wait for them, since each sets its done event on its way
        // out and the event must outlive that.
        delete t.m_startEvent;
        t.m_startEvent = nullptr;
        t.m_doneEvent = nullptr;
        delete m_workerDone[w];
        m_workerDone[w] = nullptr;
        for (int v = w - 1; v >= 0; --v) {
            m_workers[v].m_stop = true;
            m_workers[v].m_startEvent->Set();
        }
        for (int v = w - 1; v >= 0; --v) {
            Collect(m_workers[v]);
            delete m_workerDone[v];
            m_workerDone[v] = nullptr;
        }
        return false;
    }
    return true;
}

void CFDTD::WorkerPass(int first)
{
    AutoResetEvent* done[2] = {m_workerDone[first], m_workerDone[first + 1]};
    done[0]->Reset();
    done[1]->Reset();
    m_workers[first].m_startEvent->Set();
    m_workers[first + 1].m_startEvent->Set();
    AutoResetEvent::WaitAll(done, 2);
}

void CFDTD::StopWorkers()
{
    for (int w = 0; w < 4; ++w) {
        m_workerDone[w]->Reset();
        CFieldThread& t = m_workers[w];
        if (t.m_startEvent) {
            t.m_stop = true;
            t.m_startEvent->Set();
        }
    }
    AutoResetEvent::WaitAll(m_workerDone, 4);
    for (int w = 0; w < 4; ++w) {
        Collect(m_workers[w]);
        delete m_workerDone[w];
        m_workerDone[w] = nullptr;
    }
}
