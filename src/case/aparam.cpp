/*
 * Fills a new case with its default layers and sets the processor fields from the process affinity
 * mask. The constructor copies one row per layer out of a constant table; the other case members
 * keep the defaults of their declarations.
 */
#include "case/aparam.h"

#include "platform/threads.h"

namespace {
struct LayerDefault {
    const char* name;
    int32_t depth;
    float muR, epsR, sigma;
    LayerColour colour;
};

// The rows follow LayerIndex, because the constructor pairs row n with layer n.
constexpr LayerDefault kDefaults[kLayerCount] = {
    {"Soil", 200, 1.0f, 8.0f, 1.0e-4f, {140, 70, 20}},
    {"Snow 0", 110, 1.0f, 1.5f, 5.0e-8f, {220, 220, 220}},
    {"Snow 1", 10, 1.0f, 4.0f, 1.0e-6f, {185, 185, 185}},
    {"Snow 2", 160, 1.0f, 2.0f, 1.0e-10f, {245, 245, 245}},
    // The Air depth is a placeholder: validation derives it.
    {"Air", 510, 1.0f, 1.0f, 0.0f, {245, 255, 255}},
};
} // namespace

CAParam::CAParam()
{
    for (int n = 0; n < kLayerCount; ++n) {
        CLayer& layer = m_layers[n];
        layer.m_name = kDefaults[n].name;
        layer.m_depth = kDefaults[n].depth;
        layer.m_muR = kDefaults[n].muR;
        layer.m_epsR = kDefaults[n].epsR;
        layer.m_sigma = kDefaults[n].sigma;
        layer.m_sigmaM = 1.0f;
        layer.m_colour = kDefaults[n].colour;
    }
}

void DetectProcessors(CAParam& param)
{
    param.m_useWorkers = false;
    uint64_t mask = 0;
    if (GetProcessAffinityMask(mask)) {
        param.m_affinityMask = static_cast<int32_t>(static_cast<uint32_t>(mask));
        param.m_processorCount = ConsecutiveProcessorCount(mask);
        // Exactly four turns the workers on; a count of eight leaves them off.
        param.m_useWorkers = param.m_processorCount == 4;
    } else {
        // m_affinityMask keeps its earlier value here.
        param.m_processorCount = 1;
    }
}
