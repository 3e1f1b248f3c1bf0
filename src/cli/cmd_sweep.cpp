// sweep: every combination of varied inputs, run here on all processors, or
// emitted as a Slurm job array and collected afterwards.
#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "case/aparam.h"
#include "case/input_table.h"
#include "cli/interrupt_guard.h"
#include "cli/cli_case.h"
#include "cli/command.h"
#include "cli/int_option.h"
#include "cli/nearest_name.h"
#include "cli/search_report.h"
#include "cli/sweep_case_input.h"
#include "cli/terminal_text.h"
#include "fdtd/store/adata.h"
#include "platform/folder_lock.h"
#include "platform/own_program.h"
#include "platform/threads.h"
#include "platform/user_message.h"
#include "study/case_runner.h"
#include "study/slurm_script.h"
#include "study/study_error.h"
#include "study/summary_table.h"
#include "study/sweep_case.h"
#include "study/sweep_collect.h"
#include "study/sweep_plan.h"
#include "study/sweep_progress.h"
#include "study/text_file.h"

namespace fs = std::filesystem;

namespace {
// The sweep's own options (the shared ones are in CliOptions).
struct SweepOptions {
    std::vector<std::string> vary;
    std::vector<std::string> from;
    std::string folder;
    int jobs = 1;
    std::string emit;
    std::string collect;
    // Case numbers start at 0, so a missing --task needs a state of its own rather than a special
    // number.
    std::optional<int> task;
};
// The parser binds its options to these fields, so they need an address that outlives the set-up
// lambda. They are written during the parse and only read once CmdSweep runs.
SweepOptions g_sweep;

// Everything a case of the sweep is made from.
struct SweepSetup {
    CAParam base;                 // the FILE's case (or the default), before any --set
    std::vector<std::string> sets;
    std::vector<SweepAxis> axes;
    // Runs keep pointers and references to the elements of this vector, so it must not grow or be
    // reordered once PlanFromOptions has returned.
    std::vector<SweepCase> plan;
    std::vector<ViewPixel> from;
    std::vector<std::string> columns;
    std::string folder;
};

std::string InFolder(const SweepSetup& s, const std::string& name)
{
    return (fs::path(s.folder) / name).string();
}

std::string CaseFileOf(const SweepSetup& s, const SweepCase& c)
{
    // The name depends on the case alone, so a repeated command looks for the same file and can
    // tell that a case has been computed before.
    return InFolder(s, c.name + ".tmcase");
}

// A value that does not read is refused before the sweep starts; should one
// slip through, its case is invalid with the reason.
CasePreparer Preparer(const SweepSetup& s, const SweepCase& c)
{
    // The returned function holds references to the setup and the case, not copies. Both have to
    // outlive its last call, which holds here because the threads using it are joined before the
    // setup goes away.
    return [&s, &c](CAParam& param, std::string& message) {
        try {
            return MakeSweepCase(s.base, s.sets, s.axes, c, param, message);
        } catch (const UsageError& e) {
            // The error becomes an ordinary refusal because the case is computed on a thread of
            // its own, and an exception that escaped a thread would end the whole process.
            message = e.text;
            return false;
        }
    };
}

int UsableThreads(const CliOptions& opts)
{
    // An empty processor list still gives 1, and a request is capped by what is usable: --threads
    // 64 with 8 usable processors gives 8.
    const int usable = std::max(1, static_cast<int>(UsableProcessors().size()));
    return opts.threads ? std::min(*opts.threads, usable) : usable;
}

void MakeFolder(const std::string& folder)
{
    // What decides is whether a folder is there afterwards, so one that exists already is fine.
    // The error code only supplies the reason for the message.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder))
        throw CliFailure{kExitRunFailed, "cannot make the sweep's folder \"" + folder + "\"" +
                                             (ec ? ": " + ec.message() : ": it is not a folder")};
    // Creating a file in a folder takes both write and search permission. Asking now reports a
    // missing one before any case has been computed.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        throw CliFailure{kExitRunFailed, "cannot write into the sweep's folder \"" + folder + "\""};
}

void WriteOrFail(const std::string& path, const std::string& text)
{
    // A file that cannot be written counts as a failed run, exit 3, while ReadOrFail below reports
    // a file that cannot be read as a usage error, exit 2.
    try {
        WriteTextFile(path, text);
    } catch (const StudyError& e) {
        throw CliFailure{kExitRunFailed, e.what()};
    }
}

std::optional<std::string> ReadOrFail(const std::string& path)
{
    // An empty result is not an error: the callers take it as nothing to load and start with a
    // fresh table.
    try {
        return ReadTextFile(path);
    } catch (const StudyError& e) {
        throw CliFailure{kExitUsage, e.what()};
    }
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The folder's lock, held while this process writes its summary.csv: a
// second sweep, or a collect, into the same folder is refused meanwhile.
void LockFolder(CFolderLock& lock, const std::string& folder)
{
    const std::string path = (fs::path(folder) / kLockFile).string();
    const CFolderLock::Outcome o = lock.Take(path);
    const std::string holder = "process " + std::to_string(o.holder.pid) + " on " + o.holder.host;
    switch (o.state) {
    case CFolderLock::State::Taken:
        return;
    case CFolderLock::State::HeldHere:
        throw CliFailure{kExitUsage, "another sweep is running in " + Quoted(folder) + ": " + holder};
    // A process number means something only on its own machine, so whether that sweep still runs
    // is left to the user to find out.
    case CFolderLock::State::HeldAway:
        throw CliFailure{kExitUsage, "another sweep is running in " + Quoted(folder) + ": " + holder +
                                         ", another machine; if it runs no more, remove " + path};
    case CFolderLock::State::Unreadable:
        throw CliFailure{kExitUsage, path + " is not a sweep's lock; if no sweep is running in " + Quoted(folder) +
                                         ", remove it"};
    case CFolderLock::State::Failed:
        break;
    }
    throw CliFailure{kExitRunFailed, "cannot lock the sweep's folder " + Quoted(folder) + ": " + std::strerror(o.error)};
}

// The sweep on this machine, `jobs` cases at once.
int RunLocal(const SweepSetup& s, const CliOptions& opts)
{
    const std::string summaryPath = InFolder(s, kSummaryFile);
    SummaryTable table(s.columns, s.plan);
    // The earlier rows are loaded before anything is written, so a repeated command keeps them
    // when it rewrites the summary.
    if (const auto text = ReadOrFail(summaryPath)) {
        try {
            table.Load(*text, summaryPath);
        } catch (const StudyError& e) {
            throw CliFailure{kExitUsage, e.what()};
        }
    }
    std::vector<const SweepCase*> todo;
    SweepCounts counts;
    counts.total = static_cast<int>(s.plan.size());
    for (const SweepCase& c : s.plan) {
        const std::string status = table.Status(c.name);
        // The recorded status and the presence of the case file both go into the decision, so a
        // row whose .tmcase has been deleted can be told from one whose file is still there.
        if (CaseComplete(status, CaseFileThere(CaseFileOf(s, c)))) {
            // A complete case that is not done counts as failed. This makes done + failed + left
            // equal to total from the start, and each recorded row keeps it so.
            if (status == StatusText(CaseStatus::Done))
                ++counts.done;
            else
                ++counts.failed;
        } else {
            todo.push_back(&c);
        }
    }
    counts.left = static_cast<int>(todo.size());
    const int skipped = counts.done + counts.failed;
    // There are never more workers than cases to run, so no threads are set aside for idle ones,
    // and at least one, because the next line divides by the number. With 16 threads, --jobs 5 and
    // 3 cases left, 3 jobs get 16 / 3 = 5 threads each. With 4 threads, --jobs 6 and 10 cases
    // left, 4 / 6 = 0 is raised to 1.
    const int jobs = std::max(1, std::min(g_sweep.jobs, static_cast<int>(todo.size())));
    const int threads = std::max(1, UsableThreads(opts) / jobs);

    PrintLine(stderr, "sweep: " + std::to_string(counts.total) + " cases" +
                          (skipped ? " (" + std::to_string(skipped) + " complete already)" : "") + ", " +
                          std::to_string(jobs) + " at a time on " + std::to_string(threads) + " thread" +
                          (threads == 1 ? "" : "s") + " each, into " + s.folder);
    const bool terminal = isatty(STDERR_FILENO) == 1;
    // Guards the table, the counts, the time and failure totals, writeError, drawn and the output
    // on stderr while the workers run. The two atomics below are used without it.
    std::mutex lock;
    std::condition_variable changed; // a row was recorded
    std::atomic<bool> cancel{false};
    std::atomic<size_t> next{0};
    double runSeconds = 0;
    int casesRun = 0;
    int runFailures = 0;
    std::string writeError;
    bool drawn = false;

    // On a terminal the progress line has no line break at its end, so it is erased first;
    // otherwise the message would be appended to it.
    auto say = [&](const std::string& line) { // with the lock held
        if (drawn)
            std::fputs("\r\033[K", stderr);
        PrintLine(stderr, line);
        drawn = false;
    };
    auto draw = [&]() { // with the lock held
        const std::string line = SweepProgressLine(counts, SecondsLeft(runSeconds, casesRun, counts.left, jobs));
        if (terminal) {
            std::fputs(("\r\033[K" + line).c_str(), stderr);
            std::fflush(stderr);
            drawn = true;
        } else {
            PrintLine(stderr, line);
        }
    };

    InterruptGuard interrupts;
    // A case's row, once it is saved and searched.
    auto record = [&](SweepCaseWork& w) {
        const CaseResult& r = w.result;
        // Taken before the lock, so the time spent waiting for another case's row is not counted
        // as run time.
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w.start).count();
        std::lock_guard<std::mutex> hold(lock);
        table.Set(w.c->name, SummaryFields(*w.c, r, s.from.size()));
        try {
            // The whole table is rewritten after each case, so a sweep that breaks off keeps the
            // rows recorded so far. The write stays under the lock because the text is made from
            // rows that other threads set, and because they write the same file.
            WriteTextFile(summaryPath, table.Text());
        } catch (const StudyError& e) {
            // Without a summary there is no point in going on, so the sweep is cancelled. The text
            // is kept for the calling thread to throw, as a throw from here would leave a thread's
            // function and end the process.
            writeError = e.what();
            cancel = true;
        }
        --counts.left;
        if (r.status == CaseStatus::Done)
            ++counts.done;
        if (r.status != CaseStatus::Done) {
            ++counts.failed;
            // Adds 1 only for a failed run. An invalid case is part of counts.failed, but it
            // leaves this number, and with it the exit code, alone.
            runFailures += r.status == CaseStatus::Failed;
            say("case " + w.c->name + ": " + StatusText(r.status) + ": " + r.message);
        }
        if (r.status != CaseStatus::Invalid) {
            // An invalid case stops at validation, so its short time would pull the estimate of
            // the time left down.
            runSeconds += wall;
            ++casesRun;
        }
        // Away from a terminal the waiting loop draws nothing, so a log gets one progress line for
        // each recorded case instead of one for every wake-up.
        if (!terminal)
            draw();
        changed.notify_all();
    };
    // Each worker runs its cases one after another; the save and search of
    // one overlap with the run of the next.
    auto worker = [&]() {
        std::thread finishing;
        for (;;) {
            // The atomic increment hands each index to exactly one worker, and an index past the
            // end means that nothing is left. An index taken after a cancel is dropped without a
            // row, so its case stays in counts.left and is run by the next command.
            const size_t n = next++;
            if (n >= todo.size() || cancel)
                break;
            auto w = std::make_unique<SweepCaseWork>();
            w->c = todo[n];
            ComputeSweepCase(*w, Preparer(s, *w->c), threads, cancel);
            // A cancelled case gets no row either. The loop is left by break, not return, so that
            // the save of the worker's previous case is still joined below.
            if (w->cancelled)
                break;
            // The previous case has to be finished before its thread object is reused: assigning
            // to a std::thread that is still joinable ends the program. It also limits each worker
            // to two cases at a time, one being computed and one being saved.
            if (finishing.joinable())
                finishing.join();
            // The case's data moves into the thread and is freed when that thread is done with it.
            // Everything else is held by reference, which is valid because the worker joins the
            // thread before it returns.
            finishing = std::thread([&, w = std::move(w)]() {
                FinishSweepCase(*w, CaseFileOf(s, *w->c), s.from);
                record(*w);
            });
        }
        if (finishing.joinable())
            finishing.join();
    };
    std::vector<std::thread> pool;
    for (int j = 0; j < jobs; ++j)
        pool.emplace_back(worker);
    // The workers end when the cases run out or after a cancel; the progress
    // is drawn in place on a terminal meanwhile.
    {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            // An interrupt only sets a flag and does not notify the condition variable, so the
            // flag is looked at on each wake-up, at the latest about 200 ms after the wait began.
            if (InterruptGuard::Interrupted())
                cancel = true;
            if (counts.left == 0 || cancel)
                break;
            if (terminal)
                draw();
            // The wait releases the lock, which is what lets the workers record their rows; the
            // loop holds it the rest of the time.
            changed.wait_for(hold, std::chrono::milliseconds(200));
        }
    }
    // Also after a cancel the threads are waited for, since they use the locals of this function.
    // A save already under way is completed and gets its row.
    for (std::thread& t : pool)
        t.join();
    {
        std::lock_guard<std::mutex> hold(lock);
        if (terminal)
            draw();
        if (drawn)
            std::fputc('\n', stderr);
    }
    // Thrown only after the joins: leaving the function with a joinable std::thread in the pool
    // would end the program.
    if (!writeError.empty())
        throw CliFailure{kExitRunFailed, writeError};
    if (InterruptGuard::Interrupted()) {
        PrintLine(stderr, "sweep interrupted: " + std::to_string(counts.done + counts.failed) + " of " +
                              std::to_string(counts.total) + " cases complete, " + std::to_string(counts.left) +
                              " left; the same command carries on from there");
    } else if (runFailures) {
        PrintLine(stderr, "sweep: " + std::to_string(runFailures) + " case" + (runFailures == 1 ? "" : "s") +
                              " failed; the summary says why, and the same command tries them again");
    }
    // A summary even when nothing ran (all complete already).
    WriteOrFail(summaryPath, table.Text());
    PrintLine(stdout, "summary written to " + summaryPath);
    // An interrupt takes precedence over failed runs, so a sweep with both exits 130. Invalid
    // cases alone leave the exit code at 0.
    return ExitCodeOf(InterruptGuard::Interrupted() ? RunOutcome::Cancelled
                      : runFailures                 ? RunOutcome::Failed
                                                    : RunOutcome::Complete);
}

// One case of the sweep, as an array task runs it: the row goes to its own
// file in rows/.
int RunTask(const SweepSetup& s, const CliOptions& opts, int index)
{
    // The index is within the plan: the option refuses numbers below 0 and CmdSweep those past the
    // end.
    const SweepCase& c = s.plan[index];
    MakeFolder(InFolder(s, kRowFolder));
    const std::string rowPath = InFolder(s, std::string(kRowFolder) + "/" + RowFileName(index));
    // A table of one row with the columns of the full summary, so the row files of all tasks have
    // the same layout.
    SummaryTable table(s.columns, {c});
    if (const auto text = ReadOrFail(rowPath)) {
        try {
            table.Load(*text, rowPath);
        } catch (const StudyError& e) {
            throw CliFailure{kExitUsage, e.what()};
        }
        // This lets a job array be submitted again: a task whose case is complete ends here.
        // Without a row file the case is computed, even if its .tmcase exists.
        if (CaseComplete(table.Status(c.name), CaseFileThere(CaseFileOf(s, c)))) {
            PrintLine(stdout, "case " + c.name + " is complete already: " + rowPath);
            return ExitCodeOf(RunOutcome::Complete);
        }
    }
    InterruptGuard interrupts;
    std::atomic<bool> cancel{false};
    SweepCaseWork w;
    w.c = &c;
    std::thread run([&] {
        ComputeSweepCase(w, Preparer(s, c), UsableThreads(opts), cancel);
        FinishSweepCase(w, CaseFileOf(s, c), s.from);
    });
    std::atomic<bool> finished{false};
    // Passes an interrupt on to the computation, which looks at cancel only. With a pause of 100
    // ms between looks, a signal reaches it with little delay.
    std::thread watch([&] {
        while (!finished) {
            if (InterruptGuard::Interrupted())
                cancel = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    run.join();
    // The flag is set after the run has ended and before the watcher is joined. Any earlier, an
    // interrupt would go unheard for the rest of the run; any later, the join would never return.
    finished = true;
    watch.join();
    const CaseResult& r = w.result;
    if (w.cancelled) {
        PrintLine(stderr, "case " + c.name + " cancelled; nothing written");
        return ExitCodeOf(RunOutcome::Cancelled);
    }
    table.Set(c.name, SummaryFields(c, r, s.from.size()));
    WriteOrFail(rowPath, table.Text());
    if (r.status != CaseStatus::Done)
        PrintLine(stderr, "case " + c.name + ": " + StatusText(r.status) + ": " + r.message);
    PrintLine(stdout, "row written to " + rowPath);
    // An invalid case is a finished row, not a failure of the task.
    return ExitCodeOf(r.status == CaseStatus::Failed ? RunOutcome::Failed : RunOutcome::Complete);
}

std::string AbsolutePath(const std::string& path)
{
    std::error_code ec;
    // The path is made absolute and cleaned as text, so it need not exist: in /work, a/../sweeps
    // becomes /work/sweeps. Job scripts need this because a task may start in another directory.
    // If the current directory cannot be found, the path stays as given.
    const fs::path p = fs::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

std::string ThisProgram()
{
    const std::string self = OwnProgramPath();
    // When the program cannot tell its own path, the bare name is used and has to be found through
    // PATH where the script runs.
    return self.empty() ? std::string("tallowmere-cli") : self;
}

// The job array script and the list of cases that --collect reads.
int EmitSlurm(const SweepSetup& s, const CliOptions& opts)
{
    MakeFolder(InFolder(s, kRowFolder));
    MakeFolder(InFolder(s, kLogFolder));
    // The header line comes first, then one case name per line in the plan's order, so the first
    // name belongs to task 0.
    std::string list = CsvLine(s.columns);
    for (const SweepCase& c : s.plan)
        list += c.name + "\n";
    WriteOrFail(InFolder(s, kCaseListFile), list);

    SlurmJob job;
    job.program = ThisProgram();
    job.folder = s.folder;
    job.caseCount = static_cast<int>(s.plan.size());
    // Unlike a local sweep, this takes 1 when --threads is absent: the processor count of the
    // machine that writes the script says nothing about the compute nodes.
    job.cpusPerTask = opts.threads.value_or(1);
    if (opts.caseFile)
        job.sweepArgs.push_back(AbsolutePath(*opts.caseFile));
    for (const std::string& set : opts.sets)
        job.sweepArgs.insert(job.sweepArgs.end(), {"--set", set});
    // A task builds the plan again from these arguments and picks its case by number, so the axes
    // have to be repeated exactly and in the same order. --jobs is not passed on, as a task runs a
    // single case.
    for (const std::string& v : g_sweep.vary)
        job.sweepArgs.insert(job.sweepArgs.end(), {"--vary", v});
    for (const std::string& f : g_sweep.from)
        job.sweepArgs.insert(job.sweepArgs.end(), {"--from", f});
    job.sweepArgs.insert(job.sweepArgs.end(), {"--out", s.folder});
    const std::string script = InFolder(s, kSbatchFile);
    WriteOrFail(script, SbatchScript(job));
    PrintLine(stderr, "sweep: " + std::to_string(job.caseCount) + " array tasks; submit with 'sbatch " + script +
                          "', then merge their rows with 'tallowmere-cli sweep --collect " + s.folder + "'");
    PrintLine(stdout, "job script written to " + script);
    return kExitOk;
}

// Merges the rows of the array tasks into summary.csv, in the plan's order.
int Collect(const std::string& folder)
{
    CollectedSweep c;
    try {
        c = CollectSweep(folder);
    } catch (const StudyError& e) {
        throw CliFailure{kExitUsage, e.what()};
    }
    const std::string summaryPath = (fs::path(folder) / kSummaryFile).string();
    CFolderLock lock;
    // The lock covers the writing of summary.csv alone. The array tasks do not take it, so
    // collecting while they still run is possible and finds the rows written up to then.
    LockFolder(lock, folder);
    WriteOrFail(summaryPath, c.summary);
    // Only one of the two notes is printed, missing rows before failures, because the number of
    // failures is not final until every row is there.
    if (!c.missing.empty())
        PrintLine(stderr, "sweep: " + std::to_string(c.missing.size()) + " of " + std::to_string(c.cases) +
                              " cases have no row yet (" + c.missing.front() + (c.missing.size() > 1 ? ", ..." : "") +
                              "); collect again once their tasks have ended");
    else if (c.failed)
        PrintLine(stderr, "sweep: " + std::to_string(c.failed) + " case" + (c.failed == 1 ? "" : "s") +
                              " failed; the summary says why");
    PrintLine(stdout, "summary written to " + summaryPath);
    // Complete only with every case's row there and none of them failed.
    return ExitCodeOf(c.missing.empty() && !c.failed ? RunOutcome::Complete : RunOutcome::Failed);
}

SweepSetup PlanFromOptions(const CliOptions& opts)
{
    SweepSetup s;
    s.folder = AbsolutePath(g_sweep.folder);
    s.sets = opts.sets;
    // The options are checked and the plan is made before the case file is loaded, so a mistyped
    // name is reported without reading a grid first.
    try {
        for (const std::string& v : g_sweep.vary)
            s.axes.push_back(ParseVary(v));
        for (const SweepAxis& a : s.axes) {
            // The name is looked up through the member it belongs to, so this check keeps working
            // if the input is renamed in the table.
            const std::string& fileNameInput = InputAt(&CAParam::m_fileName).name;
            if (a.name == fileNameInput)
                throw UsageError{"--vary " + fileNameInput + ": the sweep names its case files itself"};
            if (!FindInput(a.name))
                throw UsageError{"--vary " + a.name + ": no such input" + DidYouMean(a.name, InputNames()) +
                                 " (see 'tallowmere-cli help sweep')"};
        }
        // One case per combination: axes of 2 and 3 values give 6 cases, numbered 0 to 5 for
        // --task.
        s.plan = PlanSweep(s.axes);
    } catch (const StudyError& e) {
        throw UsageError{e.what()};
    }
    for (const std::string& f : g_sweep.from) {
        const Point p = ParseViewPixel(f);
        s.from.push_back({p.x, p.y});
    }
    s.columns = SummaryColumns(s.axes, s.from);

    DetectProcessors(s.base);
    if (opts.caseFile) {
        CAData data; // the stored field is not needed: every case is computed afresh
        LoadCaseOrFail(*opts.caseFile, s.base, data);
    }
    // Every value must read before anything runs; whether a case is valid is
    // each case's own verdict.
    CAParam probe = s.base;
    // The values are applied one over another to a scratch copy, just to see that each one reads.
    // The mixture left in the copy means nothing, and s.base stays without the --set edits, which
    // are applied anew for each case.
    for (const std::string& set : s.sets)
        ApplySet(probe, set);
    for (const SweepAxis& a : s.axes)
        for (const std::string& v : a.values)
            ApplySet(probe, a.name + "=" + v);
    return s;
}

int CmdSweep(const CliOptions& opts)
{
    // The command has four modes, told apart in this order: --collect, --emit, --task and the
    // plain local sweep. Collecting is settled first because it needs neither a plan nor a case
    // file.
    if (!g_sweep.collect.empty()) {
        if (opts.caseFile || !opts.sets.empty() || !g_sweep.vary.empty() || !g_sweep.folder.empty() ||
            !g_sweep.emit.empty() || g_sweep.task)
            throw UsageError{"--collect DIR takes nothing else: the sweep's folder tells the rest"};
        if (HasControlCharacter(g_sweep.collect))
            throw UsageError{"--collect " + Quoted(g_sweep.collect) + ": a folder name must not hold control characters"};
        return Collect(g_sweep.collect);
    }
    if (g_sweep.folder.empty())
        throw UsageError{"sweep needs --out DIR, the folder for its case files and summary.csv"};
    // The folder's name goes into messages and into the job script, where a line break would split
    // a line in two.
    if (HasControlCharacter(g_sweep.folder))
        throw UsageError{"--out " + Quoted(g_sweep.folder) + ": a folder name must not hold control characters"};
    if (g_sweep.emit.size() && g_sweep.task)
        throw UsageError{"--emit slurm writes the job script; --task runs one of its cases"};
    const SweepSetup s = PlanFromOptions(opts);
    // Only the plan tells how many cases there are, so the upper bound is checked here and not in
    // the option. A plan of 6 cases takes 0 to 5.
    if (g_sweep.task && *g_sweep.task >= static_cast<int>(s.plan.size()))
        throw UsageError{"--task " + std::to_string(*g_sweep.task) + " is not a case of this sweep (0 to " +
                         std::to_string(s.plan.size() - 1) + ")"};
    if (!g_sweep.emit.empty()) {
        // Asked before the folder is made, so a refused name leaves nothing behind on the disk.
        const std::string refusal = SlurmFolderRefusal(s.folder);
        if (!refusal.empty())
            throw UsageError{"--out " + Quoted(s.folder) + ": " + refusal + "; choose another folder"};
    }
    MakeFolder(s.folder);
    if (!g_sweep.emit.empty())
        return EmitSlurm(s, opts);
    // The tasks of an array run side by side, each writing its own row file;
    // only a sweep that writes summary.csv holds the folder.
    if (g_sweep.task)
        return RunTask(s, opts, *g_sweep.task);
    // The lock object belongs to this scope, so it outlasts RunLocal and its worker threads, also
    // when RunLocal throws.
    CFolderLock lock;
    LockFolder(lock, s.folder);
    return RunLocal(s, opts);
}

} // namespace

CommandSpec SweepCommand()
{
    return {"sweep",
            "Run every combination of varied inputs and summarise the searches; or emit them as a Slurm "
            "job array.",
            "--vary NAME=LIST takes the --set names; a list is a,b,c or start:stop:step. Each\n"
            "case is validated first and run into DIR/<NAME=VALUE_...>.tmcase; then the search\n"
            "of its planes (and from each --from pixel of the x-y map) gives its row of\n"
            "DIR/summary.csv: the varied values, case, status (done, invalid, failed), message,\n"
            "steps, computing_time_s, paths_xy, paths_xz, paths_yz, no_paths_xy, no_paths_yz,\n"
            "and per --from X,Y from_X_Y_length_m and from_X_Y_reached. --out names a folder\n"
            "here; the sweep writes only its own files in it. An invalid case gets a row saying\n"
            "why and the sweep goes on. Ctrl-C stops cleanly: finished cases stay, the one\n"
            "running leaves no file, and the same command again skips the complete cases.\n"
            "--jobs N runs N cases at once, each on its share of the threads.\n"
            "--emit slurm writes DIR/sweep.sbatch (one array task per case, --threads sets the\n"
            "CPUs of each task) instead of running; --collect DIR merges the tasks' rows.\n",
            [](CLI::App& c, CliOptions& o) {
                // The parser writes only the options that are given, so the defaults have to be in
                // place before the parse.
                g_sweep = SweepOptions{};
                AddCaseArguments(c, o);
                // Each --vary takes exactly one word, so in '--vary NAME=1,2 FILE' the last word
                // is still read as the case file and not as a second list. Repeating the option
                // adds to the vector instead of replacing what is there.
                c.add_option("--vary", g_sweep.vary, "vary one input over a list a,b,c or start:stop:step; repeatable")
                    ->type_name("NAME=LIST")
                    ->expected(1)
                    ->allow_extra_args(false)
                    ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
                // Goes into the sweep's own list, not into o.from, which holds a single pixel for
                // the search command.
                c.add_option("--from", g_sweep.from, "also search from this view pixel of the x-y map; repeatable")
                    ->type_name("X,Y")
                    ->expected(1)
                    ->allow_extra_args(false)
                    ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
                c.add_option("--out", g_sweep.folder, "folder of the sweep's case files and summary.csv")
                    ->type_name("DIR");
                c.add_option("--jobs", "cases run at once (default 1, on every thread)")
                    ->type_name("N")
                    ->each([](const std::string& v) {
                        g_sweep.jobs = WholeNumberOption(v, 1, "a whole number of at least 1");
                    });
                AddThreadsOption(c, o);
                c.add_option("--emit", g_sweep.emit, "write a job script instead of running: slurm")
                    ->type_name("KIND")
                    ->check(CLI::IsMember({"slurm"}));
                c.add_option("--collect", g_sweep.collect, "merge the rows of an emitted sweep's tasks into summary.csv")
                    ->type_name("DIR");
                // The empty group at the end keeps this option out of the help text; it still
                // parses like the others.
                c.add_option("--task", "run only case N of the sweep, as an array task does")
                    ->type_name("N")
                    ->each([](const std::string& v) {
                        // A hidden option has no name in the parser's own
                        // messages: the refusal names it here.
                        try {
                            g_sweep.task = WholeNumberOption(v, 0, "a case number from 0");
                        } catch (const CLI::ValidationError& e) {
                            throw CLI::ConversionError(std::string("--task: ") + e.what());
                        }
                    })
                    ->group("");
            },
            CmdSweep};
}
