// The engine object's lifetime and its stored record.
#include "fdtd/fdtd.h"

#include "platform/archive.h"

CFieldThread::~CFieldThread()
{
    // A worker still running here means its run was never stopped; end it
    // rather than leave a joinable thread behind.
    if (m_thread.joinable()) {
        m_stop = true;
        if (m_startEvent)
            m_startEvent->Set();
        m_thread.join();
    }
    delete m_startEvent;
    m_startEvent = nullptr;
}

CFDTD::~CFDTD()
{
    // The run thread writes into this object until it ends: stop it and wait.
    if (m_runThread.joinable()) {
        m_stopRequest = true;
        m_runThread.join();
    }
    for (AutoResetEvent*& done : m_workerDone) {
        delete done;
        done = nullptr;
    }
}

void CFDTD::Serialize(Archive& ar)
{
    if (ar.IsStoring())
        ar.WriteInt32(m_revision);
    else
        m_revision = ar.ReadInt32();
}
