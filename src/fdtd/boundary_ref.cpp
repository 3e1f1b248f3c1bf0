// The absorbing boundary: first-order Mur for the E tangential to the six
// faces, and a Mur-weighted correction of the tangential H half a cell
// inside them. Faces run in a fixed order; on an edge the later face wins.
#include "case/aparam.h"
#include "fdtd/fdtd.h"
#include "fdtd/mur.h"

namespace {
struct Node {
    int i, j, k;
};

// The node with coordinate `a` along the face's axis and (u, v) along the
// other two, in axis order.
Node FaceNode(MurAxis axis, int a, int u, int v)
{
    switch (axis) {
    case MurAxis::X:
        return {a, u, v};
    case MurAxis::Y:
        return {u, a, v};
    case MurAxis::Z:
        break;
    }
    return {u, v, a};
}

int Along(const Node& n, int axis)
{
    return axis == 0 ? n.i : axis == 1 ? n.j : n.k;
}

FaceHistory& History(CAData& d, MurAxis axis, MurSide side)
{
    const bool far = side == MurSide::Far;
    switch (axis) {
    case MurAxis::X:
        return far ? d.m_farX : d.m_nearX;
    case MurAxis::Y:
        return far ? d.m_farY : d.m_nearY;
    case MurAxis::Z:
        break;
    }
    return far ? d.m_farZ : d.m_nearZ;
}

using Component = float FieldCell::*;
constexpr Component kE[3] = {&FieldCell::ex, &FieldCell::ey, &FieldCell::ez};
constexpr Component kH[3] = {&FieldCell::hx, &FieldCell::hy, &FieldCell::hz};

// One face of one field. The boundary node B lies on the face for E and half
// a cell inside it for H (index 0 at a near face; n at a far face for E,
// n − 1 for H); I is the node next to it inward. The history holds planes
// 0, 1 (near) or n − 2, n − 1, n (far) as they were at the start of the
// step. Each node takes the coefficients of its own level. An E component
// exists where its index along its own direction is below the cell count;
// H needs no guard, since components outside the box are 0 and stay 0.
void MurFace(CAData& d, const int cells[3], MurAxis axis, MurSide side, bool magnetic)
{
    const int a = static_cast<int>(axis);
    const int t1 = a == 0 ? 1 : 0, t2 = a == 2 ? 1 : 2; // tangential axes, in order
    const int n = cells[a];
    const bool far = side == MurSide::Far;
    const int planeB = magnetic ? (far ? n - 1 : 0) : (far ? n : 0);
    const int planeI = far ? planeB - 1 : 1;
    const int histB = magnetic ? (far ? 1 : 0) : (far ? 2 : 0);
    const int histI = far ? histB - 1 : 1;
    const Component* field = magnetic ? kH : kE;
    FaceHistory& h = History(d, axis, side);
    for (int u = 0; u <= cells[t1]; ++u)
        for (int v = 0; v <= cells[t2]; ++v) {
            const Node b = FaceNode(axis, planeB, u, v), in = FaceNode(axis, planeI, u, v);
            const Node hb = FaceNode(axis, histB, u, v), hi = FaceNode(axis, histI, u, v);
            FieldCell& B = d.Cell(b.i, b.j, b.k);
            const FieldCell& I = d.Cell(in.i, in.j, in.k);
            const FieldCell& oB = h.At(hb.i, hb.j, hb.k);
            const FieldCell& oI = h.At(hi.i, hi.j, hi.k);
            const LevelBoundary& c = d.m_levelAbc[b.k];
            for (int t : {t1, t2}) {
                const Component f = field[t];
                if (magnetic)
                    B.*f = MurBlend(I.*f, oB.*f, oI.*f, B.*f, c.mur, c.courant);
                else if (Along(b, t) < cells[t])
                    B.*f = Mur(I.*f, oB.*f, oI.*f, c.mur);
            }
        }
}

// The faces x = 0, x = nx, y = 0, y = ny, z = 0, z = nz in this order.
void AllFaces(CAData& d, const CAParam& p, bool magnetic)
{
    const int cells[3] = {p.m_xCells, p.m_yCells, p.m_zCells};
    for (MurAxis axis : {MurAxis::X, MurAxis::Y, MurAxis::Z})
        for (MurSide side : {MurSide::Near, MurSide::Far})
            MurFace(d, cells, axis, side, magnetic);
}
} // namespace

void CFDTD::SaveFaceHistory()
{
    CAData& d = *m_data;
    const int nx = m_param->m_xCells, ny = m_param->m_yCells, nz = m_param->m_zCells;

    for (int a = 0; a < 2; ++a)
        for (int j = 0; j <= ny; ++j)
            for (int k = 0; k <= nz; ++k)
                d.m_nearX.At(a, j, k) = d.Cell(a, j, k);
    for (int a = 0; a < 3; ++a)
        for (int j = 0; j <= ny; ++j)
            for (int k = 0; k <= nz; ++k)
                d.m_farX.At(a, j, k) = d.Cell(nx - 2 + a, j, k);
    for (int i = 0; i <= nx; ++i)
        for (int b = 0; b < 2; ++b)
            for (int k = 0; k <= nz; ++k)
                d.m_nearY.At(i, b, k) = d.Cell(i, b, k);
    for (int i = 0; i <= nx; ++i)
        for (int b = 0; b < 3; ++b)
            for (int k = 0; k <= nz; ++k)
                d.m_farY.At(i, b, k) = d.Cell(i, ny - 2 + b, k);
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j)
            for (int c = 0; c < 2; ++c)
                d.m_nearZ.At(i, j, c) = d.Cell(i, j, c);
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j)
            for (int c = 0; c < 3; ++c)
                d.m_farZ.At(i, j, c) = d.Cell(i, j, nz - 2 + c);
}

void CFDTD::ApplyBoundaryE()
{
    AllFaces(*m_data, *m_param, false);
}

void CFDTD::ApplyBoundaryH()
{
    AllFaces(*m_data, *m_param, true);
}
