#pragma once
// The sweep's progress line: cases done, failed and left, and the time left
// estimated from the cases run so far.
#include <string>

struct SweepCounts {
    int total = 0;
    int done = 0;   // computed and searched (now or by an earlier sweep)
    int failed = 0; // invalid, refused or failed
    int left = 0;   // not yet finished
};

// Seconds left: the mean wall time of the cases run so far times the cases
// left, shared by the cases that run at once; negative when unknown.
double SecondsLeft(double runSeconds, int casesRun, int casesLeft, int jobs);

// "sweep: 4 done, 1 failed, 3 left of 8, about 1 min 20 s left"
std::string SweepProgressLine(const SweepCounts& c, double secondsLeft);
