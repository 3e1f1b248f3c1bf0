/*
 * Builds the case for one combination of a sweep by editing a copy of the base case and validating
 * it. The steps build on each other: fixed edits, varied values, layer texts, file name,
 * validation. The result says whether the case may run, and the message carries either the reason
 * or the notes.
 */
#include "cli/sweep_case_input.h"

#include "case/layer_text.h"
#include "case/validate.h"
#include "cli/options.h"
#include "cli/validation_hint.h"
#include "study/last_message.h"

bool MakeSweepCase(const CAParam& base, const std::vector<std::string>& sets, const std::vector<SweepAxis>& axes,
                   const SweepCase& c, CAParam& param, std::string& message)
{
    // A name no file system takes would fail only at the save, after the run.
    const std::string fileName = c.name + ".tmcase";
    if (fileName.size() > kMaxFileNameBytes) {
        message = "its file name would be " + std::to_string(fileName.size()) + " bytes long, more than the " +
                  std::to_string(kMaxFileNameBytes) + " a file name may have; vary fewer inputs or use shorter values";
        return false;
    }
    param = base;
    for (const std::string& set : sets)
        ApplySet(param, set);
    // Applied after the fixed edits, so a varied value wins if a --set names the same input.
    for (size_t a = 0; a < axes.size(); ++a)
        ApplySet(param, axes[a].name + "=" + c.values[a]);
    FormatLayerTexts(param);
    param.m_fileName = fileName;
    // Taken after all edits, so the comparison below shows only what validation itself changed and
    // not what the sweep set.
    const CAParam before = param;
    LastMessage messages;
    const bool valid = Validate(param, messages);
    message = messages.last;
    if (valid)
        for (const std::string& note : MovedInputNotes(before, param))
            message += (message.empty() ? "" : "; ") + note;
    return valid;
}
