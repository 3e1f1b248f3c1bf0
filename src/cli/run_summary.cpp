/*
 * Turns the case, the set-up data and the thread plan into the text block that announces a run.
 * PlanThreads comes first and settles the thread count; the caller then fills in the plan's output
 * before RunSummary reads it. Nothing is printed here: the text is returned.
 */
#include "cli/run_summary.h"

#include <cstdio>

#include "case/aparam.h"
#include "fdtd/fdtd.h"
#include "fdtd/run_memory.h"
#include "fdtd/store/adata.h"

namespace {
std::string Seconds(double s)
{
    // Four significant digits suit both tiny time steps and longer totals: 0.00123456 becomes
    // "0.001235".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", s);
    return buf;
}

std::string Row(const char* label, const std::string& value)
{
    std::string line = "  ";
    line += label;
    // Pads the label to 12 columns so the values line up. A label must not be longer than that:
    // the subtraction is unsigned and would wrap to a huge count.
    line += std::string(12 - std::string(label).size(), ' ');
    return line + value + "\n";
}
} // namespace

RunPlan PlanThreads(int requested, int usable)
{
    RunPlan plan;
    // At least one thread is planned even if the processor count is reported as zero or less.
    plan.usable = usable < 1 ? 1 : usable;
    plan.requested = requested;
    // With 8 usable processors, 4 requested gives 4, while 12 requested or 0 (not given) gives 8.
    // The request itself is kept in the plan so that the summary can explain the difference.
    plan.threads = requested > 0 && requested < plan.usable ? requested : plan.usable;
    return plan;
}

std::string RunSummary(const CAParam& p, const CAData& data, const RunPlan& plan)
{
    // Nodes are the corners of the cells, one more than the cells on each axis: 100 cells have 101
    // nodes. The 64-bit type keeps the product of the three from overflowing an int.
    const int64_t na = p.m_xCells + 1, nb = p.m_yCells + 1, nc = p.m_zCells + 1;
    const int64_t nodes = na * nb * nc;
    const double grid = double(nodes) * sizeof(FieldCell);
    std::string threads = std::to_string(plan.threads);
    // A note appears only when the number alone could surprise: the request was capped, or none
    // was made. A request that was met is shown without one.
    if (plan.requested > plan.usable)
        threads += " (--threads " + std::to_string(plan.requested) + " capped to the " +
                   std::to_string(plan.usable) + " usable processors)";
    else if (plan.requested == 0)
        threads += " (every usable processor)";

    std::string s = "Run:\n";
    s += Row("nodes", std::to_string(na) + " × " + std::to_string(nb) + " × " + std::to_string(nc) + " = " +
                          std::to_string(nodes));
    s += Row("cell size", std::to_string(p.m_cellSizeCm) + " cm");
    s += Row("time step", Seconds(data.m_dt) + " s");
    s += Row("steps", std::to_string(p.m_stepCount) + ", simulated time " +
                          Seconds(double(p.m_stepCount) * data.m_dt) + " s");
    s += Row("frequency", "457 kHz");
    if (p.m_fieldAccuracy == 1)
        s += "  field accuracy  to the map's edge (" + std::to_string(p.m_stepCount) +
             " steps, a boundary for the near field)\n";
    // What the run holds at once, the figure its set-up checked against the
    // memory there is: the grid store. The fast run's own arrays take the
    // store's place while it runs (the store's pages are untouched until
    // the field is stored back, as the arrays give theirs up).
    const RunMemory need = RunMemoryNeed(p, KernelPath::Fast, plan.threads);
    // This text closes the bracket that the memory row opens before the grid figure. The first
    // figure in the row is the whole need, the one in brackets the grid's share of it.
    const char* held = p.m_fieldAccuracy == 1 ? " and its boundary planes, the near-field tables; the field is held once)"
                                              : " and its boundary planes; the field is held once)";
    s += Row("memory", MemoryText(double(need.resident)) + " (grid " + MemoryText(grid) + held);
    s += Row("threads", threads);
    s += Row("output", plan.output);
    return s;
}
