#pragma once
// A prototype outer boundary for a near field, for the accuracy experiment
// (bench_accuracy); the engine's own boundary stays first-order Mur.
//
// At 457 kHz the model is quasi-static: behind the front that leaves the
// dipole at the start, the field of a moment that grows linearly in time is
// exactly the static field of the present moment. Each Cartesian component
// of that H is then homogeneous of degree −3 in the position r relative to
// the dipole, each component of the induced E of degree −2, and Euler's
// relation r·∇u = −p·u holds for them. On a face the relation, taken at the
// midpoint between the boundary value B and its inner neighbour I, gives
//
//     B = (I·(Q − p/2) − T) / (Q + p/2),
//
// with Q the distance of the midpoint from the dipole along the face's normal
// and T = Σ r_t·∂u/∂t the tangential part, its derivatives taken on the inner
// plane (central differences, one-sided at the rim). Everything is in cells;
// the arithmetic is double and the result is stored as a float.
#include <algorithm>
#include <cmath>

#include "case/aparam.h"
#include "fdtd/store/adata.h"

namespace near_field {

using Component = float FieldCell::*;
inline constexpr Component kE[3] = {&FieldCell::ex, &FieldCell::ey, &FieldCell::ez};
inline constexpr Component kH[3] = {&FieldCell::hx, &FieldCell::hy, &FieldCell::hz};

struct Grid {
    CAData& d;
    int cells[3];
    double dipole[3]; // the dipole's position (the centre of its cell), in cells

    explicit Grid(CAData& data, const CAParam& p)
        : d(data), cells{p.m_xCells, p.m_yCells, p.m_zCells},
          dipole{p.m_dipoleX + 0.5, p.m_dipoleY + 0.5, p.m_dipoleZ + 0.5}
    {
    }

    // Whether component t of the E (or H) field at node n lies inside the box.
    bool Exists(bool magnetic, int t, const int n[3]) const
    {
        for (int a = 0; a < 3; ++a) {
            if (n[a] < 0 || n[a] > cells[a])
                return false;
            const bool staggered = magnetic ? a != t : a == t;
            if (staggered && n[a] >= cells[a])
                return false;
        }
        return true;
    }
    float& At(bool magnetic, int t, const int n[3]) const
    {
        FieldCell& c = d.Cell(n[0], n[1], n[2]);
        return c.*(magnetic ? kH : kE)[t];
    }
    // Position of component t at node n along axis a, in cells.
    static double Position(bool magnetic, int t, const int n[3], int a)
    {
        const bool staggered = magnetic ? a != t : a == t;
        return n[a] + (staggered ? 0.5 : 0.0);
    }
};

// The value Euler's relation gives for component t at boundary node b, from
// the inner node one cell inward along `axis` (step −1 at a far face, +1 at
// a near one).
inline float EulerValue(const Grid& g, bool magnetic, int t, const int b[3], int axis, int inward, double degree)
{
    int in[3] = {b[0], b[1], b[2]};
    in[axis] += inward;
    const double I = g.At(magnetic, t, in);
    const double mid = 0.5 * (Grid::Position(magnetic, t, b, axis) + Grid::Position(magnetic, t, in, axis));
    const double Q = std::abs(mid - g.dipole[axis]);
    double T = 0;
    for (int a = 0; a < 3; ++a) {
        if (a == axis)
            continue;
        int lo[3] = {in[0], in[1], in[2]}, hi[3] = {in[0], in[1], in[2]};
        --lo[a];
        ++hi[a];
        const bool hasLo = g.Exists(magnetic, t, lo), hasHi = g.Exists(magnetic, t, hi);
        double D = 0;
        if (hasLo && hasHi)
            D = 0.5 * (g.At(magnetic, t, hi) - g.At(magnetic, t, lo));
        else if (hasHi)
            D = g.At(magnetic, t, hi) - I;
        else if (hasLo)
            D = I - g.At(magnetic, t, lo);
        T += (Grid::Position(magnetic, t, in, a) - g.dipole[a]) * D;
    }
    return static_cast<float>((I * (Q - 0.5 * degree) - T) / (Q + 0.5 * degree));
}

// Sets the tangential components of one field on all six faces (x, y, z;
// near then far, the order of the engine's boundary): for E the components
// on the face, for H those half a cell inside it. `weight` blends the new
// value with what the cell holds (1: Euler's value alone), so that it can
// be laid over the first-order Mur of the same step.
inline void ApplyEuler(CAData& d, const CAParam& p, bool magnetic, double weight)
{
    const Grid g(d, p);
    const double degree = magnetic ? 3.0 : 2.0;
    for (int axis = 0; axis < 3; ++axis) {
        const int t1 = axis == 0 ? 1 : 0, t2 = axis == 2 ? 1 : 2;
        for (int side = 0; side < 2; ++side) {
            const bool far = side == 1;
            const int n = g.cells[axis];
            const int plane = magnetic ? (far ? n - 1 : 0) : (far ? n : 0);
            const int inward = far ? -1 : 1;
            for (int u = 0; u <= g.cells[t1]; ++u)
                for (int v = 0; v <= g.cells[t2]; ++v) {
                    int b[3];
                    b[axis] = plane;
                    b[t1] = u;
                    b[t2] = v;
                    for (int t : {t1, t2}) {
                        if (!g.Exists(magnetic, t, b))
                            continue;
                        const float e = EulerValue(g, magnetic, t, b, axis, inward, degree);
                        float& B = g.At(magnetic, t, b);
                        B = weight >= 1.0 ? e : static_cast<float>(weight * e + (1.0 - weight) * B);
                    }
                }
        }
    }
}

} // namespace near_field
