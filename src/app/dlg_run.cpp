// Run control: Calculate, Cancel, and the run thread's progress and
// completion messages.
#include <QLineEdit>

#include "app/brackenholt_dlg.h"
#include "app/dlg_template.h"
#include "fdtd/run_outcome.h"
#include "platform/threads.h"

void CBrackenholtDlg::OnCalculate()
{
    if (RefuseWhileRunning())
        return;
    // An entry that cannot be read or a case that fails validation starts
    // nothing and leaves every display as it was: the last run's step, time,
    // bar and map stay, and so does the case they were drawn from (the
    // entries keep what was typed).
    const CAParam before = m_param;
    if (!UpdateData(true) || !ValidateCase()) {
        m_param = before;
        return;
    }
    m_param.m_computingTime.clear();
    m_progress.SetPos(0);
    UpdateData(false);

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
    EnableForRun(true);
}

void CBrackenholtDlg::OnCancel()
{
    m_engine.m_cancel = true;
}

void CBrackenholtDlg::OnRunMessage(uint32_t id)
{
    if (id == WM_RUN_PROGRESS)
        Guarded(&CBrackenholtDlg::OnRunProgress);
    else if (id == WM_RUN_DONE)
        Guarded(&CBrackenholtDlg::OnRunDone);
}

void CBrackenholtDlg::OnRunProgress()
{
    // Only the progress group changes: the entries show the case the run
    // reads and are not rewritten.
    WriteInt(kIdStep, m_engine.m_step);
    WriteInt(kIdStepCount, m_param.m_stepCount);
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

    // Complete, cancelled or failed, as the command line decides it too: the
    // grid kept or released, the stopwatch stopped, the computing time stored.
    const RunOutcome outcome = FinishRun(m_engine, QueryPerformanceCounter());
    // A kept grid (every step ran, even if Cancel came at the last one) is
    // a field that no file holds yet.
    m_fieldUnsaved = m_data.m_valid;

    UpdateData(false);
    m_progress.SetPos(100);
    m_view.SetRunActive(false);
    EnableForRun(false);
    if (outcome == RunOutcome::Complete)
        m_view.Recompute();
    else
        m_messages->Show(RunOutcomeMessage(outcome));
    emit RunEnded();
}

void CBrackenholtDlg::EnableForRun(bool running)
{
    for (const TemplateControl& c : MainDialogTemplate()) {
        const bool progress = c.id == kIdStep || c.id == kIdStepCount || c.id == kIdComputingTime;
        const bool readsCase = c.id == kIdCalculate || c.id == kIdSave || c.id == kIdOpen || c.id == kIdPrint
                               || c.id == kIdRedraw || c.id == kIdFieldAccuracy;
        if ((c.kind == ControlKind::Entry && !progress) || readsCase)
            Control(c.id)->setEnabled(!running);
    }
}
