#pragma once
// The one table of the case's inputs: for each its name, what it is, its
// unit, its allowed range, the meaning of each selector value and the
// names a failed rule gives it. The --set parser and the help of the
// command line, the read-out of a case and the hints of a failed validation
// are generated from it; each input's default is the default case's.
//
// Adding an input: the member (aparam.h) and its place in the read-out
// (case_fields.cpp), its file record (case_serialize.cpp), its rule with its
// bound and name (validate.cpp, input_rules.h), one row of the table
// (input_table.cpp) and its control in the dialog.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "case/aparam.h"

// Where an input is kept: a member of the case or of each layer.
using InputMember = std::variant<int32_t CAParam::*, std::string CAParam::*, int32_t CLayer::*,
                                 float CLayer::*, std::string CLayer::*>;

enum class InputKind {
    kWhole,  // a whole number
    kNumber, // a number of a layer, shown again as the dialog shows it
    kText,   // a text, taken as typed
};

struct InputSpec {
    std::string name;                 // --set NAME: the member without m_, or <Layer>.<member>
    std::string member;               // the member without m_ (and without the layer)
    int layer = -1;                   // the layer of a layer input, else -1
    InputMember where;
    float CLayer::*number = nullptr;  // a layer's text: the number it is read into
    std::string what;                 // one short phrase
    std::string unit;                 // "cm", "degrees", "S/m", or empty
    std::string range;                // the allowed values, as validation checks them (empty for selectors)
    std::vector<std::string> values;  // selectors: the meaning of each value, "0 x-y"
    // The names a failed rule's message gives this input, in any case; a
    // name shared by several inputs stands for all of them.
    std::vector<std::string> ruleNames;
    // A layer input: what follows the layer's name in a rule's message,
    // exactly (" μr" in "1.0 <= Snow 1 μr <= 5.0").
    std::vector<std::string> layerRuleNames;
    // Why validation moves the value onto whole cells, or empty.
    std::string rasterNote;

    InputKind Kind() const;
    // The value as text: a number as it reads back, a text in quotes.
    std::string get(const CAParam& param) const;
    // Sets the value from text as the command line gives it: a number of a
    // layer re-formats the layer's texts, a layer's text is read into its
    // number. False (and nothing set) when the text is not a value of the
    // input's kind.
    bool set(CAParam& param, const std::string& text) const;
};

// Every input, in the order the help lists them.
const std::vector<InputSpec>& Inputs();

// The input called `name`, or nullptr.
const InputSpec* FindInput(const std::string& name);

// The input kept in `where` (of layer `layer` for a layer member).
const InputSpec& InputAt(const InputMember& where, int layer = -1);

// Every input's name.
std::vector<std::string> InputNames();

// The key of layer n as the input names and the read-out use it: Soil,
// Snow0, ..., Air (the layer's name without its space).
const char* LayerKey(int n);
