// The hint of a failed rule names the inputs the rule is about, found by the
// names the table of inputs keeps for each: one row per rule of validation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case/aparam.h"
#include "case/layer_text.h"
#include "case/validate.h"
#include "cli/options.h"
#include "cli/validation_hint.h"
#include "support/recording_messages.h"

namespace {
// The message of the rule that `sets` make fail on the default case.
std::string FailedRule(const std::vector<std::string>& sets, CAParam& p)
{
    FormatLayerTexts(p);
    for (const std::string& s : sets)
        ApplySet(p, s);
    RecordingMessages messages;
    EXPECT_FALSE(Validate(p, messages));
    return messages.shown.empty() ? "" : messages.shown.back();
}
} // namespace

TEST(ValidationHint, EveryRuleNamesItsInputs)
{
    const std::vector<std::string> lowerDepths = {"Soil.depth", "Snow0.depth", "Snow1.depth", "Snow2.depth"};
    struct Row {
        std::vector<std::string> sets;
        std::vector<std::string> inputs;
    } rows[] = {
        {{"cellSizeCm=1"}, {"cellSizeCm"}},
        {{"xCells=19"}, {"xCells"}},
        {{"xCells=200"}, {"xCells"}},
        {{"zCells=203"}, {"zCells"}},
        {{"zCells=102"}, {"zCells"}},
        {{"zCells=151"}, {"zCells"}}, // "The maximum number of Z cells"
        {{"burialDepth=-1"}, {"burialDepth"}},
        {{"burialDepth=900"}, {"burialDepth"}},
        {{"searchElevation=-1"}, {"searchElevation"}},
        {{"searchElevation=2000"}, {"searchElevation"}},
        {{"Soil.depth=10"}, {"Soil.depth"}},
        {{"Snow0.depth=-5"}, {"Snow0.depth"}},
        {{"Snow2.depth=-1"}, {"Snow2.depth"}},
        {{"Snow2.depth=900"}, lowerDepths},
        {{"Soil.muR=6"}, {"Soil.muR"}},
        {{"Snow1.epsR=0.5"}, {"Snow1.epsR"}},
        {{"Snow1.sigma=2e-3"}, {"Snow1.sigma"}},
        {{"Air.sigma=-1"}, {"Air.sigma"}},
        {{"inclination=91"}, {"inclination"}},
        {{"viewPlane=3"}, {"viewPlane"}},
        {{"profileMode=-1"}, {"profileMode"}},
        {{"antennaChoice=2"}, {"antennaChoice"}},
    };
    for (const Row& row : rows) {
        CAParam p;
        const std::string message = FailedRule(row.sets, p);
        EXPECT_EQ(InputsOfMessage(message, p), row.inputs) << row.sets[0] << ": " << message;
    }
}

TEST(ValidationHint, RulesWithoutAnEntryNameNoInput)
{
    // The magnetic conductivity comes only from a file.
    CAParam p;
    p.m_layers[kSnow1].m_sigmaM = -1.0f;
    RecordingMessages messages;
    FormatLayerTexts(p);
    ASSERT_FALSE(Validate(p, messages));
    EXPECT_EQ(InputsOfMessage(messages.shown.back(), p), std::vector<std::string>{}) << messages.shown.back();
    EXPECT_EQ(HintOf({}), "");
}

TEST(ValidationHint, LayerRulesFollowTheNamesTheCaseGivesItsLayers)
{
    CAParam p;
    p.m_layers[kSnow0].m_name = "Firn";
    const std::string message = FailedRule({"Snow0.muR=9"}, p);
    EXPECT_EQ(message, "1.0 <= Firn μr <= 5.0");
    EXPECT_EQ(InputsOfMessage(message, p), std::vector<std::string>{"Snow0.muR"});
    EXPECT_EQ(InputsOfMessage("The total depth of all layers must be < 1010 cm", p).size(), 4u);
}
