#pragma once
// The case of one combination of a sweep, made from its inputs as the
// command line makes it (`sweep` and the Python module's sweep alike).
#include <string>
#include <vector>

#include "case/aparam.h"
#include "study/sweep_plan.h"

// The base case, the fixed `--set` edits, the combination's varied values,
// the layer texts, its file name NAME.tmcase, then validation. A failing
// rule's text (or that the file name would be too long) is returned in
// `message`, else the notes of inputs that validation moved onto whole
// cells. Throws UsageError for a value that
// does not read.
bool MakeSweepCase(const CAParam& base, const std::vector<std::string>& sets, const std::vector<SweepAxis>& axes,
                   const SweepCase& c, CAParam& param, std::string& message);
