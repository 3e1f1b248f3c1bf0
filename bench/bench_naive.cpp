// The yardstick for the engine: the lossy Yee update as anyone would first
// write it for all cores — six arrays of floats (k fastest), the case's
// coefficients per level, one OpenMP loop over i for E and one for H each
// step, the dipole's source, no boundary, no blocking. The engine's own figures (bench_engine,
// the whole `run`) are read against this on the same grid and steps, side by
// side on the same machine.
//
//   bench_naive [--grid default|largest|XxZ] [--steps N] [--threads N] [--records]
//                [--flush-subnormals]
//
// --records keeps the six components of a node together in one record (as
// the grid store does) instead of six arrays; the faster of the two on a
// machine is the fairer yardstick there. --flush-subnormals sets the
// processor to flush subnormal results and inputs to zero, which the engine
// may not do (its cells must be the reference's): it shows what the tiny
// values ahead of the first front cost.
//
// default: the default case (201 × 201 × 101 cells, 612 steps); largest:
// 401 × 401 × 201 cells with the steps a run of that grid takes. The
// coefficients, the time step and the source come from the engine's own
// set-up, so that the field (and where it is still subnormal) is the run's. Prints the
// stepping time alone; timing the whole process (allocation and first touch
// included) is the comparison with a whole `run`.
#include <omp.h>
#include <xmmintrin.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench_support.h"
#include "case/aparam.h"
#include "case/validate.h"
#include "fdtd/fdtd.h"
#include "fdtd/store/adata.h"

namespace {
struct Record {
    float ex, ey, ez, hx, hy, hz;
};

// Cells along x and y, and along z, of a --grid name.
bool ParseGrid(const std::string& text, int& xy, int& z)
{
    if (text == "default") {
        xy = 201, z = 101;
        return true;
    }
    if (text == "largest") {
        xy = 401, z = 201;
        return true;
    }
    return std::sscanf(text.c_str(), "%dx%d", &xy, &z) == 2;
}
} // namespace

int main(int argc, char** argv)
{
    int xy = 201, z = 101;
    int threads = 0;
    int steps = -1;
    bool records = false;
    bool flush = false;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        const bool hasValue = a + 1 < argc;
        if (arg == "--grid" && hasValue && ParseGrid(argv[a + 1], xy, z)) {
            ++a;
        } else if (arg == "--steps" && hasValue) {
            steps = std::atoi(argv[++a]);
        } else if (arg == "--threads" && hasValue) {
            threads = std::atoi(argv[++a]);
        } else if (arg == "--records") {
            records = true;
        } else if (arg == "--flush-subnormals") {
            flush = true;
        } else {
            std::fprintf(stderr, "usage: bench_naive [--grid default|largest|XxZ] [--steps N] [--threads N] [--records] [--flush-subnormals]\n");
            return 2;
        }
    }
    if (threads > 0)
        omp_set_num_threads(threads);
    if (flush) {
#pragma omp parallel
        _mm_setcsr(_mm_getcsr() | 0x8040); // flush to zero, subnormals are zero
    }

    // The case's set-up, for its coefficients, time step and source.
    bench::PrintMessages messages;
    bench::NoNotify notify;
    CAParam param;
    param.m_xCells = param.m_yCells = xy;
    param.m_zCells = z;
    if (!Validate(param, messages))
        return 1;
    CAData data;
    CFDTD engine;
    bench::WireEngine(engine, param, data, notify, messages);
    if (!engine.Setup())
        return 1;
    struct {
        int nx, ny, nz, steps;
    } g{param.m_xCells, param.m_yCells, param.m_zCells, steps >= 0 ? steps : param.m_stepCount};
    const float A = engine.SourceAmplitude();
    const float Ac = static_cast<float>(std::cos(param.m_inclinationRad)) * A;
    const float As = static_cast<float>(std::sin(param.m_inclinationRad)) * A;
    const int di = param.m_dipoleX, dj = param.m_dipoleY, dk = param.m_dipoleZ;

    const long na = g.nx + 1, nb = g.ny + 1, nc = g.nz + 1;
    const long sx = nb * nc, sy = nc, n = na * nb * nc;
    // The coefficients of each level, one array each (the cells are
    // isotropic: the x, y and z coefficients of a level are equal).
    auto ca = std::make_unique<float[]>(static_cast<size_t>(nc));
    auto cb = std::make_unique<float[]>(static_cast<size_t>(nc));
    auto da = std::make_unique<float[]>(static_cast<size_t>(nc));
    auto db = std::make_unique<float[]>(static_cast<size_t>(nc));
    for (long k = 0; k < nc; ++k) {
        const LevelCoefficients& c = data.m_levelCoef[static_cast<size_t>(k)];
        ca[k] = c.caX, cb[k] = c.cbX, da[k] = c.daX, db[k] = c.dbX;
    }
    data.FreeGrid(); // the engine's own grid is not needed
    const long ci = di * sx + dj * sy + dk;
    // The dipole's two current loops, written after each E update.
    auto source = [&](int n, auto&& cell) {
        const float v = engine.SourceValue(n), S = v * As, C = v * Ac;
        const float b0 = cb[dk], b1 = cb[dk + 1];
        cell(0, 0, 0, 0) = -S * b0, cell(1, 0, 0, 0) = (S - C) * b0, cell(2, 0, 0, 0) = C * b0;
        cell(0, 0, 1, 0) = S * b0, cell(2, 0, 1, 0) = -C * b0;
        cell(1, 1, 0, 0) = -(S + C) * b0, cell(2, 1, 0, 0) = C * b0, cell(2, 1, 1, 0) = -C * b0;
        cell(0, 0, 0, 1) = -S * b1, cell(1, 0, 0, 1) = (S + C) * b1;
        cell(0, 0, 1, 1) = S * b1, cell(1, 1, 0, 1) = (C - S) * b1;
    };
    double seconds = 0;
    float probe = 0;
    if (records) {
        std::unique_ptr<Record[]> cells(new Record[static_cast<size_t>(n)]);
        Record* r = cells.get();
#pragma omp parallel for schedule(static)
        for (long i = 0; i < na; ++i)
            std::memset(static_cast<void*>(r + i * sx), 0, static_cast<size_t>(sx) * sizeof(Record));
        const auto t0 = std::chrono::steady_clock::now();
        for (int s = 0; s < g.steps; ++s) {
#pragma omp parallel for schedule(static)
            for (long i = 1; i < na - 1; ++i)
                for (long j = 1; j < nb - 1; ++j)
                    for (long k = 1; k < nc - 1; ++k) {
                        Record* c = r + i * sx + j * sy + k;
                        c->ex = ca[k] * c->ex + cb[k] * (c->hz - c[-sy].hz - c->hy + c[-1].hy);
                        c->ey = ca[k] * c->ey + cb[k] * (c->hx - c[-1].hx - c->hz + c[-sx].hz);
                        c->ez = ca[k] * c->ez + cb[k] * (c->hy - c[-sx].hy - c->hx + c[-sy].hx);
                    }
            source(s, [&](int comp, int a, int b, int c) -> float& {
                Record& rec = r[ci + a * sx + b * sy + c];
                return comp == 0 ? rec.ex : comp == 1 ? rec.ey : rec.ez;
            });
#pragma omp parallel for schedule(static)
            for (long i = 0; i < na - 1; ++i)
                for (long j = 0; j < nb - 1; ++j)
                    for (long k = 0; k < nc - 1; ++k) {
                        Record* c = r + i * sx + j * sy + k;
                        c->hx = da[k] * c->hx + db[k] * (c[1].ey - c->ey - c[sy].ez + c->ez);
                        c->hy = da[k] * c->hy + db[k] * (c[sx].ez - c->ez - c[1].ex + c->ex);
                        c->hz = da[k] * c->hz + db[k] * (c[sy].ex - c->ex - c[sx].ey + c->ey);
                    }
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        probe = r[ci + sx].hx + r[ci + sx].hy + r[ci + sx].hz;
    } else {
        auto alloc = [n] { return std::unique_ptr<float[]>(new float[static_cast<size_t>(n)]); };
        auto exA = alloc(), eyA = alloc(), ezA = alloc(), hxA = alloc(), hyA = alloc(), hzA = alloc();
        float *ex = exA.get(), *ey = eyA.get(), *ez = ezA.get(), *hx = hxA.get(), *hy = hyA.get(), *hz = hzA.get();
#pragma omp parallel for schedule(static)
        for (long i = 0; i < na; ++i) {
            const size_t at = static_cast<size_t>(i * sx), len = static_cast<size_t>(sx) * sizeof(float);
            for (float* a : {ex, ey, ez, hx, hy, hz})
                std::memset(a + at, 0, len);
        }
        const auto t0 = std::chrono::steady_clock::now();
        for (int s = 0; s < g.steps; ++s) {
#pragma omp parallel for schedule(static)
            for (long i = 1; i < na - 1; ++i)
                for (long j = 1; j < nb - 1; ++j)
                    for (long k = 1; k < nc - 1; ++k) {
                        const long c = i * sx + j * sy + k;
                        ex[c] = ca[k] * ex[c] + cb[k] * (hz[c] - hz[c - sy] - hy[c] + hy[c - 1]);
                        ey[c] = ca[k] * ey[c] + cb[k] * (hx[c] - hx[c - 1] - hz[c] + hz[c - sx]);
                        ez[c] = ca[k] * ez[c] + cb[k] * (hy[c] - hy[c - sx] - hx[c] + hx[c - sy]);
                    }
            source(s, [&](int comp, int a, int b, int c) -> float& {
                float* e = comp == 0 ? ex : comp == 1 ? ey : ez;
                return e[ci + a * sx + b * sy + c];
            });
#pragma omp parallel for schedule(static)
            for (long i = 0; i < na - 1; ++i)
                for (long j = 0; j < nb - 1; ++j)
                    for (long k = 0; k < nc - 1; ++k) {
                        const long c = i * sx + j * sy + k;
                        hx[c] = da[k] * hx[c] + db[k] * (ey[c + 1] - ey[c] - ez[c + sy] + ez[c]);
                        hy[c] = da[k] * hy[c] + db[k] * (ez[c + sx] - ez[c] - ex[c + 1] + ex[c]);
                        hz[c] = da[k] * hz[c] + db[k] * (ex[c + sy] - ex[c] - ey[c + sx] + ey[c]);
                    }
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        probe = hx[ci + sx] + hy[ci + sx] + hz[ci + sx];
    }
    const double cells = static_cast<double>(g.nx) * g.ny * g.nz * g.steps;
    std::printf("naive kernel (%s%s): %d x %d x %d cells, %d steps, %d threads: %.3f s stepping, %.0f Mcells/s "
                "(probe %g)\n",
                records ? "records" : "arrays", flush ? ", subnormals flushed" : "", g.nx, g.ny, g.nz, g.steps, omp_get_max_threads(), seconds, cells / seconds / 1e6,
                static_cast<double>(probe));
    return 0;
}
