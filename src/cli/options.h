#pragma once
// Command-line arguments shared by every command: the case file as the first
// positional argument, `--set NAME=VALUE` edits, and command-specific flags.
#include <optional>
#include <string>
#include <vector>

class CAParam;

struct CliOptions {
    std::string command;
    std::optional<std::string> caseFile;
    std::vector<std::string> sets; // NAME=VALUE, in order
    bool json = false;
    std::optional<int> threads;
    std::optional<std::string> out;
};

// Thrown for bad usage: unknown options, missing values, unknown --set names,
// unreadable values. The text is the one line printed on stderr (exit 2).
struct UsageError {
    std::string text;
};

// Parses argv[1..]. `allowed` lists the flags the command takes besides --set
// ("--json", "--threads", "--out").
CliOptions ParseOptions(int argc, char** argv, const std::vector<std::string>& allowed);

// Applies one NAME=VALUE to the case. Names are the input members without
// "m_" (cellSizeCm, xCells, burialDepth, ...) and the layer inputs as
// <Layer>.<member> with the layer's name without its space (Soil.depth,
// Snow0.muR, Air.sigma, ...). Setting a layer number re-formats that layer's
// texts as the dialog shows them; setting a text reads its number as the
// dialog does. Throws UsageError.
void ApplySet(CAParam& param, const std::string& assignment);

// The key of layer n as used by --set and the read-out: Soil, Snow0, ..., Air.
const char* LayerKey(int n);
