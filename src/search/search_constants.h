#pragma once
// Angles of the search simulation: single-precision values widened to
// double, as the tracing rules compare against them.

namespace search {

inline constexpr double kPi = 3.1415927410125732;
inline constexpr double kTwoPi = 6.2831854820251465;
inline constexpr double kHalfPi = 1.5707963705062866;
inline constexpr double kThirdPi = 1.0471975803375244;
inline constexpr double kQuarterPi = 0.7853981852531433;
inline constexpr double kSevenQuarterPi = 5.497787296772003;   // 7 times the quarter turn
inline constexpr double kPiOver32 = 0.09817477315664291;
inline constexpr double kSlotAngle = 0.19634954631328583;      // 2 pi / 32
inline constexpr double kSideJump = 1.6707963705062867;        // a right angle plus 0.1
inline constexpr double kSteepInclination = 1.3089969754219055; // 75 degrees

// Ring angle of slot idx: idx * 2 pi / 32.
inline double SlotAngle(int idx)
{
    return idx * kTwoPi * 0.03125;
}

} // namespace search
