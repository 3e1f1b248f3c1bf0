// The reference field updates, written straight from the lossy Yee update:
// E from the circulation of H, H from the circulation of E, each with the
// coefficients of its own level. They are the oracle for every faster path.
#include <atomic>

#include "case/aparam.h"
#include "fdtd/fdtd.h"

namespace {
// The grid and its sizes for one pass, and the loop nests of the updates:
// four for E and four for H, numbered in the order a full update runs them.
// `stop` (may be null) is looked at after every outer row.
struct LoopNests {
    CAData& d;
    int nx, ny, nz;
    const std::atomic<bool>* stop;

    FieldCell& C(int i, int j, int k) const { return d.Cell(i, j, k); }
    const LevelCoefficients& L(int k) const { return d.m_levelCoef[k]; }
    bool Stopped() const { return stop && stop->load(std::memory_order_relaxed); }

    void Ex(int i, int j, int k) const
    {
        C(i, j, k).ex = L(k).cbX * (C(i, j, k).hz - C(i, j - 1, k).hz - C(i, j, k).hy + C(i, j, k - 1).hy)
            + L(k).caX * C(i, j, k).ex;
    }
    void Ey(int i, int j, int k) const
    {
        C(i, j, k).ey = L(k).cbY * (C(i, j, k).hx - C(i, j, k - 1).hx - C(i, j, k).hz + C(i - 1, j, k).hz)
            + L(k).caY * C(i, j, k).ey;
    }
    void Ez(int i, int j, int k) const
    {
        C(i, j, k).ez = L(k).cbZ * (C(i, j, k).hy - C(i - 1, j, k).hy - C(i, j, k).hx + C(i, j - 1, k).hx)
            + L(k).caZ * C(i, j, k).ez;
    }
    void Hx(int i, int j, int k) const
    {
        C(i, j, k).hx = L(k).dbX * (C(i, j, k + 1).ey - C(i, j, k).ey - C(i, j + 1, k).ez + C(i, j, k).ez)
            + L(k).daX * C(i, j, k).hx;
    }
    void Hy(int i, int j, int k) const
    {
        C(i, j, k).hy = L(k).dbY * (C(i + 1, j, k).ez - C(i, j, k).ez - C(i, j, k + 1).ex + C(i, j, k).ex)
            + L(k).daY * C(i, j, k).hy;
    }
    void Hz(int i, int j, int k) const
    {
        C(i, j, k).hz = L(k).dbZ * (C(i, j + 1, k).ex - C(i, j, k).ex - C(i + 1, j, k).ey + C(i, j, k).ey)
            + L(k).daZ * C(i, j, k).hz;
    }

    // E nest 1: ex on the plane i = 0.
    bool E1() const
    {
        for (int j = 1; j <= ny - 1; ++j) {
            for (int k = 1; k <= nz - 1; ++k)
                Ex(0, j, k);
            if (Stopped())
                return false;
        }
        return true;
    }
    // E nests 2, 3 and 4 for i = i0 … i1.
    bool E234(int i0, int i1) const
    {
        for (int i = i0; i <= i1; ++i) { // ey on the plane j = 0
            for (int k = 1; k <= nz - 1; ++k)
                Ey(i, 0, k);
            if (Stopped())
                return false;
        }
        for (int i = i0; i <= i1; ++i) { // ez on the plane k = 0
            for (int j = 1; j <= ny - 1; ++j)
                Ez(i, j, 0);
            if (Stopped())
                return false;
        }
        for (int i = i0; i <= i1; ++i) {
            for (int j = 1; j <= ny - 1; ++j) {
                for (int k = 1; k <= nz - 1; ++k) {
                    Ex(i, j, k);
                    Ey(i, j, k);
                    Ez(i, j, k);
                }
                if (Stopped())
                    return false;
            }
        }
        return true;
    }
    // H nest 1: hx on the plane i = nx.
    bool H1() const
    {
        for (int j = 0; j <= ny - 1; ++j) {
            for (int k = 0; k <= nz - 1; ++k)
                Hx(nx, j, k);
            if (Stopped())
                return false;
        }
        return true;
    }
    // H nests 2, 3 and 4 for i = i0 … i1.
    bool H234(int i0, int i1) const
    {
        for (int i = i0; i <= i1; ++i) { // hy on the plane j = ny
            for (int k = 0; k <= nz - 1; ++k)
                Hy(i, ny, k);
            if (Stopped())
                return false;
        }
        for (int i = i0; i <= i1; ++i) { // hz on the plane k = nz
            for (int j = 0; j <= ny - 1; ++j)
                Hz(i, j, nz);
            if (Stopped())
                return false;
        }
        for (int i = i0; i <= i1; ++i) {
            for (int j = 0; j <= ny - 1; ++j) {
                for (int k = 0; k <= nz - 1; ++k) {
                    Hx(i, j, k);
                    Hy(i, j, k);
                    Hz(i, j, k);
                }
                if (Stopped())
                    return false;
            }
        }
        return true;
    }
};
} // namespace

void CFDTD::UpdateE()
{
    const LoopNests nests{*m_data, m_param->m_xCells, m_param->m_yCells, m_param->m_zCells, nullptr};
    nests.E1();
    nests.E234(1, nests.nx - 1);
}

void CFDTD::UpdateH()
{
    const LoopNests nests{*m_data, m_param->m_xCells, m_param->m_yCells, m_param->m_zCells, nullptr};
    nests.H1();
    nests.H234(0, nests.nx - 1);
}

bool CFDTD::RunHalf(int w)
{
    const LoopNests nests{*m_data, m_param->m_xCells, m_param->m_yCells, m_param->m_zCells, &m_workers[w].m_stop};
    const int h = nests.nx / 2;
    switch (w) {
    case 0: // the whole ex plane i = 0, then the lower x half
        return nests.E1() && nests.E234(1, h - 1);
    case 1:
        return nests.E234(h, nests.nx - 1);
    case 2:
        return nests.H234(0, h - 1);
    default: // the whole hx plane i = nx, then the upper x half
        return nests.H1() && nests.H234(h, nests.nx - 1);
    }
}

void CFDTD::WorkerELow()
{
    RunHalf(0);
}

void CFDTD::WorkerEHigh()
{
    RunHalf(1);
}

void CFDTD::WorkerHLow()
{
    RunHalf(2);
}

void CFDTD::WorkerHHigh()
{
    RunHalf(3);
}
