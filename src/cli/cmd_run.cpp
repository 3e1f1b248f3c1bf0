#include "cli/cli_commands.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "case/aparam.h"
#include "cli/cli_case.h"
#include "cli/cli_messages.h"
#include "cli/notify_queue.h"
#include "cli/progress.h"
#include "fdtd/adata.h"
#include "fdtd/case_file.h"
#include "fdtd/fdtd.h"
#include "platform/archive.h"
#include "platform/threads.h"

namespace {
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int)
{
    g_interrupted = 1;
}

// Ctrl-C asks the run to cancel at its next step; the handler is restored
// when the command ends.
class InterruptGuard {
public:
    InterruptGuard()
    {
        g_interrupted = 0;
        struct sigaction sa {};
        sa.sa_handler = OnInterrupt;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &m_previous);
        sigaction(SIGTERM, &sa, &m_previousTerm);
    }
    ~InterruptGuard()
    {
        sigaction(SIGINT, &m_previous, nullptr);
        sigaction(SIGTERM, &m_previousTerm, nullptr);
    }

private:
    struct sigaction m_previous {};
    struct sigaction m_previousTerm {};
};

// The file the result goes to: --out as given, or the case's file name in
// the current folder. The stored name may come from a file of unknown origin,
// so only its last path component is used.
std::string OutputPath(const CliOptions& opts, CAParam& param)
{
    if (opts.out) {
        const std::string& out = *opts.out;
        const auto slash = out.find_last_of('/');
        const std::string name = slash == std::string::npos ? out : out.substr(slash + 1);
        if (name.empty() || name == "." || name == "..")
            throw CliFailure{kExitUsage, "--out must name a file, not \"" + out + "\""};
        param.m_fileName = name;
        return out;
    }
    std::string name = param.m_fileName;
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        throw CliFailure{kExitUsage, "the case has no usable file name; give one with --out"};
    return name;
}
} // namespace

int CmdRun(const CliOptions& opts)
{
    CAParam param;
    CAData data;
    PrepareValidCase(opts, param, data);
    const std::string outPath = OutputPath(opts, param);

    NotifyQueue queue;
    CFDTD engine;
    engine.m_param = &param;
    engine.m_data = &data;
    engine.m_notifyWnd = &queue;
    StderrMessages messages; // the set-up's refusals
    engine.m_messages = &messages;
    engine.m_kernelPath = KernelPath::Fast;
    engine.m_threadLimit = opts.threads.value_or(0);

    if (!engine.Setup())
        return kExitInvalidCase;

    const int64_t nodes = int64_t{param.m_xCells + 1} * (param.m_yCells + 1) * (param.m_zCells + 1);
    InterruptGuard interrupts;
    ProgressDisplay progress(stderr, isatty(STDERR_FILENO) == 1, nodes, param.m_stepCount);
    if (!engine.StartRun()) {
        data.FreeGrid();
        std::fprintf(stderr, "Running the simulation failed.\n");
        return kExitRunFailed;
    }

    bool done = false;
    while (!done) {
        if (g_interrupted && !engine.m_cancel)
            engine.m_cancel = true;
        const auto id = queue.Next(std::chrono::milliseconds(100));
        if (!id)
            continue;
        if (*id == WM_RUN_PROGRESS)
            progress.Update(engine.m_step);
        else if (*id == WM_RUN_DONE)
            done = true;
    }
    engine.JoinRunThread();

    // Completion, as the dialog decides it.
    const bool complete = engine.m_step == param.m_stepCount;
    data.m_valid = complete;
    engine.m_complete = complete;
    FinishRunTimer(engine.m_timer, QueryPerformanceCounter());
    param.m_computingTime = ComputingTimeText(engine.m_timer.elapsed);
    progress.Finish(engine.m_step);

    if (engine.m_cancel) {
        engine.m_cancel = false;
        data.FreeGrid();
        std::fprintf(stderr, "The simulation has been cancelled.\n");
        return kExitCancelled;
    }
    if (!complete) {
        data.FreeGrid();
        std::fprintf(stderr, "Running the simulation failed.\n");
        return kExitRunFailed;
    }

    try {
        SaveCaseFile(outPath, param, data);
    } catch (const std::exception& e) {
        throw CliFailure{kExitRunFailed, std::string("cannot write ") + outPath + ": " + e.what()};
    }
    std::printf("Computing Time %s\n", param.m_computingTime.c_str());
    std::printf("%d steps written to %s\n", param.m_stepCount, outPath.c_str());
    return kExitOk;
}
