#pragma once
// How a long call shows its progress: a tqdm bar (in a terminal or a
// notebook) when tqdm is installed, else a plain line on sys.stderr, or a
// callback progress(done, total); nothing for progress=False. Every member
// is called with the GIL held.
#include <string>

#include <pybind11/pybind11.h>

class CProgressSink {
public:
    // `progress`: True, False/None or a callable; `what` names the bar.
    CProgressSink(const pybind11::object& progress, int total, const std::string& what, const std::string& unit);
    ~CProgressSink();
    CProgressSink(const CProgressSink&) = delete;
    CProgressSink& operator=(const CProgressSink&) = delete;

    // Whether anything is shown or called.
    bool Active() const { return m_kind != Kind::kNone; }
    // `done` of the total are done; may raise what a callback raised.
    void Update(int done);
    // The bar closed, the line ended.
    void Finish();

private:
    enum class Kind { kNone, kCallback, kBar, kLine };
    Kind m_kind = Kind::kNone;
    pybind11::object m_target; // the callback or the bar
    int m_total = 0;
    int m_done = 0;
    int m_lastPercent = -1;
    std::string m_what;
    bool m_finished = false;
};
