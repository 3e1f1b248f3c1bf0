/*
 * Estimates the time a sweep still needs and words its progress line; a negative estimate leaves
 * the time out.
 */
#include "study/sweep_progress.h"

#include <cmath>

double SecondsLeft(double runSeconds, int casesRun, int casesLeft, int jobs)
{
    if (casesRun <= 0)
        return -1;
    // Cases run in rounds of `jobs`, the last one counted in full: 5 cases in 50 s with 7 left on
    // 4 jobs gives 10 s times 2 rounds, 20 s.
    const double batches = std::ceil(static_cast<double>(casesLeft) / (jobs > 0 ? jobs : 1));
    return runSeconds / casesRun * batches;
}

std::string SweepProgressLine(const SweepCounts& c, double secondsLeft)
{
    std::string s = "sweep: " + std::to_string(c.done) + " done, " + std::to_string(c.failed) + " failed, " +
                    std::to_string(c.left) + " left of " + std::to_string(c.total);
    if (c.left > 0 && secondsLeft >= 0) {
        // Rounded up to whole seconds; from an hour on the seconds are dropped, so 3725 s reads "1
        // h 2 min".
        const long t = std::lround(std::ceil(secondsLeft));
        s += ", about ";
        if (t >= 3600)
            s += std::to_string(t / 3600) + " h " + std::to_string(t % 3600 / 60) + " min";
        else if (t >= 60)
            s += std::to_string(t / 60) + " min " + std::to_string(t % 60) + " s";
        else
            s += std::to_string(t) + " s";
        s += " left";
    }
    return s;
}
