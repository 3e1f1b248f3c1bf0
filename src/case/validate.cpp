#include "case/validate.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "case/aparam.h"
#include "case/number_text.h"
#include "platform/user_message.h"

namespace {

constexpr int32_t kMinCellSizeCm = 2;
constexpr int32_t kMaxCellSizeCm = 20;
constexpr int32_t kMinCells = 21;
constexpr int32_t kMaxXCells = 401;
constexpr int32_t kMaxZCells = 201;
constexpr int32_t kMaxInclination = 90;
constexpr int32_t kMaxViewPlane = 2;      // 0 x–y, 1 x–z, 2 y–z
constexpr int32_t kMaxProfileMode = 1;    // 0 absolute, 1 signed
constexpr int32_t kMaxAntennaChoice = 1;  // 0 three antennas, 1 two

constexpr float kMinMuR = 1.0f, kMaxMuR = 5.0f;
constexpr float kMinEpsR = 1.0f, kMaxEpsR = 10.0f;
// The σ bounds are compared in single precision, like μr and εr: a typed
// 1.0e-3 is the float just above the double 1.0e-3, and must pass the bound
// that the message shows.
constexpr float kMinSigma = 1.0e-10f;    // soil and snow
constexpr float kMinSigmaAir = 0.0f;
constexpr float kMaxSigma = 1.0e-3f;
// The magnetic conductivity has no entry field; a file can hold anything.
// The bound keeps the interface average σm(U) + σm(P) of the H coefficients
// finite.
constexpr float kMaxSigmaM = 1.0e30f;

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

// The nearest multiple of the cell size c, halves upwards (h is half a cell
// rounded up): v = value + h, value = v - (v mod c).
int32_t MoveOntoRaster(int32_t value, int32_t c, int32_t h)
{
    const int64_t v = static_cast<int64_t>(value) + h;
    int64_t moved = v - v % c;
    if (moved > std::numeric_limits<int32_t>::max())
        moved -= c; // the largest multiple that still fits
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

bool Fail(IUserMessage& messages, const std::string& text)
{
    messages.Show(text);
    return false;
}

bool IsSnow(int index) { return index == kSnow0 || index == kSnow1 || index == kSnow2; }

// The four lower layers from the bottom up: whole cells (halves rounded up),
// the depth on the raster, the top cell and the top height (with the half
// cell h). Returns the Snow 2 top height, the snow surface.
int32_t StackLowerLayers(CAParam& param, int32_t c, int32_t h)
{
    param.m_layers[kAir].m_depth = 0;
    int64_t topCell = 0;
    int64_t topHeight = h;
    for (int n = kSoil; n <= kSnow2; ++n) {
        CLayer& layer = param.m_layers[n];
        const int64_t cells = (static_cast<int64_t>(layer.m_depth) + c / 2) / c;
        layer.m_cells = Clamp32(cells);
        layer.m_depth = Clamp32(cells * c);
        topCell += layer.m_cells;
        topHeight += layer.m_depth;
        layer.m_topCell = Clamp32(topCell);
        layer.m_topHeight = Clamp32(topHeight);
    }
    return param.m_layers[kSnow2].m_topHeight;
}

// Air takes the rest of the model above the snow surface.
void DeriveAir(CAParam& param, int32_t c, int32_t f)
{
    CLayer& air = param.m_layers[kAir];
    const int64_t cells =
        static_cast<int64_t>(param.m_zCells) - param.m_layers[kSnow2].m_topCell;
    air.m_cells = Clamp32(cells);
    air.m_topCell = param.m_zCells;
    air.m_depth = Clamp32(static_cast<int64_t>(air.m_cells) * c);
    air.m_topHeight = f;
}

// The layer loop: depth, μr, εr and σ of every layer in index order, the
// absolute μ and ε of each layer that passes, then the total snow depth.
bool CheckLayers(CAParam& param, int32_t f, IUserMessage& messages)
{
    int64_t snowDepth = 0;
    for (int n = 0; n < kLayerCount; ++n) {
        CLayer& layer = param.m_layers[n];
        if (layer.m_depth < 0 || layer.m_depth > f)
            return Fail(messages, "0 <= " + layer.m_name + " cm <= " + Decimal4(f));

        // Written so that a NaN read from a file fails as well.
        if (!(layer.m_muR >= kMinMuR && layer.m_muR <= kMaxMuR))
            return Fail(messages, "1.0 <= " + layer.m_name + " μr <= 5.0");
        layer.m_mu = layer.m_muR * kMu0;

        if (!(layer.m_epsR >= kMinEpsR && layer.m_epsR <= kMaxEpsR))
            return Fail(messages, "1.0 <= " + layer.m_name + " ξr <= 10.0");
        layer.m_eps = layer.m_epsR * kEps0;

        // Air may be lossless; the ground and the snow must conduct a little.
        const float lower = n == kAir ? kMinSigmaAir : kMinSigma;
        if (!(layer.m_sigma >= lower && layer.m_sigma <= kMaxSigma))
            return Fail(messages, FormatExp(n == kAir ? 0.0 : 1.0e-10, 1) + " <= " +
                                      layer.m_name + " σ <= 1.0e-3");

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
        if (layer.m_depth < 0)
            return Fail(messages, "The " + layer.m_name + " depth must be >= 0 cm");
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
            return Fail(messages, "0 <= " + layer.m_name +
                                      " σm <= 1.0e30 (magnetic conductivity in Ω/m)");
    }
    return true;
}

} // namespace

bool Validate(CAParam& param, IUserMessage& messages)
{
    // 1. Cell size.
    const int32_t c = param.m_cellSizeCm;
    if (c < kMinCellSizeCm || c > kMaxCellSizeCm)
        return Fail(messages, "2 <= Yee Cell Size <= 20");
    param.m_cellSize = static_cast<float>(c) * 0.01f;
    const int32_t h = static_cast<int32_t>(std::floor(c * 0.5 + 0.5));

    // 2, 3. Horizontal cells: odd, and the model is square.
    if (param.m_xCells < kMinCells || param.m_xCells > kMaxXCells)
        return Fail(messages, "21 <= x Cells <= " + Decimal(kMaxXCells));
    if (param.m_xCells % 2 == 0)
        return Fail(messages, "The number of x Cells must be odd.");
    param.m_yCells = param.m_xCells;

    // 4, 5, 6. Vertical cells: odd, and at most half the width.
    if (param.m_zCells < kMinCells || param.m_zCells > kMaxZCells)
        return Fail(messages, "21 <= z Cells <= " + Decimal(kMaxZCells));
    if (param.m_zCells % 2 == 0)
        return Fail(messages, "The number of z Cells must be odd.");
    const int32_t maxZCells = param.m_xCells / 2 + 1;
    if (param.m_zCells > maxZCells)
        return Fail(messages, "The maximum number of Z cells is " + Decimal(maxZCells) + ".");
    const int32_t f = param.m_zCells * c;
    param.m_modelHeight = f;
    if (param.m_burialDepth < 0)
        return Fail(messages, "The burial depth must be >= 0 cm");
    if (param.m_searchElevation < 0)
        return Fail(messages, "The search plane elevation must be >= 0 cm");
    param.m_burialDepth = MoveOntoRaster(param.m_burialDepth, c, h);
    param.m_searchElevation = MoveOntoRaster(param.m_searchElevation, c, h);

    // 7. Soil thickness, then the stacking of the lower layers.
    if (param.m_layers[kSoil].m_depth < f / 11)
        return Fail(messages, "The soil layer depth must be >= " + Decimal(f / 11) + ".");
    if (!CheckLowerLayerDepths(param, messages))
        return false;
    const int32_t surface = StackLowerLayers(param, c, h);
    param.m_surfaceHeight = surface;

    // 8. Room above the snow; Air and the search plane.
    if (surface > (8 * f) / 10)
        return Fail(messages, "The maximum surface height is " + Decimal((8 * f) / 10) + " cm.");
    DeriveAir(param, c, f);
    param.m_searchPlaneHeight =
        Clamp32(static_cast<int64_t>(param.m_searchElevation) + surface);
    param.m_searchPlaneZ = param.m_searchPlaneHeight / c;

    // 9. Every layer's depth and materials; the snow depth.
    if (!CheckLayers(param, f, messages))
        return false;

    // 10.
    if (surface >= f)
        return Fail(messages, "The total depth of all layers must be < " + Decimal(f) + " cm");

    // 11. The dipole lies within the snow cover (its counterpart, never above
    // the surface, was checked before the burial depth was moved).
    if (param.m_burialDepth > param.m_snowDepth)
        return Fail(messages,
                    "The burial depth must not exceed " + Decimal(param.m_snowDepth) + " cm");

    // 12. Inclination; the dipole's cell and its angle.
    if (param.m_inclination < 0 || param.m_inclination > kMaxInclination)
        return Fail(messages, "0° <= Dipole Inclination <= 90°");
    param.m_dipoleX = param.m_xCells / 2;
    param.m_dipoleY = param.m_yCells / 2;
    param.m_dipoleZ = (surface - param.m_burialDepth) / c;
    param.m_inclinationRad =
        static_cast<double>(static_cast<float>(param.m_inclination) * kPi / 180.0f);

    // 13. The search plane lies inside the air.
    if (param.m_searchElevation < 0 || param.m_searchElevation >= f - surface)
        return Fail(messages, "0 <= Search Plane Elevation <= " + Decimal(f - surface));

    // The display choices index tables of the view and the receiver model.
    if (param.m_viewPlane < 0 || param.m_viewPlane > kMaxViewPlane)
        return Fail(messages, "0 <= View Plane <= 2");
    if (param.m_profileMode < 0 || param.m_profileMode > kMaxProfileMode)
        return Fail(messages, "0 <= H Field Profile <= 1");
    if (param.m_antennaChoice < 0 || param.m_antennaChoice > kMaxAntennaChoice)
        return Fail(messages, "0 <= # of Rx Antennas <= 1");
    return CheckMagneticConductivity(param, messages);
}
