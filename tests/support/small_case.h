#pragma once
// The small case the tests compute: 41 × 41 × 21 cells of 10 cm (the
// smallest grid validation accepts with z cells to spare), Soil 5 cells,
// Snow 0 3, Snow 1 1, Snow 2 4, Air 8; the dipole 50 cm deep at (20, 20, 8),
// the search plane 30 cm above the snow, at level 16. About 140 steps of
// 40 000 nodes: quick with any kernel. Written once here, as a case and as
// the command line's `--set` arguments.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "case/aparam.h"
#include "case/validate.h"
#include "support/recording_messages.h"

namespace small_case {

// The small case's inputs, not yet validated: a test that needs other
// values changes them here and validates with Validated().
inline CAParam Inputs()
{
    CAParam p;
    p.m_cellSizeCm = 10;
    p.m_xCells = 41;
    p.m_yCells = 41;
    p.m_zCells = 21;
    p.m_layers[kSoil].m_depth = 50;
    p.m_layers[kSnow0].m_depth = 30;
    p.m_layers[kSnow1].m_depth = 10;
    p.m_layers[kSnow2].m_depth = 40;
    p.m_burialDepth = 50;
    p.m_searchElevation = 30;
    return p;
}

// `p` validated; a case that validation refuses fails the test that asked.
inline CAParam Validated(CAParam p)
{
    RecordingMessages messages;
    EXPECT_TRUE(Validate(p, messages)) << (messages.shown.empty() ? "" : messages.shown.front());
    return p;
}

// The small case, validated.
inline CAParam Param()
{
    return Validated(Inputs());
}

// The inputs of `p` that the small case sets, as the command line's
// `--set name=value` arguments (y follows x, the inclination is left to the
// caller).
inline std::vector<std::string> SetArguments(const CAParam& p = Inputs())
{
    const std::pair<const char*, int> inputs[] = {
        {"xCells", p.m_xCells},
        {"zCells", p.m_zCells},
        {"cellSizeCm", p.m_cellSizeCm},
        {"Soil.depth", p.m_layers[kSoil].m_depth},
        {"Snow0.depth", p.m_layers[kSnow0].m_depth},
        {"Snow1.depth", p.m_layers[kSnow1].m_depth},
        {"Snow2.depth", p.m_layers[kSnow2].m_depth},
        {"burialDepth", p.m_burialDepth},
        {"searchElevation", p.m_searchElevation},
    };
    std::vector<std::string> args;
    for (const auto& [name, value] : inputs) {
        args.push_back("--set");
        args.push_back(std::string(name) + "=" + std::to_string(value));
    }
    return args;
}

} // namespace small_case
