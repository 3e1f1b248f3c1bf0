/*
 * Shows the progress of a long call in one of four ways, chosen once in the constructor. Update
 * takes the absolute count of finished steps and turns it into what the chosen display needs, and
 * Finish closes the display once, from the caller or else from the destructor.
 */
#include "python/py_progress.h"

namespace py = pybind11;

CProgressSink::CProgressSink(const py::object& progress, int total, const std::string& what, const std::string& unit)
    : m_total(total), m_what(what)
{
    // None and False leave the kind at kNone, so Update and Finish have nothing to show.
    if (progress.is_none() || (py::isinstance<py::bool_>(progress) && !progress.cast<bool>()))
        return;
    if (!py::isinstance<py::bool_>(progress)) {
        if (!PyCallable_Check(progress.ptr()))
            throw py::type_error("progress takes True, False or a callable progress(done, total)");
        m_kind = Kind::kCallback;
        m_target = progress;
        return;
    }
    try {
        // tqdm.auto draws a widget in a notebook and a bar in a terminal.
        py::object tqdm = py::module_::import("tqdm.auto").attr("tqdm");
        m_target = tqdm(py::arg("total") = total, py::arg("desc") = what, py::arg("unit") = unit,
                        py::arg("leave") = true);
        m_kind = Kind::kBar;
    } catch (const py::error_already_set& e) {
        // Only a failed import falls back to the plain line; another error from tqdm is passed on.
        if (!e.matches(PyExc_ImportError))
            throw;
        m_kind = Kind::kLine;
    }
}

CProgressSink::~CProgressSink()
{
    try {
        Finish();
    } catch (...) {
        // A progress display that cannot close is no reason to lose the result.
    }
}

void CProgressSink::Update(int done)
{
    // A repeated or lower count is ignored for the displays, but a callback still gets it.
    if (done <= m_done && m_kind != Kind::kCallback)
        return;
    switch (m_kind) {
    case Kind::kNone:
        break;
    case Kind::kCallback:
        m_target(done, m_total);
        break;
    case Kind::kBar:
        // tqdm counts increments: after 40, a call with 45 adds 5.
        m_target.attr("update")(done - m_done);
        break;
    case Kind::kLine: {
        // The product is formed in long long, as 100 times 30 million would overflow an int. A
        // total of zero shows as 100 %.
        const int percent = m_total > 0 ? static_cast<int>(100LL * done / m_total) : 100;
        // The line is rewritten when the whole percent changes: of 1000 steps, 30 writes 3 % and
        // 31 to 39 write nothing.
        if (percent != m_lastPercent) {
            m_lastPercent = percent;
            py::module_::import("sys").attr("stderr").attr("write")(
                "\r" + m_what + ": " + std::to_string(done) + " of " + std::to_string(m_total) + " (" +
                std::to_string(percent) + " %)");
        }
        break;
    }
    }
    m_done = done;
}

void CProgressSink::Finish()
{
    if (m_finished)
        return;
    // Set before closing, so that a close that raises is not tried again by the destructor.
    m_finished = true;
    if (m_kind == Kind::kBar)
        m_target.attr("close")();
    else if (m_kind == Kind::kLine && m_lastPercent >= 0)
        py::module_::import("sys").attr("stderr").attr("write")("\n");
}
