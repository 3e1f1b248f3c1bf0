#include "cli/cli_commands.h"

#include <cstdio>

#include "case/aparam.h"
#include "cli/case_printer.h"
#include "cli/cli_case.h"
#include "fdtd/adata.h"

int CmdInfo(const CliOptions& opts)
{
    CAParam param;
    CAData data;
    PrepareValidCase(opts, param, data);
    const std::string text = opts.json ? CaseAsJson(param, data.m_valid) : CaseAsText(param, data.m_valid);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitRunFailed;
}
