/*
 * Times the candidate schedules in turn during a run and settles on one of them. PassTrial moves
 * from Before through Measuring to Done, and it moves only inside Next; Record adds each pass's
 * time to the cell of the phase that Next last set, so a pass must be recorded before Next is
 * called again. When the last phase ends, Next turns the sums into seconds per half step and hands
 * them to ChooseSchedule, which compares each candidate with the fallback round by round.
 */
#include "fdtd/pass_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "fdtd/stepper.h"

bool operator==(const PassSchedule& a, const PassSchedule& b)
{
    // The block length counts only for Blocked: two Split schedules with blockSteps 2 and 4 are
    // equal.
    return a.passes == b.passes && (a.passes != FastPasses::Blocked || a.blockSteps == b.blockSteps);
}

std::string ScheduleText(const PassSchedule& s)
{
    switch (s.passes) {
    case FastPasses::Split:
        return "two passes";
    case FastPasses::Fused:
        return "one pass";
    case FastPasses::Blocked:
        return "blocks of " + std::to_string(s.blockSteps) + " steps";
    case FastPasses::Measured:
        break;
    }
    return "passes by trial";
}

namespace {
// Takes a copy because it sorts. The list must not be empty, which callers check first.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

bool Usable(double seconds)
{
    return std::isfinite(seconds) && seconds > 0;
}

// Candidate c's time over the fallback's, round by round; empty when a
// timing is broken.
std::vector<double> Ratios(const std::vector<std::vector<double>>& t, int c, int fallback)
{
    std::vector<double> r;
    for (const std::vector<double>& round : t) {
        // One broken timing discards the candidate's whole list, so a median never rests on fewer
        // rounds than were run.
        if (!Usable(round[c]) || !Usable(round[fallback]))
            return {};
        r.push_back(round[c] / round[fallback]);
    }
    return r;
}

// Rows of equal length and a fallback within the first row keep the later indexing in range.
bool WellFormed(const std::vector<std::vector<double>>& t, int fallback)
{
    if (t.empty() || fallback < 0 || fallback >= static_cast<int>(t.front().size()))
        return false;
    for (const std::vector<double>& round : t)
        if (round.size() != t.front().size())
            return false;
    return true;
}
} // namespace

int ChooseSchedule(const std::vector<std::vector<double>>& secondsPerHalf, int fallback, double clearGain)
{
    if (!WellFormed(secondsPerHalf, fallback))
        return fallback;
    const int rounds = static_cast<int>(secondsPerHalf.size());
    const int candidates = static_cast<int>(secondsPerHalf.front().size());
    // One round of several may go the other way (a neighbour's burst on the
    // machine); with fewer rounds each must agree.
    const int mayLose = rounds >= 3 ? 1 : 0;
    int best = fallback;
    double bestRatio = clearGain;
    for (int c = 0; c < candidates; ++c) {
        if (c == fallback)
            continue;
        const std::vector<double> r = Ratios(secondsPerHalf, c, fallback);
        if (r.empty())
            return fallback;
        // Written as !(x < 1) so that a tie counts as lost.
        const int lost = static_cast<int>(std::count_if(r.begin(), r.end(), [](double x) { return !(x < 1); }));
        const double m = Median(r);
        // With ratios 0.90, 1.10 and 0.92, one round is lost and the median is 0.92, which passes
        // a clearGain of 0.95; the next candidate must then reach 0.92 or lower.
        if (lost <= mayLose && m <= bestRatio) {
            best = c;
            bestRatio = m;
        }
    }
    return best;
}

PassTrial::PassTrial(std::vector<PassSchedule> candidates, int fallback, int firstStep, int phaseSteps, int rounds)
    : m_candidates(std::move(candidates)), m_fallback(fallback), m_firstHalf(2 * std::max(0, firstStep)),
      m_phaseHalves(2 * std::max(1, phaseSteps)), m_rounds(std::max(1, rounds)), m_current(fallback)
{
    const size_t n = m_candidates.size();
    m_seconds.assign(static_cast<size_t>(m_rounds), std::vector<double>(n, 0.0));
    m_halves.assign(static_cast<size_t>(m_rounds), std::vector<double>(n, 0.0));
}

int PassTrial::Candidate(int phase) const
{
    const int n = static_cast<int>(m_candidates.size());
    // With 3 candidates the rounds run 0 1 2, then 1 2 0, then 2 0 1. The candidate list must not
    // be empty, as its size is the divisor.
    return (phase % n + phase / n) % n;
}

int PassTrial::EndHalf() const
{
    return m_firstHalf + m_rounds * static_cast<int>(m_candidates.size()) * m_phaseHalves;
}

const PassSchedule& PassTrial::Next(int half)
{
    const int phases = m_rounds * static_cast<int>(m_candidates.size());
    if (m_state == State::Before && half >= m_firstHalf) {
        m_state = State::Measuring;
        m_phase = 0;
        m_phaseStart = half;
        m_current = Candidate(0);
    } else if (m_state == State::Measuring && half - m_phaseStart >= m_phaseHalves) {
        // Counted from the half step actually reached, so a pass that overruns its phase delays
        // the later phases instead of shortening them.
        m_phaseStart = half;
        if (++m_phase < phases) {
            m_current = Candidate(m_phase);
        } else {
            std::vector<std::vector<double>> perHalf = m_seconds;
            // Phases may cover different numbers of half steps, so sums are not comparable. A cell
            // without any gets 0, which Usable rejects, and the fallback stays.
            for (size_t r = 0; r < perHalf.size(); ++r)
                for (size_t c = 0; c < perHalf[r].size(); ++c)
                    perHalf[r][c] = m_halves[r][c] > 0 ? m_seconds[r][c] / m_halves[r][c] : 0.0;
            m_current = ChooseSchedule(perHalf, m_fallback);
            m_ratio.assign(m_candidates.size(), 0.0);
            for (int c = 0; c < static_cast<int>(m_candidates.size()); ++c)
                if (const std::vector<double> r = Ratios(perHalf, c, m_fallback); !r.empty())
                    m_ratio[static_cast<size_t>(c)] = Median(r);
            m_state = State::Done;
        }
    }
    return m_candidates[static_cast<size_t>(m_current)];
}

void PassTrial::Record(int halves, double seconds)
{
    if (m_state != State::Measuring)
        return;
    // Integer division gives the round: phase 4 of 3 candidates falls in round 1.
    const size_t round = static_cast<size_t>(m_phase / static_cast<int>(m_candidates.size()));
    m_seconds[round][static_cast<size_t>(m_current)] += seconds;
    m_halves[round][static_cast<size_t>(m_current)] += halves;
}

std::string PassTrial::Text() const
{
    const std::string now = ScheduleText(m_candidates[static_cast<size_t>(m_current)]);
    if (m_state != State::Done)
        return now + " while the passes are tried";
    std::string s = now + " (tried:";
    const char* sep = " ";
    for (size_t c = 0; c < m_candidates.size(); ++c) {
        if (static_cast<int>(c) == m_fallback)
            continue;
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, " %.2fx", m_ratio[c]);
        s += sep + ScheduleText(m_candidates[c]) + ratio;
        sep = ", ";
    }
    return s + " the time of " + ScheduleText(m_candidates[static_cast<size_t>(m_fallback)]) + ")";
}
