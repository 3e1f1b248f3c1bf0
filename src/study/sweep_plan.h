#pragma once
// The cases of a sweep: every combination of the varied inputs, each with a
// stable file name made from its values.
#include <cstddef>
#include <string>
#include <vector>

// One varied input: its --set name and the value texts, in order.
struct SweepAxis {
    std::string name;
    std::vector<std::string> values;
};

// "NAME=LIST", where LIST is "a,b,c" or "start:stop:step" (stop included
// when a whole number of steps reaches it). Throws StudyError.
SweepAxis ParseVary(const std::string& text);
std::vector<std::string> ParseValueList(const std::string& list);

// One combination: the value of every axis, in axis order.
struct SweepCase {
    int index = 0;
    std::vector<std::string> values;
    std::string name; // "inclination=15_burialDepth=100": no folder, no extension
};

// The longest name a file may have (in bytes); a case whose file name would
// be longer becomes an invalid row.
constexpr size_t kMaxFileNameBytes = 255;

// At most this many cases in one sweep.
constexpr int kMaxSweepCases = 100000;

// Every combination, the first axis varying slowest. Throws StudyError for
// no axis, an axis without values, an input varied twice, too many cases,
// or two combinations with the same name.
std::vector<SweepCase> PlanSweep(const std::vector<SweepAxis>& axes);

// The name of one combination: NAME=VALUE per axis joined by "_"; in a value
// every character other than letters, digits, '.', '+' and '-' becomes '~'.
std::string CaseName(const std::vector<SweepAxis>& axes, const std::vector<std::string>& values);
