#include "case/validate.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "case/aparam.h"
#include "case/input_rules.h"
#include "case/number_text.h"
#include "platform/user_message.h"

namespace {

constexpr float kMu0 = 1.2566371e-6f;    // H/m
constexpr float kEps0 = 8.854188e-12f;   // F/m
constexpr float kPi = 3.1415927f;

// Lengths from a loaded file can be anything an int32 holds; the stacking
// sums them in 64 bits and stores the result clamped, so that an absurd
// depth fails a range rule instead of wrapping around.
int32_t Clamp32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The nearest multiple of the cell size, halves upwards (halfCell is half a
// cell rounded up): shifted = value + halfCell, value = shifted - (shifted mod cell).
int32_t MoveOntoRaster(int32_t value, int32_t cellCm, int32_t halfCellCm)
{
    const int64_t shifted = static_cast<int64_t>(value) + halfCellCm;
    int64_t moved = shifted - shifted % cellCm;
    if (moved > std::numeric_limits<int32_t>::max())
        moved -= cellCm; // the largest multiple that still fits
    return static_cast<int32_t>(moved);
}

std::string Decimal(int32_t value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// printf "%4d": right-aligned in at least four places.
std::string Decimal4(int32_t value)
{
    std::string text = Decimal(value);
    if (text.size() < 4)
        text.insert(0, 4 - text.size(), ' ');
    return text;
}

// "low <= name <= high", the form of the range rules.
std::string Between(int32_t low, const std::string& name, int32_t high)
{
    return Decimal(low) + " <= " + name + " <= " + Decimal(high);
}

bool Fail(IUserMessage& messages, const std::string& text)
{
    messages.Show(text);
    return false;
}

bool IsSnow(int index) { return index == kSnow0 || index == kSnow1 || index == kSnow2; }

// The four lower layers from the bottom up: whole cells (halves rounded up),
// the depth on the raster, the top cell and the top height (starting from
// half a cell). Returns the Snow 2 top height, the snow surface.
int32_t StackLowerLayers(CAParam& param, int32_t cellCm, int32_t halfCellCm)
{
    param.m_layers[kAir].m_depth = 0;
    int64_t topCell = 0;
    int64_t topHeight = halfCellCm;
    for (int n = kSoil; n <= kSnow2; ++n) {
        CLayer& layer = param.m_layers[n];
        const int64_t cells = (static_cast<int64_t>(layer.m_depth) + cellCm / 2) / cellCm;
        layer.m_cells = Clamp32(cells);
        layer.m_depth = Clamp32(cells * cellCm);
        topCell += layer.m_cells;
        topHeight += layer.m_depth;
        layer.m_topCell = Clamp32(topCell);
        layer.m_topHeight = Clamp32(topHeight);
    }
    return param.m_layers[kSnow2].m_topHeight;
}

// Air takes the rest of the model above the snow surface.
void DeriveAir(CAParam& param, int32_t cellCm, int32_t modelHeight)
{
    CLayer& air = param.m_layers[kAir];
    const int64_t cells =
        static_cast<int64_t>(param.m_zCells) - param.m_layers[kSnow2].m_topCell;
    air.m_cells = Clamp32(cells);
    air.m_topCell = param.m_zCells;
    air.m_depth = Clamp32(static_cast<int64_t>(air.m_cells) * cellCm);
    air.m_topHeight = modelHeight;
}

// The layer loop: depth, μr, εr and σ of every layer in index order, the
// absolute μ and ε of each layer that passes, then the total snow depth.
bool CheckLayers(CAParam& param, int32_t modelHeight, IUserMessage& messages)
{
    int64_t snowDepth = 0;
    for (int n = 0; n < kLayerCount; ++n) {
        CLayer& layer = param.m_layers[n];
        if (layer.m_depth < kMinLengthCm || layer.m_depth > modelHeight)
            return Fail(messages, Decimal(kMinLengthCm) + " <= " + layer.m_name + " " + kDepthUnitLabel +
                                      " <= " + Decimal4(modelHeight));

        // Written so that a NaN read from a file fails as well.
        if (!(layer.m_muR >= kMinMuR && layer.m_muR <= kMaxMuR))
            return Fail(messages, FormatFixed(kMinMuR, 1) + " <= " + layer.m_name + " " + kMuRLabel +
                                      " <= " + FormatFixed(kMaxMuR, 1));
        layer.m_mu = layer.m_muR * kMu0;

        if (!(layer.m_epsR >= kMinEpsR && layer.m_epsR <= kMaxEpsR))
            return Fail(messages, FormatFixed(kMinEpsR, 1) + " <= " + layer.m_name + " " + kEpsRLabel +
                                      " <= " + FormatFixed(kMaxEpsR, 1));
        layer.m_eps = layer.m_epsR * kEps0;

        // Air may be lossless; the ground and the snow must conduct a little.
        const float lower = n == kAir ? kMinSigmaAir : kMinSigma;
        if (!(layer.m_sigma >= lower && layer.m_sigma <= kMaxSigma))
            return Fail(messages, FormatExp(lower, 1) + " <= " + layer.m_name + " " + kSigmaLabel +
                                      " <= " + FormatExpPlain(kMaxSigma, 1));

        if (IsSnow(n))
            snowDepth += layer.m_depth;
    }
    param.m_snowDepth = Clamp32(snowDepth);
    return true;
}

// Lengths that a file or a pasted entry can make negative are refused as
// they stand, before the raster would move a small negative value to 0.
bool CheckLowerLayerDepths(const CAParam& param, IUserMessage& messages)
{
    for (int n = kSoil; n <= kSnow2; ++n) {
        const CLayer& layer = param.m_layers[n];
        if (layer.m_depth < kMinLengthCm)
            return Fail(messages, "The " + layer.m_name + " " + kLayerDepthLabel + " must be >= " +
                                      Decimal(kMinLengthCm) + " cm");
    }
    return true;
}

// The magnetic conductivity of every layer goes into the H coefficients
// unchecked by the rules above; NaN, infinity or a negative loss from a file
// must not reach the field update.
bool CheckMagneticConductivity(const CAParam& param, IUserMessage& messages)
{
    for (const CLayer& layer : param.m_layers) {
        if (!(layer.m_sigmaM >= 0.0f && layer.m_sigmaM <= kMaxSigmaM))
            return Fail(messages, "0 <= " + layer.m_name + " " + kSigmaMLabel + " <= " +
                                      FormatExpPlain(kMaxSigmaM, 1) + " (magnetic conductivity in Ω/m)");
    }
    return true;
}

} // namespace

bool Validate(CAParam& param, IUserMessage& messages)
{
    // 1. Cell size.
    const int32_t cellCm = param.m_cellSizeCm;
    if (cellCm < kMinCellSizeCm || cellCm > kMaxCellSizeCm)
        return Fail(messages, Between(kMinCellSizeCm, kCellSizeLabel, kMaxCellSizeCm));
    param.m_cellSize = static_cast<float>(cellCm) * 0.01f;
    const int32_t halfCellCm = static_cast<int32_t>(std::floor(cellCm * 0.5 + 0.5));

    // 2, 3. Horizontal cells: odd, and the model is square.
    if (param.m_xCells < kMinCells || param.m_xCells > kMaxXCells)
        return Fail(messages, Between(kMinCells, kXCellsLabel, kMaxXCells));
    if (param.m_xCells % 2 == 0)
        return Fail(messages, std::string("The number of ") + kXCellsLabel + " must be odd.");
    param.m_yCells = param.m_xCells;

    // 4, 5, 6. Vertical cells: odd, and at most half the width.
    if (param.m_zCells < kMinCells || param.m_zCells > kMaxZCells)
        return Fail(messages, Between(kMinCells, kZCellsLabel, kMaxZCells));
    if (param.m_zCells % 2 == 0)
        return Fail(messages, std::string("The number of ") + kZCellsLabel + " must be odd.");
    const int32_t maxZCells = param.m_xCells / 2 + 1;
    if (param.m_zCells > maxZCells)
        return Fail(messages, "The maximum number of Z cells is " + Decimal(maxZCells) + ".");
    const int32_t modelHeight = param.m_zCells * cellCm;
    param.m_modelHeight = modelHeight;
    if (param.m_burialDepth < kMinLengthCm)
        return Fail(messages, std::string("The ") + kBurialDepthLabel + " must be >= " + Decimal(kMinLengthCm) +
                                  " cm");
    if (param.m_searchElevation < kMinLengthCm)
        return Fail(messages, "The search plane elevation must be >= " + Decimal(kMinLengthCm) + " cm");
    param.m_burialDepth = MoveOntoRaster(param.m_burialDepth, cellCm, halfCellCm);
    param.m_searchElevation = MoveOntoRaster(param.m_searchElevation, cellCm, halfCellCm);

    // 7. Soil thickness, then the stacking of the lower layers.
    const int32_t minSoilDepth = modelHeight / 11;
    if (param.m_layers[kSoil].m_depth < minSoilDepth)
        return Fail(messages, std::string("The ") + kSoilDepthLabel + " must be >= " + Decimal(minSoilDepth) + ".");
    if (!CheckLowerLayerDepths(param, messages))
        return false;
    const int32_t surface = StackLowerLayers(param, cellCm, halfCellCm);
    param.m_surfaceHeight = surface;

    // 8. Room above the snow; Air and the search plane.
    const int32_t maxSurface = (8 * modelHeight) / 10;
    if (surface > maxSurface)
        return Fail(messages, std::string("The maximum ") + kSurfaceHeightLabel + " is " + Decimal(maxSurface) +
                                  " cm.");
    DeriveAir(param, cellCm, modelHeight);
    param.m_searchPlaneHeight =
        Clamp32(static_cast<int64_t>(param.m_searchElevation) + surface);
    param.m_searchPlaneZ = param.m_searchPlaneHeight / cellCm;

    // 9. Every layer's depth and materials; the snow depth.
    if (!CheckLayers(param, modelHeight, messages))
        return false;

    // 10.
    if (surface >= modelHeight)
        return Fail(messages, std::string("The ") + kStackDepthLabel + " must be < " + Decimal(modelHeight) +
                                  " cm");

    // 11. The dipole lies within the snow cover (its counterpart, never above
    // the surface, was checked before the burial depth was moved).
    if (param.m_burialDepth > param.m_snowDepth)
        return Fail(messages, std::string("The ") + kBurialDepthLabel + " must not exceed " +
                                  Decimal(param.m_snowDepth) + " cm");

    // 12. Inclination; the dipole's cell and its angle.
    if (param.m_inclination < kMinInclination || param.m_inclination > kMaxInclination)
        return Fail(messages, Decimal(kMinInclination) + "° <= " + kInclinationLabel + " <= " +
                                  Decimal(kMaxInclination) + "°");
    param.m_dipoleX = param.m_xCells / 2;
    param.m_dipoleY = param.m_yCells / 2;
    param.m_dipoleZ = (surface - param.m_burialDepth) / cellCm;
    param.m_inclinationRad =
        static_cast<double>(static_cast<float>(param.m_inclination) * kPi / 180.0f);

    // 13. The search plane lies inside the air.
    const int32_t airHeight = modelHeight - surface;
    if (param.m_searchElevation < kMinLengthCm || param.m_searchElevation >= airHeight)
        return Fail(messages, Between(kMinLengthCm, kElevationLabel, airHeight));

    // The display choices index tables of the view and the receiver model.
    if (param.m_viewPlane < 0 || param.m_viewPlane > kMaxViewPlane)
        return Fail(messages, Between(0, kViewPlaneLabel, kMaxViewPlane));
    if (param.m_profileMode < 0 || param.m_profileMode > kMaxProfileMode)
        return Fail(messages, Between(0, kProfileModeLabel, kMaxProfileMode));
    if (param.m_antennaChoice < 0 || param.m_antennaChoice > kMaxAntennaChoice)
        return Fail(messages, Between(0, kAntennaChoiceLabel, kMaxAntennaChoice));
    // The field-accuracy choice selects how the run computes.
    if (param.m_fieldAccuracy < 0 || param.m_fieldAccuracy > kMaxFieldAccuracy)
        return Fail(messages, Between(0, kFieldAccuracyLabel, kMaxFieldAccuracy));
    if (param.m_fieldMap < 0 || param.m_fieldMap > kMaxFieldMap)
        return Fail(messages, Between(0, kFieldMapLabel, kMaxFieldMap));
    return CheckMagneticConductivity(param, messages);
}
