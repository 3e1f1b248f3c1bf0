/*
 * Builds one table that describes the inputs of a case and lets callers read or set an input as
 * text. Each row holds a pointer to member, and a layer row also its layer index, so one row
 * serves both description and access. The table is built on first use from the bounds and labels
 * of the rules and stays constant, and the lookups hand out pointers and references into it.
 * Reading and setting choose their action by the type of the pointer to member.
 */
#include "case/input_table.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "case/input_rules.h"
#include "case/layer_text.h"
#include "case/number_text.h"

namespace {
// In LayerIndex order and without the blank of the layer names: the key is "Snow0" where the layer
// is called "Snow 0".
constexpr const char* kLayerKeys[kLayerCount] = {"Soil", "Snow0", "Snow1", "Snow2", "Air"};

std::string Span(int32_t low, int32_t high)
{
    return std::to_string(low) + " to " + std::to_string(high);
}

std::string Span(float low, float high)
{
    return FormatFixed(low, 1) + " to " + FormatFixed(high, 1);
}

// A bound of zero, as air has for its lower one, is written as a plain "0" instead of in exponent
// form.
std::string SigmaSpan(float low, float high)
{
    auto bound = [](float v) { return v == 0.0f ? std::string("0") : FormatExpPlain(v, 1); };
    return bound(low) + " to " + bound(high);
}

// N comes from the array itself, so the list has as many entries as the largest allowed value
// implies. The view planes give "0 x-y", "1 x-z" and "2 y-z".
template <size_t N>
std::vector<std::string> Meanings(const char* const (&meanings)[N])
{
    std::vector<std::string> values;
    for (size_t k = 0; k < N; ++k)
        values.push_back(std::to_string(k) + " " + meanings[k]);
    return values;
}

InputSpec CaseInput(std::string name, InputMember where, std::string what, std::string unit,
                    std::string range, std::vector<std::string> ruleNames = {})
{
    InputSpec s;
    // The copy must come before the move on the next line, which leaves the parameter without a
    // dependable value. For a case input both names are the same.
    s.name = name;
    s.member = std::move(name);
    s.where = where;
    s.what = std::move(what);
    s.unit = std::move(unit);
    s.range = std::move(range);
    s.ruleNames = std::move(ruleNames);
    return s;
}

// A selector leaves the range empty and lists its allowed values instead. Its one rule name is the
// label that the validation messages use.
InputSpec Selector(std::string name, int32_t CAParam::*member, std::string what,
                   std::vector<std::string> values, const char* ruleName)
{
    InputSpec s = CaseInput(std::move(name), member, std::move(what), "", "", {ruleName});
    s.values = std::move(values);
    return s;
}

InputSpec LayerInput(int n, std::string member, InputMember where, std::string what, std::string unit,
                     std::string range, std::vector<std::string> layerRuleNames = {})
{
    InputSpec s;
    // The full name is joined before member is moved away, giving "Snow0.depth" for layer 1 while
    // the member stays "depth".
    s.name = std::string(kLayerKeys[n]) + "." + member;
    s.member = std::move(member);
    s.layer = n;
    s.where = where;
    s.what = std::move(what);
    s.unit = std::move(unit);
    s.range = std::move(range);
    s.layerRuleNames = std::move(layerRuleNames);
    return s;
}

void AddLayerInputs(std::vector<InputSpec>& t, int n)
{
    const bool air = n == kAir;
    const std::string lowerRange = std::to_string(kMinLengthCm) + " to the model height; moved to whole cells";
    // The rule names start with a blank because they follow the layer's name in a message, as in
    // "Soil cm" or "Soil depth".
    InputSpec depth = LayerInput(n, "depth", &CLayer::m_depth, "thickness of the layer", "cm",
                                 air ? "derived: the height left above Snow 2 (a value set here is replaced)"
                                     : lowerRange,
                                 {std::string(" ") + kDepthUnitLabel, std::string(" ") + kLayerDepthLabel});
    // Air stays out of the stack rules and the whole-cell note, since its depth is derived from
    // the rest.
    if (!air) {
        // The rules on the stack of the lower layers name all four.
        if (n == kSoil)
            depth.ruleNames.push_back(kSoilDepthLabel);
        depth.ruleNames.push_back(kSurfaceHeightLabel);
        depth.ruleNames.push_back(kStackDepthLabel);
        depth.rasterNote = "depths are whole cells";
    }
    t.push_back(depth);

    // Pairs each material number with the text typed for it, so that both rows come from one entry
    // and cannot point at different quantities.
    struct Number {
        const char* member;
        const char* textMember;
        const char* what;
        const char* unit;
        std::string range;
        std::vector<std::string> ruleNames;
        float CLayer::*value;
        std::string CLayer::*text;
    } numbers[] = {
        {"muR", "muText", "relative permeability μr", "", Span(kMinMuR, kMaxMuR),
         {std::string(" ") + kMuRLabel}, &CLayer::m_muR, &CLayer::m_muText},
        {"epsR", "epsText", "relative permittivity εr", "", Span(kMinEpsR, kMaxEpsR),
         {std::string(" ") + kEpsRLabel}, &CLayer::m_epsR, &CLayer::m_epsText},
        // The blank after σ keeps the rule on σm out.
        {"sigma", "sigmaText", "electric conductivity σ", "S/m",
         SigmaSpan(air ? kMinSigmaAir : kMinSigma, kMaxSigma), {std::string(" ") + kSigmaLabel + " "},
         &CLayer::m_sigma, &CLayer::m_sigmaText},
    };
    // The three number rows come first and the three text rows after them, so with the depth each
    // layer adds seven rows.
    for (const Number& num : numbers)
        t.push_back(LayerInput(n, num.member, num.value, num.what, num.unit, num.range, num.ruleNames));
    for (const Number& num : numbers) {
        InputSpec text = LayerInput(n, num.textMember, num.text, std::string(num.member) + " as typed in the dialog",
                                    "", "its leading number is read, the rest ignored");
        // Links the text row to its float; set() writes through this pointer, so a layer text row
        // without it would have no number to update.
        text.number = num.value;
        t.push_back(text);
    }
}

// The rows in the order of the help. A new input is one row here, beside
// its member, file record, rule and control (see input_table.h).
std::vector<InputSpec> BuildTable()
{
    std::vector<InputSpec> t;
    t.push_back(CaseInput("fileName", &CAParam::m_fileName, "file name stored with the case (no folder)", "",
                          "any name"));
    t.push_back(CaseInput("cellSizeCm", &CAParam::m_cellSizeCm, "Yee cell edge", "cm",
                          Span(kMinCellSizeCm, kMaxCellSizeCm), {kCellSizeLabel}));
    const InputSpec& xCells = t.emplace_back(CaseInput("xCells", &CAParam::m_xCells, "cells along x", "",
                                                       "odd, " + Span(kMinCells, kMaxXCells), {kXCellsLabel}));
    // A copy, because the following push_back calls may reallocate the vector and leave the
    // reference xCells dangling.
    const std::string xName = xCells.name;
    t.push_back(CaseInput("yCells", &CAParam::m_yCells, "cells along y", "", "always made equal to " + xName));
    // In whole numbers, 201 cells along x allow 201/2 + 1 = 101 along z, which is the default
    // case, and the largest x, 401, allows 201, which equals kMaxZCells.
    t.push_back(CaseInput("zCells", &CAParam::m_zCells, "cells along z (vertical)", "",
                          "odd, " + Span(kMinCells, kMaxZCells) + " and at most " + xName + "/2 + 1",
                          {kZCellsLabel}));
    InputSpec burial = CaseInput("burialDepth", &CAParam::m_burialDepth, "depth of the dipole below the snow surface",
                                 "cm", std::to_string(kMinLengthCm) + " to the snow depth; moved to whole cells",
                                 {kBurialDepthLabel});
    burial.rasterNote = "depths are whole cells";
    t.push_back(burial);
    t.push_back(CaseInput("inclination", &CAParam::m_inclination, "dipole inclination", "degrees",
                          Span(kMinInclination, kMaxInclination), {kInclinationLabel}));
    InputSpec elevation = CaseInput("searchElevation", &CAParam::m_searchElevation,
                                    "height of the search plane above the snow surface", "cm",
                                    std::to_string(kMinLengthCm) + " to the top of the model; moved to whole cells",
                                    {kElevationLabel});
    elevation.rasterNote = "heights are whole cells";
    t.push_back(elevation);
    t.push_back(Selector("viewPlane", &CAParam::m_viewPlane, "plane of the view", Meanings(kViewPlaneMeanings),
                         kViewPlaneLabel));
    t.push_back(Selector("profileMode", &CAParam::m_profileMode, "H field profile", Meanings(kProfileModeMeanings),
                         kProfileModeLabel));
    t.push_back(Selector("antennaChoice", &CAParam::m_antennaChoice, "receiver antennas",
                         Meanings(kAntennaChoiceMeanings), kAntennaChoiceLabel));
    t.push_back(Selector("fieldAccuracy", &CAParam::m_fieldAccuracy, "how the run computes the field",
                         Meanings(kFieldAccuracyMeanings), kFieldAccuracyLabel));
    t.push_back(Selector("fieldMap", &CAParam::m_fieldMap, "colour map of |H| under the search paths",
                         Meanings(kFieldMapMeanings), kFieldMapLabel));
    for (int n = 0; n < kLayerCount; ++n)
        AddLayerInputs(t, n);
    return t;
}

// Joins several lambdas into one visitor for std::visit. The using declaration brings their call
// operators into one overload set, and a variant alternative that no lambda accepts fails to
// compile.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Deduces the lambda types from the braces, which could not be spelled out by hand.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}
} // namespace

// The kind is derived from the member's type and not stored, so a row cannot claim a kind that its
// member does not have.
InputKind InputSpec::Kind() const
{
    return std::visit(Overloaded{
                          [](int32_t CAParam::*) { return InputKind::kWhole; },
                          [](int32_t CLayer::*) { return InputKind::kWhole; },
                          [](float CLayer::*) { return InputKind::kNumber; },
                          [](std::string CAParam::*) { return InputKind::kText; },
                          [](std::string CLayer::*) { return InputKind::kText; },
                      },
                      where);
}

// The layer index is used only with CLayer pointers; case rows ignore it. Texts come back in
// quotes, so an empty one shows as two quotes.
std::string InputSpec::get(const CAParam& p) const
{
    return std::visit(Overloaded{
                          [&](int32_t CAParam::*m) { return std::to_string(p.*m); },
                          [&](std::string CAParam::*m) { return Quoted(p.*m); },
                          [&](int32_t CLayer::*m) { return std::to_string(p.m_layers[layer].*m); },
                          [&](float CLayer::*m) { return FormatShortest(p.m_layers[layer].*m); },
                          [&](std::string CLayer::*m) { return Quoted(p.m_layers[layer].*m); },
                      },
                      where);
}

// Returns false and leaves the case unchanged when a number cannot be parsed; a text is accepted
// as it is. The bounds are not checked here, so a parsed value outside its range is stored.
bool InputSpec::set(CAParam& p, const std::string& text) const
{
    return std::visit(Overloaded{
                          [&](int32_t CAParam::*m) {
                              const auto v = ParseInt32(text);
                              if (v)
                                  p.*m = *v;
                              return v.has_value();
                          },
                          [&](std::string CAParam::*m) {
                              p.*m = text;
                              return true;
                          },
                          [&](int32_t CLayer::*m) {
                              const auto v = ParseInt32(text);
                              if (v)
                                  p.m_layers[layer].*m = *v;
                              return v.has_value();
                          },
                          [&](float CLayer::*m) {
                              const auto v = ParseDouble(text);
                              if (!v)
                                  return false;
                              // Narrowing to float makes a typed 1.0e-3 equal to kMaxSigma, which
                              // is a float too, so it meets the bound exactly.
                              p.m_layers[layer].*m = static_cast<float>(*v);
                              // Must follow the store: the layer's text would otherwise still
                              // describe the former number.
                              FormatLayerTexts(p);
                              return true;
                          },
                          [&](std::string CLayer::*m) {
                              CLayer& l = p.m_layers[layer];
                              l.*m = text;
                              // Text and number change together, and the text stays as typed. The
                              // layer text rows all get their number pointer in AddLayerInputs,
                              // which this line relies on.
                              l.*number = static_cast<float>(ParseLeadingNumber(text));
                              return true;
                          },
                      },
                      where);
}

const std::vector<InputSpec>& Inputs()
{
    // A local static is initialised once, even with several threads, and the vector never changes
    // afterwards, so pointers to its rows stay valid until the program ends.
    static const std::vector<InputSpec> table = BuildTable();
    return table;
}

// Matches the full name exactly, including case and layer key, as in "Snow0.muR"; an unknown name
// gives nullptr.
const InputSpec* FindInput(const std::string& name)
{
    const auto& t = Inputs();
    const auto it = std::find_if(t.begin(), t.end(), [&](const InputSpec& s) { return s.name == name; });
    return it == t.end() ? nullptr : &*it;
}

// Compares member and layer together, since &CLayer::m_depth alone would match five rows. A miss
// is a programming error, a member used as an input without a row, and so it throws instead of
// returning null.
const InputSpec& InputAt(const InputMember& where, int layer)
{
    for (const InputSpec& s : Inputs())
        if (s.where == where && s.layer == layer)
            return s;
    throw std::logic_error("no input is kept in that member");
}

// The names come in table order, case inputs first and then layer by layer.
std::vector<std::string> InputNames()
{
    std::vector<std::string> names;
    for (const InputSpec& s : Inputs())
        names.push_back(s.name);
    return names;
}

// n must be 0 to 4, since it indexes the array directly.
const char* LayerKey(int n)
{
    return kLayerKeys[n];
}
