#pragma once
// One drawable curve of the field view: a profile of one field component
// along a grid line, or the relative distance indication along a chosen path.
#include <string>

struct PenDesc;

constexpr int kMaxCurvePoints = 401; // the largest number of x cells a case accepts

struct CurveData {
    bool shown = false;            // drawn only while true
    const PenDesc* pen = nullptr;  // a pen of CResources, not owned
    std::string label;             // legend text
    int count = 0;                 // valid points, 0..401
    double value[kMaxCurvePoints] = {};  // samples in grid order along the line
    int offset[kMaxCurvePoints] = {};    // pixels above the graph's base line (may be negative)
};

// Profile components, the second index of the profile table.
enum ProfileComponent { kCompHx = 0, kCompHy = 1, kCompHz = 2, kCompHtot = 3 };
constexpr int kProfileComponents = 4;
