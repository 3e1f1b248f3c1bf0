#pragma once
// A small case computed by the engine, for the checks that depend on the
// shape of a real field.
#include <gtest/gtest.h>

#include <memory>

#include "case/aparam.h"
#include "fdtd/store/adata.h"
#include "fdtd/fdtd.h"
#include "platform/notify.h"
#include "support/recording_messages.h"
#include "view_test_support.h"

namespace view_test {

class IgnoreNotify : public INotify {
public:
    void Post(uint32_t) override {}
};

struct ComputedCase {
    CAParam param;
    CAData data;
};

// Runs `param` (validated) to its end on one thread and marks the field
// valid, as the dialog does after a complete run.
inline std::unique_ptr<ComputedCase> Compute(const CAParam& param)
{
    auto out = std::make_unique<ComputedCase>();
    out->param = param;
    out->param.m_useWorkers = false;
    IgnoreNotify notify;
    RecordingMessages messages;
    CFDTD engine;
    engine.m_param = &out->param;
    engine.m_data = &out->data;
    engine.m_notifyWnd = &notify;
    engine.m_messages = &messages;
    engine.m_threadLimit = 1;
    out->data.m_param = &out->param;
    EXPECT_TRUE(engine.Setup());
    EXPECT_TRUE(engine.StartRun());
    engine.JoinRunThread();
    EXPECT_EQ(engine.m_step, out->param.m_stepCount);
    out->data.m_valid = engine.m_step == out->param.m_stepCount;
    return out;
}

} // namespace view_test
