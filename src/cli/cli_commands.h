#pragma once
#include "cli/options.h"

// Each returns the exit code; CliFailure may be thrown for the early failures.
int CmdInfo(const CliOptions& opts);
int CmdRun(const CliOptions& opts);
