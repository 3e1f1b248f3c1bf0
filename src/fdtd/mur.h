#pragma once
// The two boundary formulas, shared by the reference and the fast path; the
// arguments in the same order in both: the new inner value, the old boundary
// and inner values, (the new boundary value,) then the coefficients.

// Internal linkage: the fast kernels are also built for wider instruction
// sets, and no copy built so may stand in for another file's.
namespace {
// First-order Mur for the tangential E: B = (new(I) − old(B))·m + old(I).
inline float Mur(float newI, float oldB, float oldI, float m)
{
    return (newI - oldB) * m + oldI;
}

// The tangential H half a cell inside a face: the Mur extrapolation (weight
// c) blended with the regular update new(B) (weight 1). Such an H is inside
// the box and has its regular update, but that update reads the face's E,
// which first-order Mur only approximates (exactly only for a wave meeting
// the face head on); the extrapolation from the next H inward is a second
// estimate of the same outgoing wave. The mean takes both, the extrapolation
// weighted by the Courant number c of the face's layer (the part of a cell
// the wave crosses in a step), so that in a slow layer the update counts for
// more.
inline float MurBlend(float newI, float oldB, float oldI, float newB, float m, float c)
{
    return (((newI - oldB) * m + oldI) * c + newB) / (c + 1.0f);
}
} // namespace

// The faces of the box, in the order the boundary applies them.
enum class MurAxis { X, Y, Z };
enum class MurSide { Near, Far };
