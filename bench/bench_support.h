#pragma once
// What the benchmarks share: a silent owner window, user messages on stderr,
// and a computed case to measure the view on.
#include <chrono>
#include <cstdio>
#include <string>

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

// Computes the validated case `param` into `data` on this thread, stopping
// after `steps` steps when that is fewer (0: all of them), and marks the grid
// valid. Returns 0, or the exit code of a failure (1 set-up, 3 run), said on
// stderr; `seconds` gets the run's time.
inline int ComputeCase(CAParam& param, CAData& data, int steps, const char* name, double* seconds = nullptr)
{
    PrintMessages messages;
    NoNotify notify;
    CFDTD engine;
    data.m_param = &param;
    engine.m_param = &param;
    engine.m_data = &data;
    engine.m_notifyWnd = &notify;
    engine.m_messages = &messages;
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

} // namespace bench
