/*
 * Turns a command's options into a case ready for work, in steps that build on each other:
 * PrepareCase gives a verdict, PrepareValidCase turns a bad verdict into a CliFailure, and
 * PrepareComputedCase also demands a stored field that fits the case. Validation speaks through a
 * message object that both prints and records the text, so the verdict carries the message the
 * user saw. Loading errors are caught here and leave as CliFailure with an exit code.
 */
#include "cli/cli_case.h"

#include <new>

#include "case/aparam.h"
#include "case/layer_text.h"
#include "case/validate.h"
#include "cli/terminal_text.h"
#include "cli/validation_hint.h"
#include "fdtd/store/adata.h"
#include "fdtd/store/case_file.h"
#include "platform/archive.h"
#include "platform/user_message.h"

namespace {
// Validation's messages on stderr, each with the input the user can change.
class HintingMessages : public IUserMessage {
public:
    explicit HintingMessages(const CAParam& param, CaseCheck& check) : m_param(param), m_check(check) {}
    void Show(const std::string& text) override
    {
        // Each message overwrites the one before, so after several the check holds the last text
        // and its inputs.
        m_check.message = text;
        m_check.inputs = InputsOfMessage(text, m_param);
        PrintLine(stderr, text + HintOf(m_check.inputs));
    }
    bool AskYesNo(const std::string& text) override
    {
        Show(text);
        return false;
    }

private:
    const CAParam& m_param;
    CaseCheck& m_check;
};
} // namespace

int ExitCodeOf(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Complete:
        return kExitOk;
    case RunOutcome::Refused:
        return kExitInvalidCase;
    case RunOutcome::Cancelled:
        return kExitCancelled;
    case RunOutcome::Failed:
        break;
    }
    return kExitRunFailed;
}

void LoadCaseOrFail(const std::string& path, CAParam& param, CAData& data)
{
    data.m_param = &param;
    try {
        LoadCaseFile(path, param, data);
    } catch (const FileError& e) {
        throw CliFailure{kExitUsage, e.what()};
    } catch (const ArchiveError& e) {
        throw CliFailure{kExitUsage, path + ": not a readable case file: " + e.what()};
    } catch (const std::bad_alloc&) {
        throw CliFailure{kExitUsage, path + ": not enough memory to load the case"};
    }
}

CaseCheck PrepareCase(const CliOptions& opts, CAParam& param, CAData& data)
{
    DetectProcessors(param);
    data.m_param = &param;
    if (opts.caseFile)
        LoadCaseOrFail(*opts.caseFile, param, data);
    // The edits come after the load so that they win over the file's values, and before the layer
    // texts, which are formatted from the edited case.
    for (const std::string& s : opts.sets)
        ApplySet(param, s);
    FormatLayerTexts(param);

    // Validation may move inputs onto the raster, so the notes need the values as they were before
    // it.
    const CAParam before = param;
    CaseCheck check;
    HintingMessages messages(param, check);
    check.valid = Validate(param, messages);
    if (check.valid)
        for (const std::string& note : MovedInputNotes(before, param))
            PrintLine(stderr, note);
    return check;
}

void PrepareValidCase(const CliOptions& opts, CAParam& param, CAData& data)
{
    if (!PrepareCase(opts, param, data).valid)
        throw CliFailure{kExitInvalidCase, ""};
}

void PrepareComputedCase(const CliOptions& opts, CAParam& param, CAData& data)
{
    PrepareValidCase(opts, param, data);
    // The message reads *opts.caseFile, so a caller must have refused a missing FILE first, as
    // CmdAccuracy and CmdSearch do.
    if (!data.m_valid)
        throw CliFailure{kExitUsage, *opts.caseFile + " holds no computed field (compute it with "
                                                      "'tallowmere-cli run')"};
    if (!CellsMatch(param, data))
        throw CliFailure{kExitUsage, "the cell counts of the case (" + std::to_string(param.m_xCells) +
                                         " x " + std::to_string(param.m_yCells) + " x " +
                                         std::to_string(param.m_zCells) +
                                         ") are not those of its computed field (" +
                                         std::to_string(data.m_nx) + " x " + std::to_string(data.m_ny) +
                                         " x " + std::to_string(data.m_nz) + ")"};
}
