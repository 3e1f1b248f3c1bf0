#pragma once
// What validation allows and how its messages name the inputs. Validation
// checks these bounds and writes these names; the table of inputs shows the
// same bounds as its ranges and finds the inputs of a failed rule by the
// same names.
#include <cstdint>
#include <iterator>

// The grid.
inline constexpr int32_t kMinCellSizeCm = 2;
inline constexpr int32_t kMaxCellSizeCm = 20;
inline constexpr int32_t kMinCells = 21;
inline constexpr int32_t kMaxXCells = 401;
inline constexpr int32_t kMaxZCells = 201;

// Depths and heights in cm are never negative.
inline constexpr int32_t kMinLengthCm = 0;

// The dipole.
inline constexpr int32_t kMinInclination = 0;
inline constexpr int32_t kMaxInclination = 90;

// The selectors index tables of the view and the receiver model: the
// meaning of each value, from 0, and the largest value allowed.
inline constexpr const char* kViewPlaneMeanings[] = {"x-y", "x-z", "y-z"};
inline constexpr const char* kProfileModeMeanings[] = {"absolute", "signed"};
inline constexpr const char* kAntennaChoiceMeanings[] = {"three antennas", "two antennas"};
// How the run computes the field: as it always has, or with a boundary for
// the near field and a longer run, right up to the map's edge.
inline constexpr const char* kFieldAccuracyMeanings[] = {"standard", "to the map's edge"};
// The colour map of |H| under the search paths.
inline constexpr const char* kFieldMapMeanings[] = {"off", "on"};
inline constexpr int32_t kMaxViewPlane = static_cast<int32_t>(std::size(kViewPlaneMeanings)) - 1;
inline constexpr int32_t kMaxProfileMode = static_cast<int32_t>(std::size(kProfileModeMeanings)) - 1;
inline constexpr int32_t kMaxAntennaChoice = static_cast<int32_t>(std::size(kAntennaChoiceMeanings)) - 1;
inline constexpr int32_t kMaxFieldAccuracy = static_cast<int32_t>(std::size(kFieldAccuracyMeanings)) - 1;
inline constexpr int32_t kMaxFieldMap = static_cast<int32_t>(std::size(kFieldMapMeanings)) - 1;

// The materials of a layer.
inline constexpr float kMinMuR = 1.0f, kMaxMuR = 5.0f;
inline constexpr float kMinEpsR = 1.0f, kMaxEpsR = 10.0f;
// The σ bounds are compared in single precision, like μr and εr: a typed
// 1.0e-3 is the float just above the double 1.0e-3, and must pass the bound
// that the message shows.
inline constexpr float kMinSigma = 1.0e-10f; // soil and snow must conduct a little
inline constexpr float kMinSigmaAir = 0.0f;  // air may be lossless
inline constexpr float kMaxSigma = 1.0e-3f;
// The magnetic conductivity has no entry field; a file can hold anything.
// The bound keeps the interface average σm(U) + σm(P) of the H coefficients
// finite.
inline constexpr float kMaxSigmaM = 1.0e30f;

// How the messages of the rules name the inputs ("2 <= Yee Cell Size <= 20").
inline constexpr char kCellSizeLabel[] = "Yee Cell Size";
inline constexpr char kXCellsLabel[] = "x Cells";
inline constexpr char kZCellsLabel[] = "z Cells";
inline constexpr char kBurialDepthLabel[] = "burial depth";
inline constexpr char kInclinationLabel[] = "Dipole Inclination";
inline constexpr char kElevationLabel[] = "Search Plane Elevation";
inline constexpr char kViewPlaneLabel[] = "View Plane";
inline constexpr char kProfileModeLabel[] = "H Field Profile";
inline constexpr char kAntennaChoiceLabel[] = "# of Rx Antennas";
inline constexpr char kFieldAccuracyLabel[] = "Field Accuracy";
inline constexpr char kFieldMapLabel[] = "Field Map";
inline constexpr char kSoilDepthLabel[] = "soil layer depth";
// The rules on the stack of the four lower layers name no single layer.
inline constexpr char kSurfaceHeightLabel[] = "surface height";
inline constexpr char kStackDepthLabel[] = "total depth of all layers";

// A layer's values follow the layer's name: "Snow 1 σ", "Soil cm", "The
// Soil depth must be >= 0 cm".
inline constexpr char kDepthUnitLabel[] = "cm";
inline constexpr char kLayerDepthLabel[] = "depth";
inline constexpr char kMuRLabel[] = "μr";
inline constexpr char kEpsRLabel[] = "εr";
inline constexpr char kSigmaLabel[] = "σ";
inline constexpr char kSigmaMLabel[] = "σm";
