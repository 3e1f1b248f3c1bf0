/*
 * Computes the field of a validated case and saves the case with its grid in one file. CmdRun
 * settles the output target first, sets up the engine, prints the plan on stderr and then waits in
 * RunAndWait, which calls back for progress and for cancel requests. Only a complete run reaches
 * the save; any other outcome returns its exit code before it. The engine holds pointers to
 * objects on CmdRun's stack, so they must stay in place for the whole run.
 */
#include <chrono>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "case/aparam.h"
#include "cli/interrupt_guard.h"
#include "cli/cli_case.h"
#include "cli/cli_messages.h"
#include "cli/command.h"
#include "cli/output_target.h"
#include "cli/progress.h"
#include "cli/run_summary.h"
#include "cli/terminal_text.h"
#include "fdtd/store/adata.h"
#include "fdtd/store/case_file.h"
#include "fdtd/fdtd.h"
#include "fdtd/run_and_wait.h"
#include "fdtd/run_outcome.h"
#include "platform/archive.h"
#include "platform/threads.h"

namespace {
int CmdRun(const CliOptions& opts)
{
    CAParam param;
    CAData data;
    PrepareValidCase(opts, param, data);
    // Checked before the grid is allocated and long before the first step.
    const OutputTarget target = ChooseOutput(opts, param.m_fileName);
    param.m_fileName = target.fileName;

    CFDTD engine;
    engine.m_param = &param;
    engine.m_data = &data;
    StderrMessages messages; // the set-up's refusals
    engine.m_messages = &messages;
    engine.m_kernelPath = KernelPath::Fast;
    // Here and in the call of PlanThreads below, 0 stands for a missing --threads, so the engine
    // and the printed plan start from the same limit.
    engine.m_threadLimit = opts.threads.value_or(0);

    if (!engine.Setup())
        return ExitCodeOf(RunOutcome::Refused);

    RunPlan plan = PlanThreads(opts.threads.value_or(0), static_cast<int>(UsableProcessors().size()));
    plan.output = target.path;
    const std::string summary = RunSummary(param, data, plan);
    // The summary is cut at its line breaks and printed line by line. Text after the last line
    // break is not printed, so RunSummary has to end its last line with one too.
    for (size_t from = 0, end; (end = summary.find('\n', from)) != std::string::npos; from = end + 1)
        PrintLine(stderr, summary.substr(from, end - from));

    // Each axis has one node more than cells. The product is 64-bit from its first factor on: 1300
    // cells a side give 1301 x 1301 x 1301 = 2202073901 nodes, more than a 32-bit int holds.
    const int64_t nodes = int64_t{param.m_xCells + 1} * (param.m_yCells + 1) * (param.m_zCells + 1);
    // Ctrl-C and SIGTERM cancel the run at its next step; during the save
    // they are noted and the save finishes.
    InterruptGuard interrupts;
    ProgressDisplay progress(stderr, isatty(STDERR_FILENO) == 1, nodes, param.m_stepCount);
    RunWatch watch;
    watch.poll = std::chrono::milliseconds(100);
    watch.cancelRequested = [] { return InterruptGuard::Interrupted(); };
    watch.progress = [&progress](int step) { progress.Update(step); };
    watch.ended = [&progress](int step) { progress.Finish(step); };
    const RunOutcome outcome = RunAndWait(engine, watch);
    if (outcome != RunOutcome::Complete) {
        PrintLine(stderr, RunOutcomeMessage(outcome));
        return ExitCodeOf(outcome);
    }

    // An interrupt from here on lets the save finish: the old file is
    // replaced only by a complete new one, and the exit code tells.
    try {
        SaveCaseFile(target.path, param, data, !target.nameFromCase);
    } catch (const std::exception& e) {
        throw CliFailure{kExitRunFailed, e.what()};
    }
    PrintLine(stdout, "Computing Time " + param.m_computingTime);
    if (InterruptGuard::Interrupted())
        PrintLine(stderr, "tallowmere-cli: interrupted while saving; the save was finished first");
    PrintLine(stdout, std::to_string(param.m_stepCount) + " steps written to " + target.path);
    // An interrupt that came too late to stop the run still gives 130, although the file is
    // complete.
    return ExitCodeOf(InterruptGuard::Interrupted() ? RunOutcome::Cancelled : RunOutcome::Complete);
}
} // namespace

CommandSpec RunCommand()
{
    return {"run", "Compute the field and save the case with its grid.",
            "Prints a summary of the run on stderr before the first step, then the\n"
            "progress; Ctrl-C or SIGTERM cancels (exit 130, nothing written).\n",
            [](CLI::App& c, CliOptions& o) {
                AddCaseArguments(c, o);
                AddOutputOptions(c, o);
                AddThreadsOption(c, o);
            },
            CmdRun};
}
