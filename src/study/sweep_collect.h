#pragma once
// The summary of an emitted sweep from the rows its array tasks wrote.
#include <string>
#include <vector>

struct CollectedSweep {
    std::string summary;              // the text of summary.csv, rows in the cases' order
    int cases = 0;
    std::vector<std::string> missing; // cases without a row yet
    int failed = 0;                   // rows saying the run failed
};

// Reads DIR/sweep.cases and every DIR/rows/<index>.csv. Throws StudyError
// when the list is missing or unreadable, or a row file belongs to another
// sweep.
CollectedSweep CollectSweep(const std::string& folder);
