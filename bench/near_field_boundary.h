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
#include <thread>
#include <vector>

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
    int tops[kLayerCount + 1]; // the levels of the interfaces, bottom (0) to top (nz)

    explicit Grid(CAData& data, const CAParam& p)
        : d(data), cells{p.m_xCells, p.m_yCells, p.m_zCells},
          dipole{p.m_dipoleX + 0.5, p.m_dipoleY + 0.5, p.m_dipoleZ + 0.5}
    {
        tops[0] = 0;
        for (int l = 0; l < kLayerCount; ++l)
            tops[l + 1] = p.m_layers[l].m_topCell;
    }

    // The levels [lo, hi] of the layer that holds height z (in cells); a
    // height on an interface belongs to the layer above.
    void LayerOf(double z, double& lo, double& hi) const
    {
        lo = 0;
        hi = cells[2];
        for (int l = 0; l < kLayerCount; ++l)
            if (tops[l + 1] > tops[l] && z >= tops[l] && z < tops[l + 1]) {
                lo = tops[l];
                hi = tops[l + 1];
                return;
            }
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


// The same relation integrated along the ray from the dipole: a homogeneous
// u of degree −p has u(r) = λ^p·u(λ·r). With λ the ratio of the inner
// plane's normal distance from the dipole to the boundary value's, B is
// λ^p times the inner plane's value where the ray crosses it (bilinear
// between the four nearest values, clamped to the plane). The weights are
// positive and λ^p < 1: the boundary never amplifies what it is given.
//
// With `inLayer` the crossing point is kept, on a side face, within the
// layer of the boundary value: E normal to an interface jumps across it,
// and a value from the other side would stand for a field the layer does
// not have.
inline float RadialValue(const Grid& g, bool magnetic, int t, const int b[3], int axis, int inward, double degree,
                         bool inLayer)
{
    double r[3];
    for (int a = 0; a < 3; ++a)
        r[a] = Grid::Position(magnetic, t, b, a) - g.dipole[a];
    const double lambda = (r[axis] + inward) / r[axis];
    int base[3] = {b[0], b[1], b[2]};
    base[axis] += inward;
    double w[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a) {
        if (a == axis)
            continue;
        const bool staggered = magnetic ? a != t : a == t;
        const double off = staggered ? 0.5 : 0.0;
        const int last = staggered ? g.cells[a] - 1 : g.cells[a];
        double f = std::clamp(g.dipole[a] + lambda * r[a] - off, 0.0, static_cast<double>(last));
        if (inLayer && a == 2 && axis != 2) {
            double lo, hi;
            g.LayerOf(r[2] + g.dipole[2], lo, hi);
            f = std::clamp(f, std::max(lo - off, 0.0), std::min(hi - off, static_cast<double>(last)));
        }
        int i0 = static_cast<int>(std::floor(f));
        if (i0 >= last)
            i0 = std::max(last - 1, 0);
        base[a] = i0;
        w[a] = f - i0;
    }
    const int t1 = axis == 0 ? 1 : 0, t2 = axis == 2 ? 1 : 2;
    double sum = 0;
    for (int c1 = 0; c1 < 2; ++c1)
        for (int c2 = 0; c2 < 2; ++c2) {
            int n[3] = {base[0], base[1], base[2]};
            n[t1] += c1;
            n[t2] += c2;
            const double wt = (c1 ? w[t1] : 1 - w[t1]) * (c2 ? w[t2] : 1 - w[t2]);
            if (wt != 0)
                sum += wt * g.At(magnetic, t, n);
        }
    const double scale = degree == 3.0 ? lambda * lambda * lambda : lambda * lambda;
    return static_cast<float>(sum * scale);
}

// As ApplyEuler, with the value along the ray. Each face is shared out by
// rows over `threads` threads: a face's values are read by no other value
// of the same face.
inline void ApplyRadial(CAData& d, const CAParam& p, bool magnetic, double weight, bool inLayer = false,
                        int threads = 1)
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
            auto rows = [&](int u0, int u1) {
                for (int u = u0; u < u1; ++u)
                    for (int v = 0; v <= g.cells[t2]; ++v) {
                        int b[3];
                        b[axis] = plane;
                        b[t1] = u;
                        b[t2] = v;
                        for (int t : {t1, t2}) {
                            if (!g.Exists(magnetic, t, b))
                                continue;
                            const float e = RadialValue(g, magnetic, t, b, axis, inward, degree, inLayer);
                            float& B = g.At(magnetic, t, b);
                            B = weight >= 1.0 ? e : static_cast<float>(weight * e + (1.0 - weight) * B);
                        }
                    }
            };
            const int count = g.cells[t1] + 1;
            if (threads <= 1) {
                rows(0, count);
                continue;
            }
            std::vector<std::thread> pool;
            for (int w = 0; w < threads; ++w)
                pool.emplace_back(rows, count * w / threads, count * (w + 1) / threads);
            for (std::thread& th : pool)
                th.join();
        }
    }
}

// The ray's value with first-order Mur for what is left over. The part of
// the field that the ray does not predict, w = u − R(u one cell inward), is
// what travels (the front from the start, the settling of the near field);
// Mur absorbs it, while the ray keeps the near field:
//
//     B = R_B(I) + (w_I − old w_B)·m + old w_I,  w_I = I − R_I(I2),
//
// with m the Mur coefficient of the value's level. Snapshot() keeps old w_B
// and old w_I of every face value at the start of a step (the H values as
// the previous step left them), Apply() sets the face values of one field.
class ResidualMur {
public:
    ResidualMur(CAData& d, const CAParam& p, int threads) : m_g(d, p), m_p(p), m_threads(threads)
    {
        for (int f = 0; f < 2; ++f)
            for (int axis = 0; axis < 3; ++axis)
                for (int side = 0; side < 2; ++side) {
                    const int t1 = axis == 0 ? 1 : 0, t2 = axis == 2 ? 1 : 2;
                    const size_t n = static_cast<size_t>(m_g.cells[t1] + 1) * (m_g.cells[t2] + 1) * 2;
                    m_oldWB[f][axis][side].assign(n, 0.0f);
                    m_oldWI[f][axis][side].assign(n, 0.0f);
                }
    }

    void Snapshot()
    {
        for (int f = 0; f < 2; ++f)
            Visit(f == 1, [&](bool magnetic, int t, const int b[3], int axis, int inward, size_t slot, int side) {
                int in[3] = {b[0], b[1], b[2]};
                in[axis] += inward;
                const double degree = magnetic ? 3.0 : 2.0;
                m_oldWB[magnetic][axis][side][slot] = static_cast<float>(
                    m_g.At(magnetic, t, b) - RadialValue(m_g, magnetic, t, b, axis, inward, degree, true));
                m_oldWI[magnetic][axis][side][slot] = static_cast<float>(
                    m_g.At(magnetic, t, in) - RadialValue(m_g, magnetic, t, in, axis, inward, degree, true));
            });
    }

    void Apply(bool magnetic)
    {
        const int nz = m_g.cells[2];
        Visit(magnetic, [&](bool mag, int t, const int b[3], int axis, int inward, size_t slot, int side) {
            int in[3] = {b[0], b[1], b[2]};
            in[axis] += inward;
            const double degree = mag ? 3.0 : 2.0;
            const int level = axis != 2 ? b[2] : side == 0 ? 0 : mag ? nz - 1 : nz;
            const double m = m_g.d.m_levelAbc[level].mur;
            const double rB = RadialValue(m_g, mag, t, b, axis, inward, degree, true);
            const double wI = m_g.At(mag, t, in) - RadialValue(m_g, mag, t, in, axis, inward, degree, true);
            const double wB = (wI - m_oldWB[mag][axis][side][slot]) * m + m_oldWI[mag][axis][side][slot];
            m_g.At(mag, t, b) = static_cast<float>(rB + wB);
        });
    }

private:
    // Calls fn for every tangential value of the field on every face, faces
    // in the engine's order, each face's rows shared out over the threads.
    template <class Fn>
    void Visit(bool magnetic, Fn fn)
    {
        for (int axis = 0; axis < 3; ++axis) {
            const int t1 = axis == 0 ? 1 : 0, t2 = axis == 2 ? 1 : 2;
            for (int side = 0; side < 2; ++side) {
                const bool far = side == 1;
                const int n = m_g.cells[axis];
                const int plane = magnetic ? (far ? n - 1 : 0) : (far ? n : 0);
                const int inward = far ? -1 : 1;
                const int width = m_g.cells[t2] + 1;
                auto rows = [&](int u0, int u1) {
                    for (int u = u0; u < u1; ++u)
                        for (int v = 0; v < width; ++v) {
                            int b[3];
                            b[axis] = plane;
                            b[t1] = u;
                            b[t2] = v;
                            for (int c = 0; c < 2; ++c) {
                                const int t = c == 0 ? t1 : t2;
                                if (m_g.Exists(magnetic, t, b))
                                    fn(magnetic, t, b, axis, inward, (static_cast<size_t>(u) * width + v) * 2 + c, side);
                            }
                        }
                };
                const int count = m_g.cells[t1] + 1;
                std::vector<std::thread> pool;
                for (int w = 0; w < m_threads; ++w)
                    pool.emplace_back(rows, count * w / m_threads, count * (w + 1) / m_threads);
                for (std::thread& th : pool)
                    th.join();
            }
        }
    }

    Grid m_g;
    const CAParam& m_p;
    int m_threads;
    std::vector<float> m_oldWB[2][3][2], m_oldWI[2][3][2];
};

} // namespace near_field
