#pragma once
// What every command does first: the case file (or the default case), the
// processors of this machine, the --set edits and the layer texts.
#include <string>
#include <vector>

#include "cli/options.h"
#include "fdtd/run_outcome.h"

class CAParam;
class CAData;

// A failure that ends the command: one line on stderr (none when the text is
// empty because the message has been shown already) and the exit code.
struct CliFailure {
    int code;
    std::string text;
};

constexpr int kExitOk = 0;
constexpr int kExitInvalidCase = 1;
constexpr int kExitUsage = 2;
constexpr int kExitRunFailed = 3;
constexpr int kExitCancelled = 130;

// The exit code of a command whose work ended so: 0 complete, 1 refused by
// the set-up, 3 failed, 130 cancelled.
int ExitCodeOf(RunOutcome outcome);

// The verdict of validation as the command line reports it.
struct CaseCheck {
    bool valid = false;
    std::string message;             // the failing rule's text
    std::vector<std::string> inputs; // the --set names it is about
};

// Loads the case file at `path` into param/data, or ends the command (exit
// 2) when it cannot be opened, does not read as a case file or does not fit
// in memory.
void LoadCaseOrFail(const std::string& path, CAParam& param, CAData& data);

// Loads opts.caseFile into param/data (exit 2 when it cannot be opened or
// read), detects the processors, applies every --set (exit 2), formats the
// layer texts as the dialog shows them and validates the case. A failing
// rule's message is printed on stderr with the input to change; each input
// moved onto the raster gets a note on stderr.
CaseCheck PrepareCase(const CliOptions& opts, CAParam& param, CAData& data);

// PrepareCase, with a failed validation ending the command (exit 1).
void PrepareValidCase(const CliOptions& opts, CAParam& param, CAData& data);
// PrepareValidCase for a command that reads the computed field: a case file
// without one, or with a field of other cell counts, is refused (exit 2).
void PrepareComputedCase(const CliOptions& opts, CAParam& param, CAData& data);
