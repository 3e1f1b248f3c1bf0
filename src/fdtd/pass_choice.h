#pragma once
// Which way of passing over the field a run keeps: a short trial on the
// run's own grid, early in the run, of one pass a step against blocks of 2
// and of 4 steps, taken in turn over a few rounds. A schedule that is
// clearly faster than the one the grid's size suggests is kept for the rest
// of the run; otherwise the size's choice stays. Every schedule gives the
// same cells, so the choice changes the time a run takes and nothing else.
#include <string>
#include <vector>

enum class FastPasses; // stepper.h

// One way of going over the field: the passes and, for blocks, the steps a
// block holds.
struct PassSchedule {
    FastPasses passes;
    int blockSteps = 1;
};
bool operator==(const PassSchedule& a, const PassSchedule& b);
// "one pass", "blocks of 2 steps", "two passes".
std::string ScheduleText(const PassSchedule& s);

// A candidate must take at most this share of the fallback's time (the
// median over the rounds) to replace it.
constexpr double kClearGain = 0.95;

// The candidate to keep from the trial's timings: seconds per half step,
// secondsPerHalf[round][candidate]. A candidate other than `fallback`
// replaces it when, round by round against the fallback's time of the same
// round, the median ratio is at most `clearGain` and it was faster in all
// rounds but at most one. Of several, the lowest median ratio wins. Empty
// or broken timings (not above zero, not finite) keep the fallback.
int ChooseSchedule(const std::vector<std::vector<double>>& secondsPerHalf, int fallback,
                   double clearGain = kClearGain);

// The trial's course over a run. The stepper asks it for the schedule
// whenever it holds no half step (Next), and tells it what each pass took
// (Record). Before `firstStep` the fallback runs (the cold first steps, the
// steps before the boundary starts); then each round runs every candidate
// for `phaseSteps` steps, the round's order turned by one against the last
// so that none always follows the same; after the last round the choice
// (ChooseSchedule) runs to the end.
class PassTrial {
public:
    PassTrial(std::vector<PassSchedule> candidates, int fallback, int firstStep, int phaseSteps, int rounds);

    // The schedule from half step `half` on (2n: the E half of step n,
    // 2n + 1: its H half), while nothing is held.
    const PassSchedule& Next(int half);
    // The last pass took `seconds` for `halves` half steps.
    void Record(int halves, double seconds);

    bool Measuring() const { return m_state == State::Measuring; }
    bool Done() const { return m_state == State::Done; }
    // The half step after the trial's last, at the earliest.
    int EndHalf() const;
    // What ran and what was found, for the run's description: the
    // schedule and, once the trial is over, how each candidate fared
    // against the fallback (median ratio of their times).
    std::string Text() const;

private:
    enum class State { Before, Measuring, Done };
    int Candidate(int phase) const;

    std::vector<PassSchedule> m_candidates;
    int m_fallback = 0;
    int m_firstHalf = 0;
    int m_phaseHalves = 0;
    int m_rounds = 0;
    State m_state = State::Before;
    int m_phase = 0;
    int m_phaseStart = 0;
    int m_current = 0;
    // Per round and candidate: seconds and half steps measured.
    std::vector<std::vector<double>> m_seconds, m_halves;
    std::vector<double> m_ratio; // after the trial: median ratio to the fallback
};
