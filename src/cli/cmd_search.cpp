// tallowmere-cli search: the search simulation on a computed case, laid out
// as the desktop view at 96 dpi, with no view window.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "case/aparam.h"
#include "cli/case_printer.h"
#include "cli/cli_case.h"
#include "cli/cli_messages.h"
#include "cli/command.h"
#include "cli/search_report.h"
#include "fdtd/store/adata.h"
#include "geometry/screen_layout.h"
#include "search/search_simulation.h"

namespace {

int CmdSearch(const CliOptions& opts)
{
    if (!opts.caseFile)
        throw UsageError{"search needs a case file with a computed field"};
    // The plane and the pixel are read before the case is loaded, so a malformed value can be
    // reported without first reading a whole grid.
    const std::vector<int> planes = ParsePlaneChoice(opts.plane);
    std::optional<Point> from;
    if (opts.from)
        from = ParseViewPixel(*opts.from);

    CAParam param;
    CAData data;
    PrepareComputedCase(opts, param, data);

    // The search laid out as the view is on a 96 dpi screen, with no window.
    const ScreenLayout screen = ScreenLayoutOf(param);
    CSearchSimulation search;
    search.ComputeLayout(screen.clientRect, screen.par, screen.layoutCase);
    const SearchInputs in{param, data, screen.par};
    if (!search.Recompute(in)) {
        // The message is shown here and the failure carries an empty text, so it is not printed a
        // second time.
        StderrMessages().Show(kNoValidData);
        throw CliFailure{kExitUsage, ""};
    }
    // The pixel can be checked only now, because the map's rectangle comes from the layout, and
    // the layout from the loaded case.
    if (from) {
        // A right click in the x-y map.
        const Rect& map = search.m_layout[kPlaneXY].map.rect;
        // The message states the last pixels inside, hence the - 1: a rectangle with left 100 and
        // right 400 is reported as x 100 to 399.
        if (!map.Contains(*from))
            throw UsageError{"--from " + *opts.from + " is not inside the x-y map (x " +
                             std::to_string(map.left) + " to " + std::to_string(map.right - 1) +
                             ", y " + std::to_string(map.top) + " to " +
                             std::to_string(map.bottom - 1) + ")"};
        search.SearchFrom(*from, in);
    }

    // Tells both report forms whether a chosen search exists, so without --from they are not asked
    // for one.
    const bool withChosen = from.has_value();
    const std::string text = opts.json ? JsonText(SearchResultJson(search, param, planes, withChosen))
                                       : SearchResultText(search, param, planes, withChosen);
    // A report that cannot be written out exits 3, even though the search itself succeeded.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitRunFailed;
}

} // namespace

CommandSpec SearchCommand()
{
    return {"search",
            "Simulate the searches in the view of a computed case: the path families of each plane "
            "and, with --from, the search from a chosen point.",
            "The view is laid out as on a 96 dpi screen (client area 700 x 748 pixels); --from X,Y\n"
            "is a pixel of the x-y map, as a right click there would choose it. With --json one\n"
            "object: planes (plane, noPaths, paths with slot and both halves: direction,\n"
            "endStatus, turnIndex, count, points) and, with --from, chosen (shown, halves,\n"
            "pathLength in metres, distance with count, values and offsets).\n",
            [](CLI::App& c, CliOptions& o) {
                AddCaseArguments(c, o);
                c.get_option("FILE")->description("case file with a computed field");
                c.add_option("--plane", o.plane, "the planes to report: xy, xz, yz or all (default)")
                    ->type_name("PLANE");
                // The field is an optional that has to stay empty when --from is absent, so it is
                // set in a callback, which runs only for a given value. The callback refers to o,
                // which therefore has to outlive the parse, as it must for --plane bound to
                // o.plane.
                c.add_option("--from", "start a search at this view pixel of the x-y map")
                    ->type_name("X,Y")
                    ->each([&o](const std::string& v) { o.from = v; });
                AddJsonFlag(c, o);
            },
            CmdSearch};
}
