#pragma once
// The commands whose work needs Qt (render) or the HDF5 library (export).
// tallowmere-cli itself is linked without those libraries, so that every
// other command starts without loading them; it hands these two commands,
// with its whole command line, to tallowmere-cli-full, the same program
// with all of them (lean/hand_over.cpp). Their arguments are parsed by both.
#include <optional>
#include <string>

#include "cli/options.h"

// The render command's own options.
struct RenderOptions {
    std::optional<std::string> plane; // "xy", "xz", "yz" when given
    std::optional<std::string> from; // "X,Y"
    bool presentation = false;
    bool print = false;
    bool fieldMap = false; // --field-map
    std::optional<std::string> size; // "WxH"
};
RenderOptions& RenderArguments();

// export --format as given ("" when not).
std::string& ExportFormat();

// The work, or the hand-over to the full program.
int CmdRender(const CliOptions& opts);
int CmdExport(const CliOptions& opts);
