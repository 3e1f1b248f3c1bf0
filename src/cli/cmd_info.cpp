/*
 * Prepares a case and prints it on stdout as text or JSON, with the exit code giving the verdict.
 * Validation's messages go to stderr in both forms, so stdout holds the read-out alone.
 */
#include <cstdio>

#include "case/aparam.h"
#include "cli/case_printer.h"
#include "cli/cli_case.h"
#include "cli/command.h"
#include "fdtd/store/adata.h"

namespace {
int CmdInfo(const CliOptions& opts)
{
    CAParam param;
    CAData data;
    const CaseCheck check = PrepareCase(opts, param, data);
    std::string text;
    if (!check.valid) {
        // Plain text has nothing to add here: PrepareCase has already put the message on stderr.
        if (!opts.json)
            return kExitInvalidCase;
        // The failing rule as data, with the input to change.
        nlohmann::ordered_json failure = {{"valid", false}, {"message", check.message}};
        // This is the first entry of inputs, or null when the message is about none; inputs itself
        // stays a list, even an empty one.
        failure["input"] = check.inputs.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(check.inputs.front());
        failure["inputs"] = check.inputs;
        text = JsonText(failure);
    } else {
        text = opts.json ? CaseAsJson(param, data.m_valid) : CaseAsText(param, data.m_valid);
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0)
        return kExitRunFailed;
    return check.valid ? kExitOk : kExitInvalidCase;
}
} // namespace

CommandSpec InfoCommand()
{
    return {"info", "Validate the case (FILE, or the default case) and print every field.",
            "With --json an invalid case prints {\"valid\": false, \"message\": ..., \"input\": ...}.\n",
            [](CLI::App& c, CliOptions& o) {
                AddCaseArguments(c, o);
                AddJsonFlag(c, o);
            },
            CmdInfo};
}
