// The table of inputs: one row per input, found again by its member, its
// range texts written from the bounds validation checks, and the read-out
// of a case naming every input as the table does.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "case/aparam.h"
#include "case/case_fields.h"
#include "case/input_table.h"

namespace {
// Records the read-out as "name" at the top and "layer.name" in a layer.
class FieldNames : public ICaseFieldSink {
public:
    // In the order of the read-out and with repeats kept, so that a name written twice can be
    // noticed.
    std::vector<std::string> names;
    void Int(const std::string& n, long long) override { Add(n); }
    void Bool(const std::string& n, bool) override { Add(n); }
    void Float(const std::string& n, float) override { Add(n); }
    void Double(const std::string& n, double) override { Add(n); }
    void Text(const std::string& n, const std::string&) override { Add(n); }
    void BeginLayers() override {}
    // Fields carry only their own name; the layer they belong to is known from this call until
    // EndLayer, so "depth" within Snow1 is recorded as "Snow1.depth".
    void BeginLayer(int n) override { m_prefix = std::string(LayerKey(n)) + "."; }
    void EndLayer() override { m_prefix.clear(); }
    void EndLayers() override {}

private:
    // The values are dropped: whatever the kind of a field, only its full name counts here.
    void Add(const std::string& n) { names.push_back(m_prefix + n); }
    // Empty outside a layer, which leaves the names at the top as they are.
    std::string m_prefix;
};
} // namespace

TEST(InputTable, EveryNameOnceAndEveryRowFoundByItsMember)
{
    std::set<std::string> names;
    for (const InputSpec& input : Inputs()) {
        EXPECT_TRUE(names.insert(input.name).second) << input.name << " twice";
        // Addresses are compared, not contents: both lookups must lead to this very row. A second
        // row of the same name or member could not pass, since a lookup returns a single row.
        EXPECT_EQ(FindInput(input.name), &input) << input.name;
        EXPECT_EQ(&InputAt(input.where, input.layer), &input) << input.name;
        // A negative layer marks an input at the top of the case, whose name is the member alone;
        // the others get the key of their layer and a dot in front.
        const std::string expected =
            input.layer < 0 ? input.member : std::string(LayerKey(input.layer)) + "." + input.member;
        EXPECT_EQ(input.name, expected);
    }
    // The lookup wants the exact name: neither the variable's name with its prefix nor the layer's
    // name with a space, as the messages show it, finds a row.
    EXPECT_EQ(FindInput("m_xCells"), nullptr);
    EXPECT_EQ(FindInput("Snow 0.muR"), nullptr);
}

TEST(InputTable, RangesAreWrittenFromTheBoundsOfValidation)
{
    // Written out by hand instead of being built from the bounds, so a changed bound or a changed
    // wording shows up here. A selector such as viewPlane has an empty range, because its values
    // are listed one by one.
    const std::map<std::string, std::string> ranges = {
        {"cellSizeCm", "2 to 20"},
        {"xCells", "odd, 21 to 401"},
        {"yCells", "always made equal to xCells"},
        {"zCells", "odd, 21 to 201 and at most xCells/2 + 1"},
        {"inclination", "0 to 90"},
        {"burialDepth", "0 to the snow depth; moved to whole cells"},
        {"Snow1.depth", "0 to the model height; moved to whole cells"},
        {"Soil.muR", "1.0 to 5.0"},
        {"Air.epsR", "1.0 to 10.0"},
        {"Snow2.sigma", "1.0e-10 to 1.0e-3"},
        {"Air.sigma", "0 to 1.0e-3"},
        {"viewPlane", ""},
    };
    for (const auto& [name, range] : ranges) {
        const InputSpec* input = FindInput(name);
        ASSERT_NE(input, nullptr) << name;
        EXPECT_EQ(input->range, range) << name;
    }
    EXPECT_EQ(FindInput("viewPlane")->values, (std::vector<std::string>{"0 x-y", "1 x-z", "2 y-z"}));
    EXPECT_EQ(FindInput("antennaChoice")->values, (std::vector<std::string>{"0 three antennas", "1 two antennas"}));
}

TEST(InputTable, FieldAccuracyIsASelectorNamedAsItsRuleNamesIt)
{
    const InputSpec* input = FindInput("fieldAccuracy");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->values, (std::vector<std::string>{"0 standard", "1 to the map's edge"}));
    EXPECT_EQ(input->range, "");
    EXPECT_EQ(input->ruleNames, (std::vector<std::string>{"Field Accuracy"}));
    EXPECT_EQ(input->Kind(), InputKind::kWhole);
    CAParam p;
    EXPECT_EQ(input->get(p), "0");
    // Setting goes through text: "1" is a whole number and is stored, "edge" is none, so it is
    // refused and the 1 set before stays.
    ASSERT_TRUE(input->set(p, "1"));
    EXPECT_EQ(p.m_fieldAccuracy, 1);
    EXPECT_FALSE(input->set(p, "edge"));
    EXPECT_EQ(p.m_fieldAccuracy, 1);
}

TEST(InputTable, ReadOutNamesEveryInputOnceAsTheTableDoes)
{
    FieldNames readOut;
    // A default case is enough, because the names do not depend on the values.
    WriteCaseFields(CAParam(), readOut);
    std::map<std::string, int> seen;
    for (const std::string& n : readOut.names)
        ++seen[n];
    for (const auto& [name, count] : seen)
        EXPECT_EQ(count, 1) << name;
    // This direction only: a field of the read-out that is no input of the table does not fail the
    // test.
    for (const InputSpec& input : Inputs())
        EXPECT_EQ(seen.count(input.name), 1u) << input.name << " is not in the read-out";
}

// A refused text must leave the member untouched. Whole numbers refuse a fraction, an empty text
// and a value beyond 32 bits; numbers refuse a decimal comma but allow blanks around them; text
// members take anything, the empty text included.
TEST(InputTable, TextThatIsNoValueOfTheKindSetsNothing)
{
    struct Row {
        const char* name;
        const char* text;
        bool taken;
    } rows[] = {
        {"xCells", "21.5", false}, {"xCells", "", false},        {"xCells", "99999999999", false},
        {"Snow0.depth", "x", false}, {"Snow0.muR", "2,5", false}, {"Snow0.muR", " 2.5 ", true},
        {"Snow0.muText", "x", true}, {"fileName", "", true},
    };
    for (const Row& row : rows) {
        // A new case for each row, so that no row sees what an earlier one has set.
        CAParam p;
        const InputSpec& input = *FindInput(row.name);
        const std::string before = input.get(p);
        EXPECT_EQ(input.set(p, row.text), row.taken) << row.name << "=" << row.text;
        if (!row.taken) {
            EXPECT_EQ(input.get(p), before) << row.name << "=" << row.text;
        }
    }
}

TEST(InputTable, LayerNumberAndItsTextStayTogether)
{
    CAParam p;
    ASSERT_TRUE(FindInput("Snow1.sigma")->set(p, "2e-6"));
    EXPECT_EQ(p.m_layers[kSnow1].m_sigmaText, "2.000e-06");
    ASSERT_TRUE(FindInput("Snow2.epsText")->set(p, "3.25 units"));
    EXPECT_EQ(p.m_layers[kSnow2].m_epsR, 3.25f);
    EXPECT_EQ(p.m_layers[kSnow2].m_epsText, "3.25 units");
    EXPECT_EQ(FindInput("Snow2.epsText")->Kind(), InputKind::kText);
    EXPECT_EQ(FindInput("Snow2.epsR")->Kind(), InputKind::kNumber);
    EXPECT_EQ(FindInput("Snow2.depth")->Kind(), InputKind::kWhole);
}
