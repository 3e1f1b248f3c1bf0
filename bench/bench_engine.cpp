// Engine throughput on the default case (201 × 201 × 101 cells, 612 steps):
// the reference kernels on one thread and with the two-worker split, and the
// fast path on 1, 2, 4 and all usable processors; then the peak resident
// memory of a fast run on all processors, measured in a child process.
//
//   bench_engine [--steps N] [--repeat N] [--fast-only]
//
// --steps shortens every run; --repeat runs each configuration N times and
// keeps the quickest (the machine may be shared); --fast-only skips the
// reference runs (the speed-ups are then relative to the first fast row).
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "case/aparam.h"
#include "case/validate.h"
#include "fdtd/adata.h"
#include "fdtd/fdtd.h"
#include "platform/notify.h"
#include "platform/threads.h"
#include "platform/user_message.h"

namespace {

class NoNotify : public INotify {
public:
    void Post(uint32_t) override {}
};

class PrintMessages : public IUserMessage {
public:
    void Show(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    bool AskYesNo(const std::string& text) override
    {
        Show(text);
        return false;
    }
};

std::string Fixed(double v, int precision)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
    return std::string(buf, r.ptr);
}

struct Config {
    std::string name;
    KernelPath path;
    bool useWorkers;
    int threadLimit; // fast path: 0 = every usable processor
};

struct Result {
    double seconds = 0;
    int steps = 0;
    int64_t nodes = 0;
    bool ok = false;
};

// One complete run of the default case on the calling thread.
Result RunOnce(const CAParam& validated, const Config& c, int steps)
{
    Result r;
    CAParam param = validated;
    param.m_useWorkers = c.useWorkers;
    param.m_processorCount = c.useWorkers ? 4 : 1;
    CAData data;
    NoNotify notify;
    PrintMessages messages;
    CFDTD engine;
    data.m_param = &param;
    engine.m_param = &param;
    engine.m_data = &data;
    engine.m_notifyWnd = &notify;
    engine.m_messages = &messages;
    engine.m_kernelPath = c.path;
    engine.m_threadLimit = c.threadLimit;
    if (!engine.Setup())
        return r;
    if (steps > 0 && steps < param.m_stepCount)
        param.m_stepCount = steps;
    const auto t0 = std::chrono::steady_clock::now();
    r.ok = engine.Run();
    const auto t1 = std::chrono::steady_clock::now();
    r.seconds = std::chrono::duration<double>(t1 - t0).count();
    r.steps = engine.m_step;
    r.nodes = data.m_cellCount;
    r.ok = r.ok && r.steps == param.m_stepCount;
    data.FreeGrid();
    return r;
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

// Peak resident kB of a fast run on all processors, run in a child process
// so that nothing else this program did counts; -1 on failure.
long MeasurePeakInChild(const CAParam& validated, int steps)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        close(fds[0]);
        Result r = RunOnce(validated, {"fast all", KernelPath::Fast, false, 0}, steps);
        long kb = r.ok ? PeakResidentKb() : -1;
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

} // namespace

int main(int argc, char** argv)
{
    int steps = 0; // 0: the case's full step count
    int repeat = 1;
    bool fastOnly = false;
    for (int a = 1; a < argc; ++a) {
        if ((std::strcmp(argv[a], "--steps") == 0 || std::strcmp(argv[a], "--repeat") == 0) && a + 1 < argc) {
            int& target = argv[a][2] == 's' ? steps : repeat;
            const char* s = argv[++a];
            std::from_chars(s, s + std::strlen(s), target);
        } else if (std::strcmp(argv[a], "--fast-only") == 0) {
            fastOnly = true;
        } else {
            std::fprintf(stderr, "usage: bench_engine [--steps N] [--repeat N] [--fast-only]\n");
            return 2;
        }
    }
    if (repeat < 1)
        repeat = 1;

    CAParam param; // the default case
    PrintMessages messages;
    if (!Validate(param, messages))
        return 1;
    const int usable = static_cast<int>(UsableProcessors().size());

    // Memory first, in a child forked before this process starts any thread.
    const long peakKb = MeasurePeakInChild(param, steps);

    const std::vector<Config> configs = {
        {"reference, 1 thread", KernelPath::Reference, false, 0},
        {"reference, 2 workers", KernelPath::Reference, true, 0},
        {"fast, 1 thread", KernelPath::Fast, false, 1},
        {"fast, 2 threads", KernelPath::Fast, false, 2},
        {"fast, 4 threads", KernelPath::Fast, false, 4},
        {"fast, " + std::to_string(usable) + " threads (all)", KernelPath::Fast, false, 0},
    };

    std::printf("default case %d x %d x %d cells, %d usable processors, best of %d\n", param.m_xCells,
                param.m_yCells, param.m_zCells, usable, repeat);
    std::printf("%-28s %8s %10s %12s %9s\n", "configuration", "steps", "seconds", "Mcells/s", "speed-up");
    double baseline = 0;
    int64_t nodes = 0;
    for (const Config& c : configs) {
        if (fastOnly && c.path == KernelPath::Reference)
            continue;
        Result r = RunOnce(param, c, steps);
        for (int n = 1; n < repeat && r.ok; ++n) {
            const Result again = RunOnce(param, c, steps);
            if (!again.ok || again.seconds < r.seconds)
                r = again;
        }
        if (!r.ok) {
            std::printf("%-28s failed\n", c.name.c_str());
            continue;
        }
        nodes = r.nodes;
        const double mcells = static_cast<double>(r.nodes) * r.steps / r.seconds / 1e6;
        if (baseline == 0)
            baseline = mcells;
        std::printf("%-28s %8d %10s %12s %9s\n", c.name.c_str(), r.steps, Fixed(r.seconds, 3).c_str(),
                    Fixed(mcells, 1).c_str(), (Fixed(mcells / baseline, 2) + "x").c_str());
    }

    // The grid's own bytes: the cell records plus the six face buffers.
    const int64_t na = param.m_xCells + 1, nb = param.m_yCells + 1, nc = param.m_zCells + 1;
    if (nodes == 0)
        nodes = na * nb * nc;
    const int64_t faceRecords = 5 * (nb * nc + na * nc + na * nb);
    const double gridBytes = static_cast<double>(nodes + faceRecords) * sizeof(FieldCell);
    if (peakKb > 0) {
        const double peak = static_cast<double>(peakKb) * 1024.0;
        std::printf("peak resident memory of a fast run on all processors: %s MB = %sx the grid's %s MB "
                    "(cells + face buffers)\n",
                    Fixed(peak / 1e6, 1).c_str(), Fixed(peak / gridBytes, 2).c_str(),
                    Fixed(gridBytes / 1e6, 1).c_str());
    } else {
        std::printf("peak resident memory: not measured\n");
    }
    return 0;
}
