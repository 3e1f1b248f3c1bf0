// `export`: the work of the command, with the HDF5 library (the program that
// runs the other commands is linked without it; see cli/library_commands.h).
#include <csignal>

#include "case/aparam.h"
#include "case/input_table.h"
#include "cli/interrupt_guard.h"
#include "cli/cli_case.h"
#include "cli/command.h"
#include "cli/library_commands.h"
#include "cli/output_target.h"
#include "cli/terminal_text.h"
#include "export/field_arrays.h"
#include "export/field_export.h"
#include "fdtd/store/adata.h"
#include "fdtd/store/case_file.h"
#include "platform/archive.h"

namespace {
bool EndsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// --format, or the --out file's extension, or HDF5.
bool WantsVti(const CliOptions& opts)
{
    if (!ExportFormat().empty())
        return ExportFormat() == "vti";
    return opts.out && EndsWith(*opts.out, ".vti");
}

std::string StemOf(const std::string& name)
{
    const std::string last = name.substr(name.find_last_of("/\\") + 1);
    const size_t dot = last.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? last : last.substr(0, dot);
}

std::vector<ExportAttribute> CaseInputs(const CAParam& param)
{
    std::vector<ExportAttribute> inputs;
    for (const InputSpec& in : Inputs())
        inputs.push_back({in.name, in.get(param), in.Kind() == InputKind::kText, in.unit});
    return inputs;
}

// Where a file of the export goes: a symbolic link the user named is
// followed to the file it names.
std::string WritePath(const OutputTarget& t)
{
    try {
        return CheckSaveTarget(t.path, !t.nameFromCase).file;
    } catch (const FileError& e) {
        throw CliFailure{kExitRunFailed, e.what()};
    }
}

} // namespace

int CmdExport(const CliOptions& opts)
{
    if (!opts.sets.empty())
        throw UsageError{"export writes the field as it was computed; --set would describe another case "
                         "(run it first with 'tallowmere-cli run')"};
    if (!opts.caseFile)
        throw UsageError{"export needs a case file with a computed field (tallowmere-cli export FILE.tmcase)"};
    CAParam param;
    CAData data;
    PrepareValidCase(opts, param, data);
    try {
        CheckedLattice(param, data);
    } catch (const FieldExportError& e) {
        throw CliFailure{kExitUsage, *opts.caseFile + ": " + e.what()};
    }

    const bool vti = WantsVti(opts);
    const OutputTarget target = ChooseOutput(opts, StemOf(param.m_fileName) + (vti ? ".vti" : ".h5"));
    OutputTarget sidecar;
    if (!vti) {
        sidecar.path = XdmfPathOf(target.path);
        if (sidecar.path == target.path)
            throw UsageError{"--out " + target.path + ": the HDF5 file needs a name of its own beside its .xdmf "
                             "sidecar (FIELD.h5)"};
        sidecar.fileName = sidecar.path.substr(sidecar.path.find_last_of('/') + 1);
        sidecar.nameFromCase = target.nameFromCase;
        CheckOutput(sidecar, opts.force);
    }

    // An export is short and written through temporaries: Ctrl-C or SIGTERM
    // is noted and the export finishes, so that it never leaves a temporary.
    InterruptGuard interrupts;
    try {
        if (vti)
            WriteFieldVti(WritePath(target), param, data, CaseInputs(param));
        else
            WriteFieldHdf5(WritePath(target), WritePath(sidecar), param, data, CaseInputs(param));
    } catch (const FieldExportError& e) {
        throw CliFailure{kExitRunFailed, e.what()};
    }
    if (InterruptGuard::Interrupted())
        PrintLine(stderr, "tallowmere-cli: interrupted while exporting; the export was finished first");
    if (!vti)
        PrintLine(stdout, "sidecar for viewers written to " + sidecar.path);
    PrintLine(stdout, "field written to " + target.path);
    return InterruptGuard::Interrupted() ? kExitCancelled : kExitOk;
}
