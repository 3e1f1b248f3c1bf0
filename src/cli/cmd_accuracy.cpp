// tallowmere-cli accuracy: how right the computed field of a case is, as the
// angle between the computed H and the static dipole field, by ring in the
// search plane.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "analysis/field_accuracy.h"
#include "case/aparam.h"
#include "cli/accuracy_report.h"
#include "cli/case_printer.h"
#include "cli/cli_case.h"
#include "cli/command.h"
#include "fdtd/store/adata.h"

namespace {

int CmdAccuracy(const CliOptions& opts)
{
    // Without a FILE the preparation would go on with the default case, which has no file name for
    // its messages, so this check has to come first.
    if (!opts.caseFile)
        throw UsageError{"accuracy needs a case file with a computed field"};

    CAParam param;
    CAData data;
    PrepareComputedCase(opts, param, data);
    // With a magnetic layer the dipole alone does not shape H: nothing to
    // compare with.
    const std::string refusal = StaticComparisonRefusal(param);
    // This is asked only after the load, because the answer depends on the case as edited by
    // --set. It exits 1 like an invalid case, although the case has passed validation.
    if (!refusal.empty())
        throw CliFailure{kExitInvalidCase, refusal};

    const std::vector<RingAccuracy> rings = MeasureFieldAccuracy(param, data);
    const std::string text = opts.json ? JsonText(AccuracyJson(param, rings)) : AccuracyText(param, rings);
    // The exit code rests on the flush: buffered output may fail only when it reaches the disk or
    // the pipe, for example on a full disk, and a script must not take a cut-off report for a
    // whole one.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitRunFailed;
}

} // namespace

CommandSpec AccuracyCommand()
{
    return {"accuracy",
            "State how right the computed field of a case is: its angle error against the static "
            "dipole field, by ring in the search plane.",
            "The computed H, averaged to the cell centres as the receiver reads it, is held against\n"
            "the static field of the dipole's present moment in the search plane (the level of the\n"
            "x-y map), by square ring of cells around the dipole's column: 10-20, 20-40, 40-60,\n"
            "60-80 and 80-100 cells (the last ring takes the map's edge). Each ring gives its cell\n"
            "count and the median and 90th percentile of the angle in degrees. At 457 kHz the\n"
            "model is quasi-static, so that field is the truth when every layer has a relative\n"
            "permeability of 1; for a case with a magnetic layer the command says so and exits 1.\n"
            "With --json one object: fieldAccuracy, stepCount, searchPlaneZ and rings (inner,\n"
            "outer, cells, median, p90; null angles for a ring beyond the map).\n",
            [](CLI::App& c, CliOptions& o) {
                AddCaseArguments(c, o);
                // The lookup goes by name and throws when there is no such option, so
                // AddCaseArguments has to run before it.
                c.get_option("FILE")->description("case file with a computed field");
                AddJsonFlag(c, o);
            },
            CmdAccuracy};
}
