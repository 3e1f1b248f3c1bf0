// Case.run: the field computed as `tallowmere-cli run` computes it (the fast
// path, the same threads), with the GIL released while the run goes on.
// The waiting thread takes the GIL only to show a step and to look for
// Ctrl-C; a KeyboardInterrupt, or an exception of the progress callback,
// cancels the run at its next step and is raised once it has stopped,
// keeping nothing.
#include <chrono>
#include <memory>
#include <optional>

#include <pybind11/stl.h>

#include "fdtd/fdtd.h"
#include "fdtd/run_and_wait.h"
#include "fdtd/run_outcome.h"
#include "python/py_bind.h"
#include "python/py_inputs.h"
#include "python/py_progress.h"
#include "study/last_message.h"

namespace py = pybind11;

namespace {
CPyResult RunCase(const CPyCase& entered, std::optional<int> threads, const py::object& progress)
{
    if (threads && *threads < 0)
        throw py::value_error("threads must be 1 or more (None: every usable processor)");
    auto state = std::make_shared<CComputedCase>();
    state->m_param = ValidatedCase(entered.m_param);

    CFDTD engine;
    engine.m_param = &state->m_param;
    engine.m_data = &state->m_data;
    LastMessage refusal;
    engine.m_messages = &refusal;
    engine.m_kernelPath = KernelPath::Fast;
    engine.m_threadLimit = threads.value_or(0);
    if (!engine.Setup())
        throw std::runtime_error(refusal.last.empty() ? "the run could not be set up" : refusal.last);

    CProgressSink sink(progress, state->m_param.m_stepCount, "run", "step");
    std::optional<py::error_already_set> raised; // touched with the GIL held only
    RunWatch watch;
    watch.poll = std::chrono::milliseconds(100);
    watch.cancelRequested = [&raised] {
        py::gil_scoped_acquire gil;
        if (!raised && PyErr_CheckSignals() != 0)
            raised.emplace();
        return raised.has_value();
    };
    if (sink.Active())
        watch.progress = [&sink, &raised](int step) {
            py::gil_scoped_acquire gil;
            if (raised)
                return;
            try {
                sink.Update(step);
            } catch (py::error_already_set& e) {
                raised.emplace(std::move(e));
            }
        };
    RunOutcome outcome;
    {
        py::gil_scoped_release released;
        outcome = RunAndWait(engine, watch);
    }
    sink.Finish();
    if (raised)
        throw std::move(*raised);
    if (outcome != RunOutcome::Complete) {
        const char* text = RunOutcomeMessage(outcome);
        throw std::runtime_error(text ? text : "the run did not complete");
    }
    state->m_seconds = static_cast<double>(engine.m_timer.elapsed) / 1e8; // 10 ns units
    return CPyResult{state};
}
} // namespace

void BindRun(py::module_& m)
{
    py::class_<CPyCase, std::shared_ptr<CPyCase>> cls = m.attr("Case");
    cls.def("run", &RunCase, py::arg("threads") = py::none(), py::arg("progress") = true,
            "Validates the case (see validate()) and computes its field as `tallowmere-cli run` does,\n"
            "on at most `threads` threads (None: every usable processor); returns a Result.\n"
            "\n"
            "progress: True shows a bar (tqdm, in a terminal or a notebook; a plain line without\n"
            "tqdm), False nothing, or a callable progress(step, steps) called after each step.\n"
            "The GIL is released while the field is computed. Ctrl-C (KeyboardInterrupt), or an\n"
            "exception raised by the callback, cancels the run at its next step and is raised\n"
            "once it has stopped; nothing is kept. RuntimeError when the run could not be set\n"
            "up or failed.");
}
