// `export`: the computed field of a case file for other tools. Its
// arguments; the work is in full/export_work.cpp.
#include <CLI/CLI.hpp>

#include "cli/command.h"
#include "cli/library_commands.h"

// The parser keeps a reference to this string and writes it after the set-up lambda has returned,
// hence the static. It stays empty when --format is absent, which keeps that case apart from an
// explicit h5.
std::string& ExportFormat()
{
    static std::string format; // --format as given
    return format;
}

CommandSpec ExportCommand()
{
    return {"export", "Write the computed field of a case file as HDF5 (with an XDMF sidecar) or VTK image.",
            "HDF5 (default): datasets ex ey ez hx hy hz and htot (|H| at the nodes), float32 of\n"
            "shape (nx+1, ny+1, nz+1) with z running fastest, the node coordinates x y z in\n"
            "metres, and the case's inputs and layer boundaries as attributes; FIELD.xdmf\n"
            "beside FIELD.h5 lets ParaView open it. --format vti (or an --out ending in .vti)\n"
            "writes a VTK XML image with the same arrays as raw appended binary. A failed\n"
            "export leaves no file.\n",
            [](CLI::App& c, CliOptions& o) {
                AddCaseArguments(c, o);
                AddOutputOptions(c, o);
                // The match is exact, so H5 in capitals is already refused while the arguments are
                // parsed.
                c.add_option("--format", ExportFormat(), "h5 (HDF5 with an XDMF sidecar) or vti (VTK XML image)")
                    ->type_name("FORMAT")
                    ->check(CLI::IsMember({"h5", "vti"}));
            },
            CmdExport};
}
