#pragma once
// What a command was given on its command line. Every command takes the case
// file as its first positional argument and `--set NAME=VALUE` edits; the
// other members are filled only by the commands that take them.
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
    bool force = false; // --force: an existing output may be replaced
    std::string plane = "all";       // search --plane: xy, xz, yz or all
    std::optional<std::string> from; // search --from X,Y: a view pixel
};

// Thrown for bad usage: unknown options, missing values, unknown --set names,
// unreadable values. The text is the one line printed on stderr (exit 2).
struct UsageError {
    std::string text;
};

// Applies one NAME=VALUE to the case. The names are those of the table of
// inputs (case/input_table.h): the input members without "m_" (cellSizeCm, xCells,
// burialDepth, ...) and the layer inputs as <Layer>.<member> with the
// layer's name without its space (Soil.depth, Snow0.muR, Air.sigmaText, ...).
// Setting a layer number re-formats that layer's texts as the dialog shows
// them; setting a text reads its number as the dialog does. Throws
// UsageError, naming the nearest known name for an unknown one.
void ApplySet(CAParam& param, const std::string& assignment);
