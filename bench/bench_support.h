#pragma once
// What the benchmarks share: a silent owner window, user messages on stderr,
// a computed case to measure the view on, a filled grid to store, and a
// scratch folder removed however the benchmark ends.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "case/aparam.h"
#include "fdtd/store/adata.h"
#include "fdtd/fdtd.h"
#include "platform/notify.h"
#include "platform/user_message.h"

namespace bench {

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

// Points `engine` and the store `data` at the case `param`, with the
// benchmark's silent window and its messages on stderr.
inline void WireEngine(CFDTD& engine, CAParam& param, CAData& data, NoNotify& notify, PrintMessages& messages)
{
    data.m_param = &param;
    engine.m_param = &param;
    engine.m_data = &data;
    engine.m_notifyWnd = &notify;
    engine.m_messages = &messages;
}

// Computes the validated case `param` into `data` on this thread, stopping
// after `steps` steps when that is fewer (0: all of them), and marks the grid
// valid. Returns 0, or the exit code of a failure (1 set-up, 3 run), said on
// stderr; `seconds` gets the run's time.
inline int ComputeCase(CAParam& param, CAData& data, int steps, const char* name, double* seconds = nullptr)
{
    PrintMessages messages;
    NoNotify notify;
    CFDTD engine;
    WireEngine(engine, param, data, notify, messages);
    if (!engine.Setup())
        return 1;
    if (steps > 0 && steps < param.m_stepCount)
        param.m_stepCount = steps;
    const auto t0 = std::chrono::steady_clock::now();
    if (!engine.Run() || engine.m_step != param.m_stepCount) {
        std::fprintf(stderr, "%s: the run did not complete\n", name);
        return 3;
    }
    if (seconds)
        *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    data.m_valid = true;
    return 0;
}

// A smooth field with a little structure, so the cells are not all alike.
inline void FillField(CAData& data, const CAParam& param)
{
    for (int i = 0; i <= param.m_xCells; ++i)
        for (int j = 0; j <= param.m_yCells; ++j)
            for (int k = 0; k <= param.m_zCells; ++k) {
                const float s = std::sin(0.05f * static_cast<float>(i + 2 * j)) *
                                std::cos(0.07f * static_cast<float>(k));
                data.Cell(i, j, k) = {s, -s, 0.5f * s, 1e-3f * s, s * s, 0.25f - s};
            }
}

// Removes the benchmark's folder however main() ends.
struct FolderGuard {
    std::string path;
    ~FolderGuard()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

} // namespace bench
