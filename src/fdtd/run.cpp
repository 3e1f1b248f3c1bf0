// The time loop with the dipole source, on the run thread, and the run
// interface the dialog and the command line use to start and stop it.
#include <cmath>

#include "case/aparam.h"
#include "fdtd/fdtd.h"
#include "fdtd/stepper.h"
#include "platform/threads.h"

// The amplitude of the edge values S and C. The moment K becomes a loop
// current over a loop area of √2·dx², the same at every inclination; the √2
// is part of the source's calibration, on which every stored field depends,
// and stays as it is.
// An edge value v written as −cb·v drives the current v·dx through the
// edge's cell face (the E update subtracts cb·J·dx for a current density
// J), so a current I needs v = I/dx. The ½ shares the moment between the
// two parallel loops of each pair (planes k and k + 1, planes i and i + 1).
float CFDTD::SourceAmplitude() const
{
    const float dx = m_param->m_cellSize;
    const double area = std::sqrt(2.0) * static_cast<double>(dx * dx);
    const float q = static_cast<float>(kSourceK / area);
    return q / dx * 0.5f;
}

float CFDTD::SourceValue(int n) const
{
    const float t = static_cast<float>(n) * m_data->m_dt;
    return static_cast<float>(std::sin(kOmega * static_cast<double>(t)));
}

void CFDTD::ApplySource(float S, float C)
{
    // Two one-cell current loops around the z axis of the dipole cell (the
    // S terms, planes k and k + 1) and two around its x axis (the C terms,
    // planes i and i + 1): a magnetic dipole along (cos θ, 0, sin θ).
    CAData& d = *m_data;
    const int i = m_param->m_dipoleX, j = m_param->m_dipoleY, k = m_param->m_dipoleZ;
    const LevelCoefficients& c0 = d.m_levelCoef[k];
    const LevelCoefficients& c1 = d.m_levelCoef[k + 1];
    d.Cell(i, j, k).ex = -S * c0.cbX;
    d.Cell(i, j, k).ey = (S - C) * c0.cbY;
    d.Cell(i, j, k).ez = C * c0.cbZ;
    d.Cell(i, j + 1, k).ex = S * c0.cbX;
    d.Cell(i, j + 1, k).ez = -C * c0.cbZ;
    d.Cell(i + 1, j, k).ey = -(S + C) * c0.cbY;
    d.Cell(i + 1, j, k).ez = C * c0.cbZ;
    d.Cell(i + 1, j + 1, k).ez = -C * c0.cbZ;
    d.Cell(i, j, k + 1).ex = -S * c1.cbX;
    d.Cell(i, j, k + 1).ey = (S + C) * c1.cbY;
    d.Cell(i, j + 1, k + 1).ex = S * c1.cbX;
    d.Cell(i + 1, j, k + 1).ey = (C - S) * c1.cbY;
}

void CFDTD::Post(uint32_t messageId)
{
    if (m_notifyWnd)
        m_notifyWnd->Post(messageId);
}

unsigned CFDTD::RunThreadProc(CFDTD* engine)
{
    if (!engine->Run())
        engine->m_stoppedEvent.Set();
    engine->m_running = false;
    return 0;
}

bool CFDTD::FailStart()
{
    // Without its threads the run cannot begin. Say so the same way a run
    // that ended early does, so that run control reports a failure instead
    // of waiting for a completion that never comes.
    m_step = 0;
    Post(WM_RUN_DONE);
    return false;
}

bool CFDTD::Run()
{
    m_startedEvent.Set();
    const std::unique_ptr<IStepper> stepper = ChooseStepper();
    if (!stepper)
        return FailStart();

    const float A = SourceAmplitude();
    const float Ac = static_cast<float>(std::cos(m_param->m_inclinationRad)) * A;
    const float As = static_cast<float>(std::sin(m_param->m_inclinationRad)) * A;
    const int stepCount = m_param->m_stepCount;
    for (int n = 0; n < stepCount; ++n) {
        if (m_cancel || m_stopRequest)
            break;
        const float s = SourceValue(n);
        if (!stepper->StepE(n, s * As, s * Ac) || !stepper->StepH(n))
            break;
        m_step = n + 1;
        Post(WM_RUN_PROGRESS);
    }
    stepper->Finish();

    Post(WM_RUN_DONE);
    if (m_stopRequest.exchange(false))
        m_stoppedEvent.Set();
    return true;
}

bool CFDTD::StartRun()
{
    if (m_running)
        return false; // a run is active: nothing to start
    JoinRunThread();  // the previous run's thread has ended; collect it

    m_cancel = false;
    m_complete = false;
    m_timer.frequency = kPerformanceFrequency;
    m_timer.startCount = QueryPerformanceCounter();
    m_timer.active = true;
    m_startedEvent.Reset();
    m_stoppedEvent.Reset();
    m_stopRequest = false;

    m_running = true;
    if (!LaunchThread(m_runThread, [this] { RunThreadProc(this); }, ThreadPriority::TimeCritical)) {
        // Nobody would ever set the started event: do not wait for it.
        m_running = false;
        m_timer.active = false;
        return false;
    }
    m_startedEvent.Wait();
    return true;
}

void CFDTD::StopAndWait()
{
    // Wait for the thread itself: a request that comes after the run's last
    // look at the flag would otherwise leave the waiter without a signal.
    if (m_running)
        m_stopRequest = true;
    JoinRunThread();
}

void CFDTD::JoinRunThread()
{
    if (m_runThread.joinable() && m_runThread.get_id() != std::this_thread::get_id())
        m_runThread.join();
}
