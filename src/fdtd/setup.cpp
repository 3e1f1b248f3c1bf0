// Run set-up: the fresh grid, the time step, the step count, the step from
// which the absorbing boundary works, and the two per-level tables; for the
// accurate choice also the near-field boundary's tables.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "case/aparam.h"
#include "fdtd/fdtd.h"
#include "fdtd/run_memory.h"
#include "platform/memory_room.h"
#include "fdtd/near_field_table.h"
#include "platform/user_message.h"

namespace {
// Speed of light and twice of it, as the single-precision values the
// set-up works with.
constexpr float kC0 = 299792448.0f;
// 75° and 15° in radians, with π rounded to single precision.
constexpr double kTheta75 = 1.3089969754219055;
constexpr double kTheta15 = 0.2617993950843811;

bool Present(const CLayer& layer)
{
    return layer.m_depth != 0;
}
} // namespace

bool CFDTD::Setup()
{
    CAParam& p = *m_param;
    CAData& d = *m_data;
    const int nx = p.m_xCells, ny = p.m_yCells, nz = p.m_zCells;

    // A run the machine or the process's limits cannot hold is refused
    // before anything is allocated, with both figures.
    const uint64_t freed = d.m_grid ? GridStoreBytes(d.m_nx, d.m_ny, d.m_nz) : 0;
    const std::string refusal =
        MemoryRefusal(RunMemoryNeed(p, m_kernelPath, m_threadLimit), freed, ResidentRoom(), AddressRoom());
    if (!refusal.empty()) {
        if (m_messages)
            m_messages->Show(refusal);
        return false;
    }

    d.AllocateGrid(nx, ny, nz);
    m_gridZero = true;

    const float dx = p.m_cellSize;
    d.m_dt = dx / kTwoC0;

    // Vertical reach of the dipole: the distance to the farther of top and bottom.
    const int dipoleLevel = p.m_dipoleZ;
    const int reach = dipoleLevel < (nz - 1) / 2 ? nz - 1 - dipoleLevel : dipoleLevel;

    // Light travel steps (double precision) from the dipole, which sits in
    // the middle of x and y, to the farthest corner of the grid: half the
    // diagonal of a box as wide as the grid and twice the reach tall, times
    // dx, over the c0·dt a step covers (half a cell). The +1.0 + 0.5 under
    // the floor is that time rounded to the nearest step and one step more:
    // at least half a step past the time the front reaches the corner.
    const int64_t sumSq =
        int64_t{nx + 1} * (nx + 1) + int64_t{ny + 1} * (ny + 1) + int64_t{2 * reach} * (2 * reach);
    const double diagonal = std::sqrt(static_cast<double>(sumSq));
    const float c0dt = kC0 * d.m_dt;
    const double travelSteps = std::floor(diagonal * 0.5 * dx / c0dt + 1.0 + 0.5);

    // Soil correction: the part of the dipole's height that lies in the soil
    // travels at the soil's slower speed (its refractive index nSoil).
    // Validation keeps the dipole above the soil (dipoleLevel >= Soil top
    // >= 1); the guard only keeps a hand-made case from dividing by zero.
    const CLayer& soil = p.m_layers[kSoil];
    const double soilShare = dipoleLevel > 0 ? static_cast<double>(soil.m_topCell) / dipoleLevel : 1.0;
    const double nSoil = std::sqrt(static_cast<double>(soil.m_epsR * soil.m_muR));
    const double soilSteps = std::floor(nSoil * (travelSteps * soilShare) + (1.0 - soilShare) * travelSteps + 0.5);

    // Steep dipoles need longer: up to twice the steps at 90°.
    const double theta = p.m_inclinationRad;
    const double inclinedSteps = std::floor(soilSteps * (std::max(0.0, theta - kTheta75) / kTheta15 + 1.0) + 0.5);

    // The accurate choice runs a multiple of that, on the same grid.
    const bool accurate = p.m_fieldAccuracy == kFieldAccuracyToTheEdge;
    p.m_stepCount = static_cast<int32_t>(accurate ? kNearFieldStepFactor * inclinedSteps : inclinedSteps);

    d.m_abcStart = nz - reach - 3;
    if (d.m_abcStart < 0) {
        if (m_messages) {
            m_messages->Show("The number of ABC steps is < 0.");
            m_messages->Show("Calculating timing parameters failed.");
        }
        return false;
    }

    if (!ComputeCoefficients()) {
        if (m_messages)
            m_messages->Show("Calculating update coefficients failed.");
        return false;
    }

    // Boundary table: every level takes the layer above it on an interface.
    // From the distance a wave travels in one step in the layer (refractive
    // index nLayer): the layer's Mur coefficient and Courant number.
    LevelBoundary* abc = d.m_levelAbc;
    LevelBoundary last{0.0f, 0.0f};
    int level = 0;
    for (const CLayer& layer : p.m_layers) {
        if (!Present(layer))
            continue;
        const float nLayer = static_cast<float>(std::sqrt(static_cast<double>(layer.m_muR * layer.m_epsR)));
        const float stepTravel = (kC0 / nLayer) * d.m_dt;
        last.mur = (stepTravel - dx) / (stepTravel + dx);
        last.courant = stepTravel / dx;
        while (level < layer.m_topCell && level <= nz)
            abc[level++] = last;
    }
    if (level <= nz)
        abc[level] = last;

    // The accurate choice: the first-order boundary while the front from the
    // source's start crosses the box (the light-travel steps to its farthest
    // corner), the near-field boundary from then on.
    if (accurate) {
        try {
            d.m_nearField = BuildNearFieldTable(p, static_cast<int>(travelSteps));
        } catch (const std::invalid_argument&) {
            if (m_messages)
                m_messages->Show("The grid is too small for the near-field boundary.");
            return false;
        }
    }

    m_step = 0;
    return true;
}

bool CFDTD::ComputeCoefficients()
{
    const CAParam& p = *m_param;
    LevelCoefficients* coef = m_data->m_levelCoef;
    const int nz = p.m_zCells;
    const float dt = m_data->m_dt;
    const float dx = p.m_cellSize;

    // Plain layer values; the level equal to a layer's top holds that layer.
    // σm is not a property of the layers (snow, soil and air have no magnetic
    // loss, and the case has no input for it): the case sets 1 Ω/m in every
    // layer, a small uniform damping of H, b = σm·dt/2μ = σm·dx/(4·η0·μr)
    // with η0 = c0·μ0 ≈ 377 Ω, about 6.6·10⁻⁵ for 10 cm cells. Being the
    // same in every layer, it gives layers of equal μr (all of them by
    // default) the same H coefficients, which the interface mean below
    // leaves unchanged.
    int level = 0;
    for (const CLayer& layer : p.m_layers) {
        if (!Present(layer))
            continue;
        const float sigma = layer.m_sigma, eps = layer.m_eps;
        const float a = (dt * sigma) / (eps + eps);
        const float ca = (1.0f - a) / (1.0f + a);
        const float cb = (dt / (eps * dx)) / (1.0f + a);
        const float sigmaM = layer.m_sigmaM, mu = layer.m_mu;
        const float b = (sigmaM * dt) / (mu + mu);
        const float da = (1.0f - b) / (1.0f + b);
        const float db = (dt / (mu * dx)) / (1.0f + b);
        while (level <= layer.m_topCell && level <= nz) {
            LevelCoefficients& c = coef[level++];
            c.caX = c.caY = c.caZ = ca;
            c.cbX = c.cbY = c.cbZ = cb;
            c.daX = c.daY = c.daZ = da;
            c.dbX = c.dbY = c.dbZ = db;
        }
    }

    // Interfaces: the tangential members take the mean of the two layers,
    // the magnetic pair one level below the interface, the electric pair on it.
    const CLayer* P = &p.m_layers[kSoil];
    for (int u = kSnow0; u <= kAir; ++u) {
        const CLayer& U = p.m_layers[u];
        if (!Present(U))
            continue;
        const int t = P->m_topCell;
        if (t - 1 >= 0 && t - 1 <= nz) {
            const float muSum = U.m_mu + P->m_mu;
            const float b = (U.m_sigmaM + P->m_sigmaM) * 0.5f * dt / muSum;
            const float da = (1.0f - b) / (1.0f + b);
            const float db = dt / (muSum * 0.5f * dx) / (1.0f + b);
            LevelCoefficients& c = coef[t - 1];
            c.daX = c.daY = da;
            c.dbX = c.dbY = db;
        }
        if (t >= 0 && t <= nz) {
            const float epsSum = P->m_eps + U.m_eps;
            const float a = (dt * P->m_sigma + dt * U.m_sigma) * 0.5f / epsSum;
            const float ca = (1.0f - a) / (1.0f + a);
            const float cb = dt / (epsSum * 0.5f * dx) / (1.0f + a);
            LevelCoefficients& c = coef[t];
            c.caX = c.caY = ca;
            c.cbX = c.cbY = cb;
        }
        P = &U;
    }
    return true;
}
