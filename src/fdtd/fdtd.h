#pragma once
// The FDTD engine: run set-up, the field kernels, the absorbing boundary, the
// time loop with the dipole source on its own thread, and the workers.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "fdtd/store/adata.h"
#include "platform/auto_reset_event.h"
#include "platform/notify.h"

enum class FastPasses; // stepper.h

class Archive;
class CAParam;
class IStepper;
class IUserMessage;

constexpr uint32_t WM_RUN_PROGRESS = WM_USER + 16; // 1040
constexpr uint32_t WM_RUN_DONE = WM_USER + 17;     // 1041

// Source constants: K = 0.008·π (both factors single, product double) and
// ω = 2π·457 kHz rounded to single precision, used as a double.
constexpr double kSourceK = 0.025132743121841772;
constexpr double kOmega = 2871415.75;
// Twice the speed of light as the set-up holds it: dt = dx / (2·c0).
constexpr float kTwoC0 = 599584896.0f;

struct RunTimer {
    bool active = false;
    int64_t startCount = 0;
    int64_t stopCount = 0;
    int64_t elapsed = 0; // units of 10 ns
    int64_t frequency = 0;
    std::string text;
};

// One worker thread of the run.
class CFieldThread {
public:
    CFieldThread() = default;
    ~CFieldThread();
    CFieldThread(const CFieldThread&) = delete;
    CFieldThread& operator=(const CFieldThread&) = delete;

    int32_t m_idealProcessor = 0;
    std::atomic<bool> m_stop{false};
    AutoResetEvent* m_startEvent = nullptr; // owned by the worker object
    AutoResetEvent* m_doneEvent = nullptr;  // the engine's, never deleted here
    std::thread m_thread;
};

// Which kernels a run uses.
enum class KernelPath {
    Reference, // the straightforward kernels; m_useWorkers selects the four-worker split
    Fast,      // one array per component, x split into slices over the usable processors
};

class CFDTD {
public:
    CFDTD() = default;
    ~CFDTD();
    CFDTD(const CFDTD&) = delete;
    CFDTD& operator=(const CFDTD&) = delete;

    CAParam* m_param = nullptr;
    CAData* m_data = nullptr;
    RunTimer m_timer;
    INotify* m_notifyWnd = nullptr;
    std::thread m_runThread;
    AutoResetEvent m_startedEvent;
    AutoResetEvent m_stoppedEvent;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopRequest{false};
    std::atomic<int32_t> m_step{0};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_complete{false};
    CFieldThread m_workers[4];
    AutoResetEvent* m_workerDone[4] = {nullptr, nullptr, nullptr, nullptr};
    int32_t m_revision = 0;

    // Where Setup shows its failure messages; set once like m_notifyWnd.
    IUserMessage* m_messages = nullptr;
    // Kernel choice and thread cap of the fast path (0: every usable processor).
    KernelPath m_kernelPath = KernelPath::Fast;
    int m_threadLimit = 0;
    // How the fast path passes over the field; unset: as a trial early in the
    // run finds (FastPasses::Measured).
    std::optional<FastPasses> m_fastPasses;

    // --- run set-up (dialog thread) ---
    bool Setup();
    bool ComputeCoefficients();

    // --- reference kernels ---
    void UpdateE();
    void UpdateH();
    void WorkerELow();
    void WorkerEHigh();
    void WorkerHLow();
    void WorkerHHigh();

    // --- absorbing boundary ---
    void SaveFaceHistory();
    void ApplyBoundaryE();
    void ApplyBoundaryH();
    // The near-field boundary (accurate runs, from the table's start step
    // on, in place of the three above): the tangential E on the faces, the
    // tangential H half a cell inside them, from the planes next inward.
    void ApplyNearFieldE();
    void ApplyNearFieldH();

    // --- time loop ---
    // Source amplitude A of the case.
    float SourceAmplitude() const;
    // s = sin(ω·t) at step n, with t = n·dt formed in single precision.
    float SourceValue(int n) const;
    // Writes the twelve source components for the values S and C.
    void ApplySource(float S, float C);

    static unsigned RunThreadProc(CFDTD* engine);
    bool Run();

    // The starter's contract (after Setup returned true): clears the flags,
    // starts the timer, starts the run thread and waits until it has started.
    // False when the thread could not be created (nothing is running then).
    bool StartRun();
    // Quit and close: asks a running calculation to stop and waits for the
    // run thread itself to end. Harmless when nothing runs.
    void StopAndWait();
    // Waits for the run thread of the last start to end (joins it).
    void JoinRunThread();

    // The engine's own record: only the revision word.
    void Serialize(Archive& ar);

private:
    friend class ReferenceWorkersStepper;

    // The stepper of a run, chosen once at its start (its workers started);
    // null when the run cannot begin.
    std::unique_ptr<IStepper> ChooseStepper();

    // One pass of worker w's half (0 E low, 1 E high, 2 H low, 3 H high),
    // looking at that worker's stop flag after every outer row. False when
    // the flag cut the pass short.
    bool RunHalf(int w);

    // The four-worker protocol of a reference run.
    bool StartWorkers();
    void WorkerLoop(int w);
    void WorkerPass(int first); // 0: the E pair, 2: the H pair
    void StopWorkers();

    // A run that could not start its workers: reported as a run of no steps.
    bool FailStart();
    void Post(uint32_t messageId);

    // Setup has just allocated the grid: it holds zeros, and a run need not
    // read it. Cleared when a run starts.
    bool m_gridZero = false;
};

// The run's stopwatch. The counter difference is scaled to units of 10 ns
// without overflow for runs of any realistic length.
int64_t ElapsedTime(int64_t startCount, int64_t stopCount, int64_t frequency);
// Stores the stop count, the elapsed time and the stopwatch text, and marks
// the timer inactive.
void FinishRunTimer(RunTimer& timer, int64_t stopCount);
// Minutes, seconds and eight decimals: 2' 5.04321700"
std::string StopwatchText(int64_t elapsed);
// Minutes, seconds and three decimals, as stored in the case: 2' 5.043"
std::string ComputingTimeText(int64_t elapsed);
