#pragma once
// The block printed on stderr before the first step of a run: what the run
// will do, in the terms FDTD users know.
#include <cstdint>
#include <string>

class CAParam;
class CAData;

struct RunPlan {
    int threads = 1;        // threads the run will use
    int requested = 0;      // --threads, 0 when not given
    int usable = 1;         // processors this process may use
    std::string output;     // the file the result goes to
};

// The threads a run uses for a --threads value (0: not given) on `usable`
// processors: every usable one, or fewer when asked; never more.
RunPlan PlanThreads(int requested, int usable);

// After a successful set-up (the step count and the time step are known).
std::string RunSummary(const CAParam& param, const CAData& data, const RunPlan& plan);
