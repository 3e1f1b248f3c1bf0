#pragma once
// The case: grid, five material layers, dipole, search plane and display
// choices. Plain records with public fields, read and written directly.
#include <cstdint>
#include <string>

class Archive;

// Stands in for the layer's solid brush: the colour the field view fills the
// layer band with.
struct LayerColour {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const LayerColour&) const = default;
};

enum LayerIndex { kSoil = 0, kSnow0 = 1, kSnow1 = 2, kSnow2 = 3, kAir = 4 };
constexpr int kLayerCount = 5;

class CLayer {
public:
    std::string m_name;        // "Soil", "Snow 0", "Snow 1", "Snow 2", "Air"
    int32_t m_depth = 0;       // thickness in cm (input; Air derived)
    int32_t m_cells = 0;       // thickness in cells (derived)
    int32_t m_topCell = 0;     // z index of the layer's top (derived)
    int32_t m_topHeight = 0;   // height of the top above the bottom + half a cell (derived)
    std::string m_muText;      // "%1.3f" of m_muR
    float m_muR = 0;           // relative permeability
    float m_mu = 0;            // m_muR * 1.2566371e-6 (derived)
    std::string m_epsText;     // "%1.3f" of m_epsR
    float m_epsR = 0;          // relative permittivity
    float m_eps = 0;           // m_epsR * 8.854188e-12 (derived)
    std::string m_sigmaText;   // "%1.3e" of m_sigma
    float m_sigma = 0;         // electric conductivity, S/m
    float m_sigmaM = 0;        // magnetic conductivity, 1.0 everywhere
    LayerColour m_colour;      // fixed, never stored
    int32_t m_revision = 0;    // revision word of the stored record

    // Stores or loads the layer record, by the archive's direction.
    void Serialize(Archive& ar);
};

class CAParam {
public:
    CAParam(); // the default case

    std::string m_fileName = "Tallowmere 000.tmcase";
    int32_t m_stepCount = 0;
    std::string m_computingTime;
    int32_t m_cellSizeCm = 10;
    float m_cellSize = 10 * 0.01f;
    int32_t m_xCells = 201;
    int32_t m_yCells = 201;
    int32_t m_zCells = 101;
    CLayer m_layers[kLayerCount];
    int32_t m_burialDepth = 100;
    int32_t m_inclination = 0;
    double m_inclinationRad = 0;
    int32_t m_dipoleX = 0;
    int32_t m_dipoleY = 0;
    int32_t m_dipoleZ = 0;
    int32_t m_viewPlane = 0;
    int32_t m_searchElevation = 80;
    int32_t m_searchPlaneZ = 0;
    int32_t m_profileMode = 0;
    int32_t m_antennaChoice = 0;
    // How the run computes the field: 0 standard, 1 right up to the map's
    // edge (a boundary for the near field and a longer run).
    int32_t m_fieldAccuracy = 0;
    // The colour map of |H| under the search paths: 0 off, 1 on.
    int32_t m_fieldMap = 0;
    int32_t m_snowDepth = 0;
    int32_t m_surfaceHeight = 0;
    int32_t m_searchPlaneHeight = 0;
    int32_t m_modelHeight = 0;
    bool m_noSearchXY = false;
    bool m_noSearchYZ = false;
    int32_t m_affinityMask = 0;
    int32_t m_processorCount = 0;
    bool m_useWorkers = false;
    int32_t m_revision = 0;

    // Stores or loads the case record (with its five layers), by the
    // archive's direction.
    void Serialize(Archive& ar);
};

// Sets m_affinityMask, m_processorCount and m_useWorkers from the process
// affinity mask, as the dialog does at start-up.
void DetectProcessors(CAParam& param);
