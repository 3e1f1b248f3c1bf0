// `render`: the field view of a case painted as the screen shows it, into a
// PNG or SVG image of the view's client area, or printed on one PDF page.
// Its arguments; the work is in full/render_work.cpp.
#include <CLI/CLI.hpp>

#include "cli/command.h"
#include "cli/library_commands.h"

// The option callbacks below write into this object while the arguments are parsed, and the
// command's work can read it afterwards through the same function. Being a function static, it is
// built at the first call and keeps its address for the rest of the process.
RenderOptions& RenderArguments()
{
    static RenderOptions options; // one command line per process
    return options;
}

CommandSpec RenderCommand()
{
    return {"render",
            "Paint the field view of the case (FILE) as the screen shows it into a PNG or SVG image, or print it on a PDF page.",
            "The image is the view's 700 x 748 client area at 96 dpi, on white; --size WxH lays the\n"
            "view out as a window of that client area shows it (the frames and text at the largest\n"
            "scale that fits, centred) and makes the image that large; --from stays in the pixels\n"
            "of the 700 x 748 view. With --print, or an\n"
            "output name ending in .pdf, it is one A4 portrait page at 300 dpi with the case's\n"
            "parameter block below the map. The profile mode and the antennas come from the case\n"
            "or from --set profileMode= and --set antennaChoice=. A case without a computed field\n"
            "shows its layers and axes only. --field-map draws |H| of the plane under the paths,\n"
            "logarithmic, with its colour bar in A/m. Needs no display.\n",
            [](CLI::App& c, CliOptions& o) {
                AddCaseArguments(c, o);
                AddOutputOptions(c, o);
                // The callbacks for --plane, --from and --size only keep the text as given.
                // Nothing is parsed at this point, so a malformed value such as 700 for --size
                // passes the argument parser. They capture nothing, which keeps them valid after
                // the set-up lambda has returned.
                c.add_option("--plane", "the view plane: xy, xz or yz (short for --set viewPlane=)")
                    ->type_name("PLANE")
                    ->each([](const std::string& v) { RenderArguments().plane = v; });
                c.add_option("--from", "search from this point of the x-y map, in view pixels, as a right click does")
                    ->type_name("X,Y")
                    ->each([](const std::string& v) { RenderArguments().from = v; });
                // The flags are bound by reference to the members, so the parser writes to them
                // directly; a RenderOptions local to the lambda would be gone by then.
                c.add_flag("--presentation", RenderArguments().presentation, "thicker lines and bold small text");
                c.add_option("--size", "the image's size in pixels, the view laid out to fill it (PNG and SVG)")
                    ->type_name("WxH")
                    ->each([](const std::string& v) { RenderArguments().size = v; });
                c.add_flag("--print", RenderArguments().print, "print the view with its parameter block on a PDF page");
                c.add_flag("--field-map", RenderArguments().fieldMap,
                           "the colour map of |H| under the search paths (short for --set fieldMap=1)");
            },
            CmdRender};
}
