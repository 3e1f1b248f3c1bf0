#include "cli/cli_case.h"

#include <new>

#include "case/aparam.h"
#include "case/layer_text.h"
#include "case/validate.h"
#include "cli/cli_messages.h"
#include "fdtd/adata.h"
#include "fdtd/case_file.h"
#include "platform/archive.h"

void PrepareValidCase(const CliOptions& opts, CAParam& param, CAData& data)
{
    DetectProcessors(param);
    data.m_param = &param;
    if (opts.caseFile) {
        try {
            LoadCaseFile(*opts.caseFile, param, data);
        } catch (const FileError& e) {
            throw CliFailure{kExitUsage, e.what()};
        } catch (const ArchiveError& e) {
            throw CliFailure{kExitUsage, *opts.caseFile + ": not a readable case file: " + e.what()};
        } catch (const std::bad_alloc&) {
            throw CliFailure{kExitUsage, *opts.caseFile + ": not enough memory to load the case"};
        }
    }
    for (const std::string& s : opts.sets) {
        try {
            ApplySet(param, s);
        } catch (const UsageError& e) {
            throw CliFailure{kExitUsage, e.text};
        }
    }
    FormatLayerTexts(param);
    StderrMessages messages;
    if (!Validate(param, messages))
        throw CliFailure{kExitInvalidCase, ""};
}
