// Run control: Calculate, Cancel, and the run thread's progress and
// completion messages.
#include <QLineEdit>

#include "app/brackenholt_dlg.h"
#include "app/dlg_template.h"
#include "platform/threads.h"

void CBrackenholtDlg::OnCalculate()
{
    if (RefuseWhileRunning())
        return;
    UpdateData(true);
    m_param.m_computingTime.clear();
    m_progress.SetPos(0);
    UpdateData(false);
    if (!ValidateCase())
        return;

    // From here the grid is re-allocated and written by the run: the view
    // reads no cells until the run has ended.
    m_view.SetRunActive(true);
    const bool ready = m_engine.Setup();
    UpdateData(false);
    if (!ready) {
        m_view.SetRunActive(false);
        return;
    }
    if (!m_engine.StartRun()) {
        // The run thread could not be created: nothing runs, nothing will
        // report back.
        m_data.FreeGrid();
        m_view.SetRunActive(false);
        m_messages->Show("Running the simulation failed.");
        return;
    }
}

void CBrackenholtDlg::OnCancel()
{
    m_engine.m_cancel = true;
}

void CBrackenholtDlg::OnRunMessage(uint32_t id)
{
    if (id == WM_RUN_PROGRESS)
        OnRunProgress();
    else if (id == WM_RUN_DONE)
        OnRunDone();
}

void CBrackenholtDlg::OnRunProgress()
{
    UpdateData(false);
    const int64_t step = m_engine.m_step;
    m_progress.SetPos(static_cast<int32_t>(step * 100 / (int64_t{m_param.m_stepCount} + 1)));
    Control(kIdStep)->repaint();
    Control(kIdStepCount)->repaint();
}

void CBrackenholtDlg::OnRunDone()
{
    if (m_closing)
        return; // Quit or Close is waiting for the run
    // The run thread posts this as its last act: collect it.
    m_engine.JoinRunThread();

    const bool complete = m_engine.m_step == m_param.m_stepCount;
    if (complete) {
        m_data.m_valid = true;
        m_engine.m_complete = true;
    } else {
        m_data.FreeGrid();
        m_engine.m_complete = false;
    }
    FinishRunTimer(m_engine.m_timer, QueryPerformanceCounter());
    m_param.m_computingTime = ComputingTimeText(m_engine.m_timer.elapsed);

    UpdateData(false);
    m_progress.SetPos(100);
    m_view.SetRunActive(false);
    if (m_engine.m_cancel) {
        m_engine.m_cancel = false;
        m_messages->Show("The simulation has been cancelled.");
    } else if (m_engine.m_complete) {
        m_view.Recompute();
    } else {
        m_messages->Show("Running the simulation failed.");
    }
    emit RunEnded();
}
