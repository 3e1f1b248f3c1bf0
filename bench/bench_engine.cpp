// Engine throughput, phase by phase, on the default case (201 × 201 × 101
// cells, 612 steps) and the largest one the validation allows (401 × 401 ×
// 201):
// - a triad over all threads, for the memory bandwidth of this machine now;
// - the reference kernels on one thread and with the two-worker split;
// - the fast path at 1, 2, 4, 8, 16 threads (those the process may use) and
//   on every usable processor, in each kernel build with two passes over
//   the field a step, one pass a step, blocks of several steps a pass and
//   (with --passes measured) as the run's trial chooses, with the set-up, the bringing
//   in of the cells, the stepping alone and the store back timed apart, and
//   the whole engine run (which passes over the field as a run of that grid
//   does);
// - the whole `run` command from process start to the renamed file, against
//   the computing time it printed (its own stepping), and what it does
//   besides: an idle start and exit, the set-up, the save, the release;
// - the peak resident memory of a fast run on all processors.
// Every figure is the median of --repeat runs (3 unless told).
//
//   bench_engine [--steps N] [--repeat N] [--grid default|largest|both|XxZ]
//                [--threads 1,2,4] [--variant portable|avx2|avx512|all]
//                [--passes split,fused,blocked,measured] [--block-steps N]
//                [--tile-rows N] [--no-reference|--reference-only] [--no-process]
//                [--cli PATH]
//
// --steps shortens the engine runs (the `run` command always does the whole
// case); the largest grid runs at most 60 steps unless --steps says more
// (a measured row needs its trial's steps and more to show the choice).
// --tile-rows sets the blocks' tile height along y (0: whole planes; by
// default the grid's own, as a run has it).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "case/aparam.h"
#include "case/validate.h"
#include "fdtd/store/adata.h"
#include "fdtd/store/case_file.h"
#include "fdtd/stepper.h"
#include "fdtd/fdtd.h"
#include "platform/notify.h"
#include "platform/threads.h"
#include "platform/user_message.h"

namespace {
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::string Fixed(double v, int precision)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
    return std::string(buf, r.ptr);
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// An engine wired to a case and a store, set up.
struct Engine {
    explicit Engine(const CAParam& p) : param(p) { bench::WireEngine(engine, param, data, notify, messages); }
    CAParam param;
    CAData data;
    bench::NoNotify notify;
    bench::PrintMessages messages;
    CFDTD engine;
};

int64_t Nodes(const CAParam& p)
{
    return int64_t{p.m_xCells + 1} * (p.m_yCells + 1) * (p.m_zCells + 1);
}

// Phases of one fast run, in seconds.
struct Phases {
    double setup = 0; // Setup: the fresh grid and the tables
    double start = 0; // run layout, workers, the cells brought in
    double steps = 0; // the time steps alone
    double store = 0; // the workers ended and the cells stored back
    double run = 0;   // the whole engine run (CFDTD::Run) of a second set-up
    std::string variant;
    bool ok = false;
};

// The fast path phase by phase (as the engine's run does it), then the
// engine's own run of the same case and threads.
int g_blockSteps = kBlockSteps; // --block-steps
int g_tileRows = FastStepper::kAutoTileRows; // --tile-rows

Phases FastPhases(const CAParam& validated, int threads, int steps, FastKernelVariant variant, FastPasses passes)
{
    Phases ph;
    {
        Engine e(validated);
        auto t0 = Clock::now();
        if (!e.engine.Setup())
            return ph;
        ph.setup = Since(t0);
        const int stepCount = steps > 0 ? std::min(steps, e.param.m_stepCount) : e.param.m_stepCount;
        t0 = Clock::now();
        std::atomic<bool> stop{false};
        const std::unique_ptr<IStepper> fast =
            StartFastStepper(e.param, e.data, FastStart::ZeroCells, threads, stop, variant, passes, g_blockSteps, {},
                             g_tileRows);
        if (!fast)
            return ph;
        ph.start = Since(t0);
        t0 = Clock::now();
        for (int n = 0; n < stepCount; ++n) {
            const float s = e.engine.SourceValue(n);
            fast->StepE(n, s * 0.5f, s * 0.25f);
            fast->StepH(n);
        }
        ph.steps = Since(t0);
        ph.variant = fast->Describe(); // after the steps: what a trial chose
        t0 = Clock::now();
        fast->Finish();
        ph.store = Since(t0);
    }
    Engine e(validated);
    e.engine.m_kernelPath = KernelPath::Fast;
    e.engine.m_threadLimit = threads;
    if (!e.engine.Setup())
        return ph;
    if (steps > 0 && steps < e.param.m_stepCount)
        e.param.m_stepCount = steps;
    const auto t0 = Clock::now();
    ph.ok = e.engine.Run() && e.engine.m_step == e.param.m_stepCount;
    ph.run = Since(t0);
    return ph;
}

// Seconds of a reference run (one thread, or the two-worker split).
double ReferenceRun(const CAParam& validated, bool workers, int steps)
{
    Engine e(validated);
    e.param.m_useWorkers = workers;
    e.param.m_processorCount = workers ? 4 : 1;
    e.engine.m_kernelPath = KernelPath::Reference;
    if (!e.engine.Setup())
        return 0;
    if (steps > 0 && steps < e.param.m_stepCount)
        e.param.m_stepCount = steps;
    const auto t0 = Clock::now();
    if (!e.engine.Run())
        return 0;
    return Since(t0);
}

// A triad a = b + s·c over `threads` threads on arrays far larger than the
// caches; bytes moved per second (three arrays, write-allocate not counted).
double TriadBytesPerSecond(int threads)
{
    const size_t n = size_t{64} << 20; // 64 M floats per array: 768 MB in all
    std::unique_ptr<float[]> a(new float[n]), b(new float[n]), c(new float[n]);
    auto run = [&](auto body) {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&, t] { body(n * t / threads, n * (t + 1) / threads); });
        for (auto& th : pool)
            th.join();
    };
    run([&](size_t lo, size_t hi) {
        for (size_t i = lo; i < hi; ++i) {
            a[i] = 0;
            b[i] = 1;
            c[i] = 2;
        }
    });
    std::vector<double> rates;
    for (int r = 0; r < 5; ++r) {
        const auto t0 = Clock::now();
        run([&](size_t lo, size_t hi) {
            for (size_t i = lo; i < hi; ++i)
                a[i] = b[i] + 0.5f * c[i];
        });
        rates.push_back(3.0 * sizeof(float) * static_cast<double>(n) / Since(t0));
    }
    return *std::max_element(rates.begin(), rates.end());
}

// A command line program in a child: wall seconds, its resource use and
// what it printed on stdout.
struct ProcessRun {
    double wall = 0, user = 0, sys = 0;
    long switches = 0;
    std::string out;
    bool ok = false;
};

ProcessRun RunProcess(const std::string& cli, std::vector<std::string> args)
{
    ProcessRun r;
    int fds[2];
    if (pipe(fds) != 0)
        return r;
    std::fflush(nullptr);
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return r;
    }
    if (pid == 0) {
        args.insert(args.begin(), cli);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(fds[1], 1) < 0 || dup2(null, 2) < 0)
            _exit(127);
        execv(cli.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    char buf[4096];
    for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        r.out.append(buf, static_cast<size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    struct rusage ru {};
    if (wait4(pid, &status, 0, &ru) != pid)
        return r;
    r.wall = Since(t0);
    r.user = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec * 1e-6;
    r.sys = ru.ru_stime.tv_sec + ru.ru_stime.tv_usec * 1e-6;
    r.switches = ru.ru_nvcsw + ru.ru_nivcsw;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// The `run` command of the grid on `threads` threads into a fresh file,
// removed afterwards.
ProcessRun RunCommand(const std::string& cli, const std::string& grid, int threads, const std::string& out)
{
    std::vector<std::string> args = {"run", "--threads", std::to_string(threads), "--out", out};
    if (grid == "largest")
        for (const char* s : {"xCells=401", "zCells=201"})
            args.insert(args.end(), {"--set", s});
    if (const size_t x = grid.find('x'); x != std::string::npos)
        args.insert(args.end(), {"--set", "xCells=" + grid.substr(0, x), "--set", "zCells=" + grid.substr(x + 1)});
    ProcessRun r = RunProcess(cli, args);
    unlink(out.c_str());
    return r;
}

// The computing time the run command printed ("Computing Time 0' 0.874\""):
// the run's own stepping, from the start of its threads to the cells stored
// back. Negative when it is not there.
double ComputingSeconds(const std::string& out)
{
    const std::string mark = "Computing Time ";
    const size_t at = out.find(mark);
    if (at == std::string::npos)
        return -1;
    const char* p = out.c_str() + at + mark.size();
    const char* end = out.c_str() + out.size();
    long minutes = 0;
    double seconds = 0;
    auto m = std::from_chars(p, end, minutes);
    if (m.ec != std::errc() || m.ptr + 2 > end || m.ptr[0] != '\'' || m.ptr[1] != ' ')
        return -1;
    auto s = std::from_chars(m.ptr + 2, end, seconds);
    if (s.ec != std::errc())
        return -1;
    return 60.0 * static_cast<double>(minutes) + seconds;
}

// What a run command does besides its stepping, done here the same way:
// the set-up (coefficients and the fresh grid), the save of the case file
// and the release of the grid, in seconds.
struct OutsidePhases {
    double setup = 0, save = 0, free = 0;
    bool ok = false;
};

OutsidePhases MeasureOutside(const CAParam& validated, int threads, const std::string& out)
{
    OutsidePhases ph;
    Engine e(validated);
    e.engine.m_kernelPath = KernelPath::Fast;
    e.engine.m_threadLimit = threads;
    auto t0 = Clock::now();
    if (!e.engine.Setup())
        return ph;
    ph.setup = Since(t0);
    // A few steps: what is saved and freed does not depend on the values.
    e.param.m_stepCount = std::min(e.param.m_stepCount, 10);
    if (!e.engine.Run() || e.engine.m_step != e.param.m_stepCount)
        return ph;
    e.data.m_valid = true;
    e.param.m_computingTime = "0' 0.874\"";
    try {
        t0 = Clock::now();
        SaveCaseFile(out, e.param, e.data);
        ph.save = Since(t0);
    } catch (const std::exception& x) {
        std::fprintf(stderr, "bench_engine: %s\n", x.what());
        return ph;
    }
    t0 = Clock::now();
    e.data.FreeGrid();
    ph.free = Since(t0);
    unlink(out.c_str());
    ph.ok = true;
    return ph;
}

// VmHWM of this process in kB, or -1.
long PeakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            long kb = -1;
            const char* p = line.c_str() + 6;
            while (*p == ' ' || *p == '\t')
                ++p;
            std::from_chars(p, line.c_str() + line.size(), kb);
            return kb;
        }
    }
    return -1;
}

// Peak resident kB of a fast engine run (with the store back) on all
// processors, in a child process so that nothing else this program did
// counts; -1 on failure.
long MeasurePeakInChild(const CAParam& validated, int steps)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        close(fds[0]);
        Engine e(validated);
        e.engine.m_kernelPath = KernelPath::Fast;
        long kb = -1;
        if (e.engine.Setup()) {
            if (steps > 0 && steps < e.param.m_stepCount)
                e.param.m_stepCount = steps;
            if (e.engine.Run())
                kb = PeakResidentKb();
        }
        (void)!write(fds[1], &kb, sizeof kb);
        _exit(0);
    }
    close(fds[1]);
    long kb = -1;
    if (read(fds[0], &kb, sizeof kb) != static_cast<ssize_t>(sizeof kb))
        kb = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return kb;
}

std::vector<int> ParseList(const char* s)
{
    std::vector<int> v;
    const char* end = s + std::strlen(s);
    while (s < end) {
        int x = 0;
        auto r = std::from_chars(s, end, x);
        if (r.ec != std::errc() || x < 1)
            return {};
        v.push_back(x);
        s = r.ptr;
        if (s < end && *s == ',')
            ++s;
    }
    return v;
}

struct Options {
    int steps = 0;
    int repeat = 3;
    std::string grid = "both";
    std::vector<int> threads;
    bool reference = true;
    bool referenceOnly = false;
    bool process = true;
    std::string cli;
    std::vector<FastKernelVariant> variants;
    std::vector<FastPasses> passes = {FastPasses::Split, FastPasses::Fused, FastPasses::Blocked};
};

void BenchGrid(const std::string& name, const CAParam& param, const Options& o, double triad, long peak)
{
    const int64_t nodes = Nodes(param);
    CAParam setUp = param; // the step count comes from the set-up
    int abcStart = 0;
    {
        Engine e(param);
        if (!e.engine.Setup())
            return;
        setUp.m_stepCount = e.param.m_stepCount;
        abcStart = e.data.m_abcStart;
    }
    int steps = o.steps > 0 ? std::min(o.steps, setUp.m_stepCount) : setUp.m_stepCount;
    if (name == "largest" && o.steps == 0)
        steps = std::min(60, setUp.m_stepCount);
    const double cellSteps = static_cast<double>(nodes) * steps;
    std::printf("\n== %s grid: %d x %d x %d cells, %lld nodes (%.0f MB of cells), %d of %d steps (boundary after "
                "step %d), median of %d\n",
                name.c_str(), param.m_xCells, param.m_yCells, param.m_zCells, static_cast<long long>(nodes),
                nodes * 24.0 / 1e6, steps, setUp.m_stepCount, abcStart, o.repeat);

    double refRate = 0;
    if (o.reference) {
        // The same steps as the fast path, so that both do the same share
        // of boundary steps.
        const int refSteps = steps;
        for (bool workers : {false, true}) {
            std::vector<double> t;
            for (int r = 0; r < o.repeat; ++r)
                t.push_back(ReferenceRun(param, workers, refSteps));
            const double rate = static_cast<double>(nodes) * refSteps / Median(t) / 1e6;
            if (!workers)
                refRate = rate;
            std::printf("reference, %-10s %6d steps %10s Mcells/s\n", workers ? "2 workers" : "1 thread", refSteps,
                        Fixed(rate, 1).c_str());
        }
    }

    if (o.referenceOnly)
        return;
    std::printf("fast path (run s: the engine's whole run, with the variant a run picks: %s)\n",
                FastKernels(PreferredFastKernels())->name);
    std::printf("%-8s %-12s %8s %8s %8s %8s %8s %10s %8s %8s %16s\n", "threads", "variant", "setup s", "start s", "steps s",
                "store s", "run s", "Mcells/s", "x ref", "run/step", "GB/s");
    std::printf("(GB/s: the bytes a step moves at least, 72 a node with two passes, 48 with one; for blocks\n"
                " (+blk, \"nom.\") nominal: 48 over the block's steps, as if its planes never left the cache,\n"
                " not the traffic measured; none for a run whose trial chose (+trl))\n");
    // Each variant with two passes a step, then (row "+1ps") with H and the
    // next step's E in one pass, then (row "+blk") in blocks of several
    // steps a pass, then (row "+trl") as the run's trial chooses, with what
    // it chose in each repeat.
    for (int t : o.threads)
      for (FastKernelVariant variant : o.variants)
       for (FastPasses passes : o.passes) {
        const bool fused = passes == FastPasses::Fused, blocked = passes == FastPasses::Blocked;
        const bool measured = passes == FastPasses::Measured;
        const std::string label = std::string(FastKernels(variant)->name) +
                                  (fused ? "+1ps" : blocked ? "+blk" : measured ? "+trl" : "");
        std::vector<double> setup, start, step, store, run;
        std::vector<std::string> chosen;
        bool ok = true;
        for (int r = 0; r < o.repeat && ok; ++r) {
            const Phases ph = FastPhases(param, t, steps, variant, passes);
            ok = ph.ok;
            setup.push_back(ph.setup);
            start.push_back(ph.start);
            step.push_back(ph.steps);
            store.push_back(ph.store);
            run.push_back(ph.run);
            chosen.push_back(ph.variant);
        }
        if (!ok) {
            std::printf("%-8d %-12s failed\n", t, label.c_str());
            continue;
        }
        const double rate = cellSteps / Median(step) / 1e6;
        // Two passes a step, each reading six arrays and writing three: 36
        // bytes a node per half step, 72 a step; one pass reads and writes
        // the six once, 48 a step; a block the same 48 for all its steps,
        // when its planes stay in the cache while it passes.
        const double perStep = blocked ? 48.0 / g_blockSteps : fused ? 48.0 : 72.0;
        const double bytes = perStep * cellSteps / Median(step);
        std::printf("%-8d %-12s %8s %8s %8s %8s %8s %10s %8s %8s %16s\n", t, label.c_str(), Fixed(Median(setup), 3).c_str(),
                    Fixed(Median(start), 3).c_str(), Fixed(Median(step), 3).c_str(), Fixed(Median(store), 3).c_str(),
                    Fixed(Median(run), 3).c_str(), Fixed(rate, 1).c_str(),
                    refRate > 0 ? (Fixed(rate / refRate, 2) + "x").c_str() : "-",
                    Fixed(Median(run) / Median(step), 3).c_str(),
                    measured ? "-"
                             : (Fixed(bytes / 1e9, 1) + (triad > 0 ? " (" + Fixed(100 * bytes / triad, 0) + "%)" : "") +
                                (blocked ? " nom." : ""))
                                   .c_str());
        if (measured)
            for (size_t r = 0; r < chosen.size(); ++r)
                std::printf("         trial %zu: %s\n", r + 1, chosen[r].c_str());
    }

    if (o.process && !o.cli.empty()) {
        // Each run's wall time against the computing time it printed itself
        // (its stepping: the threads started, the steps, the cells stored
        // back); the rest is process start, set-up, save and exit.
        std::printf("whole `run` command, all %d steps, process start to renamed file, against its own stepping:\n",
                    setUp.m_stepCount);
        std::printf("%-8s %8s %8s %8s %9s %8s %8s %10s %10s\n", "threads", "wall s", "steps s", "rest s",
                    "wall/step", "user s", "sys s", "switches", "Mcells/s");
        const std::string out = "/tmp/bench_engine_" + std::to_string(getpid()) + ".tmcase";
        // The largest grid's whole runs are long: only on all threads.
        std::vector<int> threads = o.threads;
        if (name == "largest")
            threads = {o.threads.back()};
        for (int t : threads) {
            std::vector<double> wall, stepping, rest, ratio, user, sys, sw;
            bool ok = true;
            for (int r = 0; r < o.repeat && ok; ++r) {
                const ProcessRun p = RunCommand(o.cli, name, t, out);
                const double computing = ComputingSeconds(p.out);
                ok = p.ok && computing > 0;
                wall.push_back(p.wall);
                stepping.push_back(computing);
                rest.push_back(p.wall - computing);
                ratio.push_back(p.wall / computing);
                user.push_back(p.user);
                sys.push_back(p.sys);
                sw.push_back(static_cast<double>(p.switches));
            }
            if (!ok) {
                std::printf("%-8d failed\n", t);
                continue;
            }
            const double rate = static_cast<double>(nodes) * setUp.m_stepCount / Median(wall) / 1e6;
            std::printf("%-8d %8s %8s %8s %9s %8s %8s %10.0f %10s\n", t, Fixed(Median(wall), 3).c_str(),
                        Fixed(Median(stepping), 3).c_str(), Fixed(Median(rest), 3).c_str(),
                        Fixed(Median(ratio), 3).c_str(), Fixed(Median(user), 2).c_str(),
                        Fixed(Median(sys), 2).c_str(), Median(sw), Fixed(rate, 1).c_str());
        }

        // The rest, phase by phase: an idle start and exit of the program,
        // and the set-up, save and release done here as the command does them.
        std::vector<double> idle;
        for (int r = 0; r < std::max(o.repeat, 5); ++r) {
            const ProcessRun p = RunProcess(o.cli, {"--version"});
            if (p.ok)
                idle.push_back(p.wall);
        }
        std::printf("besides the stepping: process start and exit %s s (`--version`); in this process:\n",
                    Fixed(Median(idle), 4).c_str());
        std::printf("%-8s %8s %8s %8s\n", "threads", "setup s", "save s", "free s");
        for (int t : threads) {
            std::vector<double> setup, save, release;
            bool ok = true;
            for (int r = 0; r < o.repeat && ok; ++r) {
                const OutsidePhases ph = MeasureOutside(param, t, out);
                ok = ph.ok;
                setup.push_back(ph.setup);
                save.push_back(ph.save);
                release.push_back(ph.free);
            }
            if (!ok) {
                std::printf("%-8d failed\n", t);
                continue;
            }
            std::printf("%-8d %8s %8s %8s\n", t, Fixed(Median(setup), 4).c_str(), Fixed(Median(save), 4).c_str(),
                        Fixed(Median(release), 4).c_str());
        }
    }

    const long peakKb = peak;
    const int64_t na = param.m_xCells + 1, nb = param.m_yCells + 1, nc = param.m_zCells + 1;
    const int64_t faceRecords = 5 * (nb * nc + na * nc + na * nb);
    const double gridBytes = static_cast<double>(nodes + faceRecords) * sizeof(FieldCell);
    if (peakKb > 0)
        std::printf("peak resident memory of a fast run on all processors: %s MB = %sx the grid's %s MB\n",
                    Fixed(peakKb * 1024.0 / 1e6, 1).c_str(), Fixed(peakKb * 1024.0 / gridBytes, 2).c_str(),
                    Fixed(gridBytes / 1e6, 1).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each table line as it is measured
    Options o;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        const bool hasValue = a + 1 < argc;
        if (arg == "--steps" && hasValue) {
            o.steps = std::atoi(argv[++a]);
        } else if (arg == "--repeat" && hasValue) {
            o.repeat = std::max(1, std::atoi(argv[++a]));
        } else if (arg == "--grid" && hasValue) {
            o.grid = argv[++a];
        } else if (arg == "--threads" && hasValue) {
            o.threads = ParseList(argv[++a]);
        } else if (arg == "--cli" && hasValue) {
            o.cli = argv[++a];
        } else if (arg == "--variant" && hasValue) {
            const std::string v = argv[++a];
            for (FastKernelVariant k : AvailableFastKernels())
                if (v == "all" || v == FastKernels(k)->name)
                    o.variants.push_back(k);
        } else if (arg == "--passes" && hasValue) {
            o.passes.clear();
            const std::string list = std::string(",") + argv[++a] + ",";
            const std::pair<const char*, FastPasses> names[] = {
                {",split,", FastPasses::Split},
                {",fused,", FastPasses::Fused},
                {",blocked,", FastPasses::Blocked},
                {",measured,", FastPasses::Measured}};
            for (const auto& [name, passes] : names)
                if (list.find(name) != std::string::npos)
                    o.passes.push_back(passes);
        } else if (arg == "--block-steps" && hasValue) {
            g_blockSteps = std::clamp(std::atoi(argv[++a]), 1, FastStepper::kMaxBlockStages / 2);
        } else if (arg == "--tile-rows" && hasValue) {
            g_tileRows = std::max(FastStepper::kAutoTileRows, std::atoi(argv[++a]));
        } else if (arg == "--reference-only") {
            o.referenceOnly = true;
        } else if (arg == "--no-reference") {
            o.reference = false;
        } else if (arg == "--no-process") {
            o.process = false;
        } else {
            std::fprintf(stderr, "usage: bench_engine [--steps N] [--repeat N] [--grid default|largest|both] "
                                 "[--threads 1,2,4] [--variant NAME|all] [--passes split,fused,blocked,measured] [--block-steps N] "
                                 "[--tile-rows N] [--no-reference|--reference-only] [--no-process] [--cli PATH]\n");
            return 2;
        }
    }
    const int usable = static_cast<int>(UsableProcessors().size());
    if (o.threads.empty()) {
        // The powers of two the process may use, and all of its processors.
        for (int t : {1, 2, 4, 8, 16})
            if (t < usable)
                o.threads.push_back(t);
        o.threads.push_back(usable);
    }
    if (o.variants.empty())
        o.variants = AvailableFastKernels();
    if (o.cli.empty()) {
        // The command line program built next to this benchmark.
        std::string self = argv[0];
        const size_t slash = self.find_last_of('/');
        o.cli = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/tallowmere-cli";
        if (access(o.cli.c_str(), X_OK) != 0)
            o.cli.clear();
    }

    bench::PrintMessages messages;
    CAParam def;
    if (!Validate(def, messages))
        return 1;
    CAParam largest;
    largest.m_xCells = 401;
    largest.m_zCells = 201;
    if (!Validate(largest, messages))
        return 1;

    // Memory first, in children forked before this process starts any thread.
    const bool peaks = !o.referenceOnly;
    const long peakDefault =
        peaks && (o.grid == "default" || o.grid == "both") ? MeasurePeakInChild(def, 20) : -1;
    const long peakLargest =
        peaks && (o.grid == "largest" || o.grid == "both") ? MeasurePeakInChild(largest, 20) : -1;
    const double triad = TriadBytesPerSecond(usable);
    std::printf("%d usable processors; triad over all of them: %s GB/s\n", usable, Fixed(triad / 1e9, 1).c_str());
    if (o.grid == "default" || o.grid == "both")
        BenchGrid("default", def, o, triad, peakDefault);
    if (o.grid == "largest" || o.grid == "both")
        BenchGrid("largest", largest, o, triad, peakLargest);
    if (const size_t x = o.grid.find('x'); x != std::string::npos) {
        // --grid XxZ: X cells along x and y, Z along z.
        CAParam other;
        other.m_xCells = std::atoi(o.grid.c_str());
        other.m_zCells = std::atoi(o.grid.c_str() + x + 1);
        if (!Validate(other, messages))
            return 1;
        BenchGrid(o.grid, other, o, triad, -1);
    }
    return 0;
}
