#pragma once
// Records of the traced search paths: what the tracer writes and the view
// draws. Points are client pixels of the plane's map (y grows downwards).
#include <array>
#include <cstdint>

#include "platform/geometry.h"

// What the receiver model reports for a map point, and how a half-path ended.
enum class TraceStatus : int32_t {
    kInside = 0,         // inside the map, not at the dipole
    kStepLimit = 1,      // the half-path reached its kMaxPathPoints points
    kOutside = 2,        // outside the map rectangle
    kAtDipole = 4,       // the point's cell lies in the dipole's neighbourhood
    kDirectionJump = 5,  // the field direction jumped and the path was ended
};

// How a half-path ended, in the words of the read-outs.
constexpr const char* TraceStatusName(TraceStatus s)
{
    switch (s) {
    case TraceStatus::kInside: return "inside";
    case TraceStatus::kStepLimit: return "ran out of points";
    case TraceStatus::kOutside: return "left the map";
    case TraceStatus::kAtDipole: return "reached the dipole";
    case TraceStatus::kDirectionJump: return "direction jump";
    }
    return "unknown";
}

inline constexpr int kMaxPathPoints = 384;  // points per half-path
inline constexpr int kPathSlots = 32;       // family slots per plane
inline constexpr int kChosenSlot = 32;      // slot of the search from a chosen point
inline constexpr int kPlaneCount = 3;       // 0 = x-y, 1 = x-z, 2 = y-z

// Pen a path record is drawn with; assigned when the view is created.
enum class PathPen : int32_t { Blue, Red };

// One sense of a search path.
struct HalfPath {
    int32_t plane = 0;
    int32_t slot = 0;
    int32_t direction = 0;  // 0 forward, 1 backward
    int32_t turnIndex = 0;  // x-y plane: index of the point where the path turned back, else 0
    int32_t count = 0;      // points to draw, 0 .. kMaxPathPoints
    TraceStatus endStatus = TraceStatus::kInside;
    std::array<Point, kMaxPathPoints> points{};  // points[0] is the rounded start point
};

// One search path, both senses: half[0] forward, half[1] backward.
struct PathRecord {
    bool shown = false;
    PathPen pen = PathPen::Blue;
    std::array<HalfPath, 2> half{};
};

// The family paths of every plane, indexed [plane][slot].
using PathTable = std::array<std::array<PathRecord, kPathSlots>, kPlaneCount>;
