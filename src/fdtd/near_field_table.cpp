// The ray tables of the near-field boundary, built once at set-up (weights
// in double, stored as floats).
#include "fdtd/near_field_table.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "case/aparam.h"

namespace {
// Whether a component t of E (or H) sits half a cell off the nodes along
// axis a: E along its own axis, H along the two others.
bool Staggered(bool magnetic, int t, int a)
{
    return magnetic ? a != t : a == t;
}

// The index along axis a of the face values of the far face: E on the face,
// H half a cell inside it. The near face's is 0.
int FarPlane(bool magnetic, int n)
{
    return magnetic ? n - 1 : n;
}

struct Grid {
    int cells[3];
    double dipole[3]; // the centre of the dipole's cell, in cells
    int64_t stride[3];

    explicit Grid(const CAParam& p)
        : cells{p.m_xCells, p.m_yCells, p.m_zCells},
          dipole{p.m_dipoleX + 0.5, p.m_dipoleY + 0.5, p.m_dipoleZ + 0.5},
          stride{int64_t{p.m_yCells + 1} * (p.m_zCells + 1), p.m_zCells + 1, 1}
    {
    }
    int64_t Node(const int n[3]) const { return n[0] * stride[0] + n[1] * stride[1] + n[2]; }
};

// A value of component t at node b that lies also on a face of a later axis
// than `axis` belongs to that face.
bool LaterFaceOwns(const Grid& g, bool magnetic, int axis, int t, const int b[3])
{
    for (int a = axis + 1; a < 3; ++a)
        if (a != t && (b[a] == 0 || b[a] == FarPlane(magnetic, g.cells[a])))
            return true;
    return false;
}

// The entry of component t at face node b (face `axis`, one cell inward
// along it is `inward`); lo and hi bound the read along each tangential axis.
NearFieldEntry Entry(const Grid& g, bool magnetic, int axis, int inward, int t, const int b[3], const int lo[3],
                     const int hi[3])
{
    double r[3];
    for (int a = 0; a < 3; ++a)
        r[a] = b[a] + (Staggered(magnetic, t, a) ? 0.5 : 0.0) - g.dipole[a];
    // The inner plane lies between the dipole and the value unless the
    // dipole sits next to the face; then the ray gives nothing (λ = 0).
    const double lambda = -inward * r[axis] > 1.0 ? (r[axis] + inward) / r[axis] : 0.0;
    int base[3] = {b[0], b[1], b[2]};
    base[axis] += inward;
    double frac[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a) {
        if (a == axis)
            continue;
        const double off = Staggered(magnetic, t, a) ? 0.5 : 0.0;
        const double f = std::clamp(g.dipole[a] + lambda * r[a] - off, double(lo[a]), double(hi[a]));
        int i0 = static_cast<int>(std::floor(f));
        if (hi[a] > lo[a] && i0 >= hi[a])
            i0 = hi[a] - 1;
        base[a] = i0;
        frac[a] = f - i0;
    }
    const int t1 = axis == 0 ? 1 : 0, t2 = axis == 2 ? 1 : 2;
    const double s = magnetic ? lambda * lambda * lambda : lambda * lambda;
    const double f1 = frac[t1], f2 = frac[t2];
    NearFieldEntry e;
    e.target = static_cast<int32_t>(g.Node(b));
    e.base = static_cast<int32_t>(g.Node(base));
    e.w[0] = static_cast<float>(s * (1 - f1) * (1 - f2));
    e.w[1] = static_cast<float>(s * (1 - f1) * f2);
    e.w[2] = static_cast<float>(s * f1 * (1 - f2));
    e.w[3] = static_cast<float>(s * f1 * f2);
    return e;
}

// Goes over the tangential face values of one field, faces x, y, z (near,
// then far), per face its two components in axis order; fills `out` when
// given, and counts runs and entries.
void FaceValues(const Grid& g, bool magnetic, NearFieldValues* out, int64_t& runs, int64_t& entries)
{
    for (int axis = 0; axis < 3; ++axis) {
        const int t1 = axis == 0 ? 1 : 0, t2 = axis == 2 ? 1 : 2;
        for (const bool far : {false, true}) {
            const int plane = far ? FarPlane(magnetic, g.cells[axis]) : 0;
            const int inward = far ? -1 : 1;
            for (const int t : {t1, t2}) {
                const int o = t == t1 ? t2 : t1;
                // The component's own axis: every index where it exists
                // (none of them a face value: it is normal to those faces).
                // The other axis: the face values stand at both ends, and the
                // read keeps one node inside them.
                int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0}, last[3] = {0, 0, 0};
                hi[t] = last[t] = magnetic ? g.cells[t] : g.cells[t] - 1;
                lo[o] = 1;
                hi[o] = magnetic ? g.cells[o] - 2 : g.cells[o] - 1;
                last[o] = magnetic ? g.cells[o] - 1 : g.cells[o];
                NearFieldRun run;
                run.component = t;
                run.d1 = hi[t1] > lo[t1] ? static_cast<int32_t>(g.stride[t1]) : 0;
                run.d2 = hi[t2] > lo[t2] ? static_cast<int32_t>(g.stride[t2]) : 0;
                run.begin = entries;
                int b[3];
                b[axis] = plane;
                for (b[t1] = 0; b[t1] <= last[t1]; ++b[t1])
                    for (b[t2] = 0; b[t2] <= last[t2]; ++b[t2]) {
                        if (LaterFaceOwns(g, magnetic, axis, t, b))
                            continue;
                        ++entries;
                        if (out)
                            out->entries.push_back(Entry(g, magnetic, axis, inward, t, b, lo, hi));
                    }
                run.end = entries;
                ++runs;
                if (out)
                    out->runs.push_back(run);
            }
        }
    }
}

bool LargeEnough(const CAParam& p)
{
    return p.m_xCells >= 3 && p.m_yCells >= 3 && p.m_zCells >= 3;
}

int64_t ValuesBytes(int64_t runs, int64_t entries)
{
    return runs * int64_t{sizeof(NearFieldRun)} + entries * int64_t{sizeof(NearFieldEntry)};
}
} // namespace

int64_t NearFieldTable::Bytes() const
{
    return int64_t{sizeof(NearFieldTable)} + ValuesBytes(static_cast<int64_t>(e.runs.size()), static_cast<int64_t>(e.entries.size())) +
           ValuesBytes(static_cast<int64_t>(h.runs.size()), static_cast<int64_t>(h.entries.size()));
}

std::shared_ptr<const NearFieldTable> BuildNearFieldTable(const CAParam& param, int start)
{
    if (!LargeEnough(param))
        throw std::invalid_argument("grid too small for the near-field boundary");
    const Grid g(param);
    auto table = std::make_shared<NearFieldTable>();
    table->start = start;
    for (const bool magnetic : {false, true}) {
        NearFieldValues& v = magnetic ? table->h : table->e;
        int64_t runs = 0, entries = 0;
        FaceValues(g, magnetic, nullptr, runs, entries);
        v.runs.reserve(static_cast<size_t>(runs));
        v.entries.reserve(static_cast<size_t>(entries));
        runs = entries = 0;
        FaceValues(g, magnetic, &v, runs, entries);
    }
    return table;
}

int64_t RunTableBytes(const CAParam& param)
{
    if (param.m_fieldAccuracy != kFieldAccuracyToTheEdge || !LargeEnough(param))
        return 0;
    const Grid g(param);
    int64_t bytes = sizeof(NearFieldTable);
    for (const bool magnetic : {false, true}) {
        int64_t runs = 0, entries = 0;
        FaceValues(g, magnetic, nullptr, runs, entries);
        bytes += ValuesBytes(runs, entries);
    }
    return bytes;
}
