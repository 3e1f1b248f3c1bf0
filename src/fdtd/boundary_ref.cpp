// The absorbing boundary: first-order Mur for the E tangential to the six
// faces, and a Mur-weighted correction of the tangential H half a cell
// inside them. Faces run in a fixed order; on an edge the later face wins.
#include "case/aparam.h"
#include "fdtd/fdtd.h"

namespace {
// Mur: B = (new(I) − old(B))·m + old(I).
inline float Mur(float newI, float oldB, float oldI, float m)
{
    return (newI - oldB) * m + oldI;
}

// The Mur extrapolation (weight c) blended with the regular update (weight 1).
inline float MurBlend(float newI, float oldB, float oldI, float newB, float m, float c)
{
    return (((newI - oldB) * m + oldI) * c + newB) / (c + 1.0f);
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
    CAData& d = *m_data;
    const LevelBoundary* abc = d.m_levelAbc;
    const int nx = m_param->m_xCells, ny = m_param->m_yCells, nz = m_param->m_zCells;

    // x = 0 and x = nx: ey, ez.
    for (int j = 0; j <= ny; ++j)
        for (int k = 0; k <= nz; ++k) {
            const float m = abc[k].mur;
            FieldCell& B = d.Cell(0, j, k);
            const FieldCell& I = d.Cell(1, j, k);
            const FieldCell& oB = d.m_nearX.At(0, j, k);
            const FieldCell& oI = d.m_nearX.At(1, j, k);
            if (j < ny)
                B.ey = Mur(I.ey, oB.ey, oI.ey, m);
            if (k < nz)
                B.ez = Mur(I.ez, oB.ez, oI.ez, m);
        }
    for (int j = 0; j <= ny; ++j)
        for (int k = 0; k <= nz; ++k) {
            const float m = abc[k].mur;
            FieldCell& B = d.Cell(nx, j, k);
            const FieldCell& I = d.Cell(nx - 1, j, k);
            const FieldCell& oB = d.m_farX.At(2, j, k);
            const FieldCell& oI = d.m_farX.At(1, j, k);
            if (j < ny)
                B.ey = Mur(I.ey, oB.ey, oI.ey, m);
            if (k < nz)
                B.ez = Mur(I.ez, oB.ez, oI.ez, m);
        }

    // y = 0 and y = ny: ex, ez.
    for (int i = 0; i <= nx; ++i)
        for (int k = 0; k <= nz; ++k) {
            const float m = abc[k].mur;
            FieldCell& B = d.Cell(i, 0, k);
            const FieldCell& I = d.Cell(i, 1, k);
            const FieldCell& oB = d.m_nearY.At(i, 0, k);
            const FieldCell& oI = d.m_nearY.At(i, 1, k);
            if (i < nx)
                B.ex = Mur(I.ex, oB.ex, oI.ex, m);
            if (k < nz)
                B.ez = Mur(I.ez, oB.ez, oI.ez, m);
        }
    for (int i = 0; i <= nx; ++i)
        for (int k = 0; k <= nz; ++k) {
            const float m = abc[k].mur;
            FieldCell& B = d.Cell(i, ny, k);
            const FieldCell& I = d.Cell(i, ny - 1, k);
            const FieldCell& oB = d.m_farY.At(i, 2, k);
            const FieldCell& oI = d.m_farY.At(i, 1, k);
            if (i < nx)
                B.ex = Mur(I.ex, oB.ex, oI.ex, m);
            if (k < nz)
                B.ez = Mur(I.ez, oB.ez, oI.ez, m);
        }

    // z = 0 (the bottom level's coefficient) and z = nz (the top level's): ex, ey.
    {
        const float m = abc[0].mur;
        for (int i = 0; i <= nx; ++i)
            for (int j = 0; j <= ny; ++j) {
                FieldCell& B = d.Cell(i, j, 0);
                const FieldCell& I = d.Cell(i, j, 1);
                const FieldCell& oB = d.m_nearZ.At(i, j, 0);
                const FieldCell& oI = d.m_nearZ.At(i, j, 1);
                if (i < nx)
                    B.ex = Mur(I.ex, oB.ex, oI.ex, m);
                if (j < ny)
                    B.ey = Mur(I.ey, oB.ey, oI.ey, m);
            }
    }
    {
        const float m = abc[nz].mur;
        for (int i = 0; i <= nx; ++i)
            for (int j = 0; j <= ny; ++j) {
                FieldCell& B = d.Cell(i, j, nz);
                const FieldCell& I = d.Cell(i, j, nz - 1);
                const FieldCell& oB = d.m_farZ.At(i, j, 2);
                const FieldCell& oI = d.m_farZ.At(i, j, 1);
                if (i < nx)
                    B.ex = Mur(I.ex, oB.ex, oI.ex, m);
                if (j < ny)
                    B.ey = Mur(I.ey, oB.ey, oI.ey, m);
            }
    }
}

void CFDTD::ApplyBoundaryH()
{
    CAData& d = *m_data;
    const LevelBoundary* abc = d.m_levelAbc;
    const int nx = m_param->m_xCells, ny = m_param->m_yCells, nz = m_param->m_zCells;

    // The tangential H nearest a face lies half a cell inside it: index 0 at
    // a near face, n − 1 at a far face. No guards: components outside the
    // box are 0 and stay 0.

    // x = 0 and x = nx: hy, hz.
    for (int j = 0; j <= ny; ++j)
        for (int k = 0; k <= nz; ++k) {
            const float m = abc[k].mur, c = abc[k].courant;
            FieldCell& B = d.Cell(0, j, k);
            const FieldCell& I = d.Cell(1, j, k);
            const FieldCell& oB = d.m_nearX.At(0, j, k);
            const FieldCell& oI = d.m_nearX.At(1, j, k);
            B.hy = MurBlend(I.hy, oB.hy, oI.hy, B.hy, m, c);
            B.hz = MurBlend(I.hz, oB.hz, oI.hz, B.hz, m, c);
        }
    for (int j = 0; j <= ny; ++j)
        for (int k = 0; k <= nz; ++k) {
            const float m = abc[k].mur, c = abc[k].courant;
            FieldCell& B = d.Cell(nx - 1, j, k);
            const FieldCell& I = d.Cell(nx - 2, j, k);
            const FieldCell& oB = d.m_farX.At(1, j, k);
            const FieldCell& oI = d.m_farX.At(0, j, k);
            B.hy = MurBlend(I.hy, oB.hy, oI.hy, B.hy, m, c);
            B.hz = MurBlend(I.hz, oB.hz, oI.hz, B.hz, m, c);
        }

    // y = 0 and y = ny: hx, hz.
    for (int i = 0; i <= nx; ++i)
        for (int k = 0; k <= nz; ++k) {
            const float m = abc[k].mur, c = abc[k].courant;
            FieldCell& B = d.Cell(i, 0, k);
            const FieldCell& I = d.Cell(i, 1, k);
            const FieldCell& oB = d.m_nearY.At(i, 0, k);
            const FieldCell& oI = d.m_nearY.At(i, 1, k);
            B.hx = MurBlend(I.hx, oB.hx, oI.hx, B.hx, m, c);
            B.hz = MurBlend(I.hz, oB.hz, oI.hz, B.hz, m, c);
        }
    for (int i = 0; i <= nx; ++i)
        for (int k = 0; k <= nz; ++k) {
            const float m = abc[k].mur, c = abc[k].courant;
            FieldCell& B = d.Cell(i, ny - 1, k);
            const FieldCell& I = d.Cell(i, ny - 2, k);
            const FieldCell& oB = d.m_farY.At(i, 1, k);
            const FieldCell& oI = d.m_farY.At(i, 0, k);
            B.hx = MurBlend(I.hx, oB.hx, oI.hx, B.hx, m, c);
            B.hz = MurBlend(I.hz, oB.hz, oI.hz, B.hz, m, c);
        }

    // z = 0 (level 0) and z = nz (level nz − 1, where the H lies): hx, hy.
    {
        const float m = abc[0].mur, c = abc[0].courant;
        for (int i = 0; i <= nx; ++i)
            for (int j = 0; j <= ny; ++j) {
                FieldCell& B = d.Cell(i, j, 0);
                const FieldCell& I = d.Cell(i, j, 1);
                const FieldCell& oB = d.m_nearZ.At(i, j, 0);
                const FieldCell& oI = d.m_nearZ.At(i, j, 1);
                B.hx = MurBlend(I.hx, oB.hx, oI.hx, B.hx, m, c);
                B.hy = MurBlend(I.hy, oB.hy, oI.hy, B.hy, m, c);
            }
    }
    {
        const float m = abc[nz - 1].mur, c = abc[nz - 1].courant;
        for (int i = 0; i <= nx; ++i)
            for (int j = 0; j <= ny; ++j) {
                FieldCell& B = d.Cell(i, j, nz - 1);
                const FieldCell& I = d.Cell(i, j, nz - 2);
                const FieldCell& oB = d.m_farZ.At(i, j, 1);
                const FieldCell& oI = d.m_farZ.At(i, j, 0);
                B.hx = MurBlend(I.hx, oB.hx, oI.hx, B.hx, m, c);
                B.hy = MurBlend(I.hy, oB.hy, oI.hy, B.hy, m, c);
            }
    }
}
