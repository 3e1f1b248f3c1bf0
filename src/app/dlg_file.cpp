// Case file commands: Save, Open and the load operation that Open and the
// command-line start share.
#include <QFileInfo>
#include <new>

#include "app/brackenholt_dlg.h"
#include "app/save_path.h"
#include "case/validate.h"
#include "fdtd/store/case_file.h"
#include "platform/archive.h"
#include "platform/node_kind.h"

namespace {
bool PathExists(const std::string& path)
{
    return NodeExists(path);
}

constexpr const char* kUnsavedFieldQuestion = "The calculated field has not been saved. Quit anyway?";
} // namespace

bool CBrackenholtDlg::MayDiscardField()
{
    if (!m_fieldUnsaved || !m_data.m_valid)
        return true; // no field, or it is in a file
    return m_messages->AskYesNo(kUnsavedFieldQuestion);
}

void CBrackenholtDlg::OnSave()
{
    if (RefuseWhileRunning())
        return;
    if (!CellsMatch(m_param, m_data)) {
        // A file must never pair a case with a grid of other cell counts.
        m_messages->Show("No data available, please calculate.");
        return;
    }
    const std::optional<QString> chosen = m_files->ChooseSave(this, QString::fromStdString(m_param.m_fileName));
    if (!chosen)
        return;
    const std::string path = chosen->toStdString();
    const std::string target = SaveTargetPath(path);
    const std::string dialogName = FileNameOf(path);
    m_param.m_fileName = dialogName;

    if (PathExists(target)) {
        // Name the file that is about to be replaced, not the typed one.
        const std::string question =
            "The file \"" + FileNameOf(target) + "\" already exists.\nDo you want to overwrite it ?";
        if (!m_messages->AskYesNo(question))
            return;
    }
    try {
        // Written to a temporary file in the same folder and renamed over
        // the target only when complete: a failed save leaves the old file.
        SaveCaseFile(target, m_param, m_data);
        m_fieldUnsaved = false;
    } catch (const FileError&) {
        m_messages->Show("Cannot write to file " + dialogName + ".");
    } catch (const ArchiveError& e) {
        m_messages->Show("Cannot write to file " + dialogName + ".\n" + e.what());
    } catch (const std::bad_alloc&) {
        m_messages->Show("Cannot write to file " + dialogName + ".\nNot enough memory.");
    }
}

void CBrackenholtDlg::OnOpen()
{
    if (RefuseWhileRunning())
        return;
    // The load replaces the grid: a field not saved would be lost.
    if (!MayDiscardField())
        return;
    const std::optional<QString> chosen = m_files->ChooseOpen(this, QString::fromStdString(m_param.m_fileName));
    if (!chosen)
        return;
    // The load replaces the file name with the one stored in the file; a
    // failed load keeps the case as it was, its name included.
    LoadCase(*chosen);
}

bool CBrackenholtDlg::LoadCase(const QString& path)
{
    const std::string p = path.toStdString();
    File file;
    if (!file.Open(p, File::Mode::Read)) {
        m_messages->Show("Cannot open file " + p);
        return false;
    }
    // The file is read and validated beside the case in use, which takes its
    // place only when both passed: a refused file leaves the case, the grid
    // with its field, the entries and the view exactly as they were. The
    // reader holds both grids for a moment in any case (it keeps the old one
    // until the new one is complete).
    CAParam loaded(m_param); // fields that are not stored keep their values
    CAData grid;
    grid.m_param = &m_param; // the store keeps pointing at the dialog's case
    grid.m_dt = m_data.m_dt;
    grid.m_abcStart = m_data.m_abcStart;
    try {
        ReadCaseFile(file, loaded, grid);
        file.Close();
    } catch (const std::bad_alloc&) {
        m_messages->Show(p + ": not enough memory to load the case");
        return false;
    } catch (const std::exception& e) {
        m_messages->Show(p + ": not a readable case file: " + e.what());
        return false;
    }
    // The same rules as Calculate and the command line; a refusal shows the
    // rule's message.
    if (!Validate(loaded, *m_messages))
        return false;

    m_param = std::move(loaded);
    m_data.Swap(grid); // the previous arrays leave with `grid`
    m_fieldUnsaved = false; // the field now in memory is the file's
    m_view.AfterValidation();
    UpdateData(false);
    RedrawEntries();
    m_view.Recompute();
    return true;
}
