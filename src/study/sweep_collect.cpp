/*
 * Merges the row files of a sweep's array tasks into one summary text, which it returns without
 * writing it. The case list supplies the columns and the plan; a case's position in it gives the
 * name of its row file. Each row passes through a table of its own before entering the summary.
 */
#include "study/sweep_collect.h"

#include <algorithm>
#include <filesystem>

#include "study/slurm_script.h"
#include "study/study_error.h"
#include "study/summary_table.h"
#include "study/text_file.h"

namespace fs = std::filesystem;

CollectedSweep CollectSweep(const std::string& folder)
{
    const std::string listPath = (fs::path(folder) / kCaseListFile).string();
    const auto list = ReadTextFile(listPath);
    if (!list)
        throw StudyError("\"" + folder + "\" holds no " + kCaseListFile +
                         "; it is made by 'tallowmere-cli sweep --emit slurm --out " + folder + "'");
    std::vector<std::vector<std::string>> records;
    try {
        records = ParseCsv(*list);
    } catch (const StudyError& e) {
        throw StudyError(listPath + " cannot be read: " + e.what());
    }
    if (records.empty())
        throw StudyError(listPath + " is empty");
    // The first record is the header; the records after it name one case each.
    const std::vector<std::string> columns = records.front();
    // The rows are read by their case and status fields.
    for (const char* needed : {"case", "status"})
        if (std::find(columns.begin(), columns.end(), needed) == columns.end())
            throw StudyError(listPath + " cannot be read: its first line has no " + needed + " column");
    std::vector<SweepCase> plan;
    // Record 1 becomes index 0, matching array task 0 and the file 000000.csv.
    for (size_t r = 1; r < records.size(); ++r)
        plan.push_back({static_cast<int>(r - 1), {}, records[r].empty() ? "" : records[r][0]});

    CollectedSweep out;
    out.cases = static_cast<int>(plan.size());
    SummaryTable summary(columns, plan);
    for (const SweepCase& c : plan) {
        const std::string rowPath = (fs::path(folder) / kRowFolder / RowFileName(c.index)).string();
        // A fresh table per file lets Load check the columns and drop an incomplete row before
        // anything reaches the summary.
        SummaryTable row(columns, {c});
        if (const auto text = ReadTextFile(rowPath))
            row.Load(*text, rowPath);
        // Looked up by name, so a file that is absent, empty or holds only another case's row
        // leaves this case missing.
        if (const std::vector<std::string>* fields = row.Row(c.name)) {
            summary.Set(c.name, *fields);
            out.failed += row.Status(c.name) == StatusText(CaseStatus::Failed);
        } else {
            out.missing.push_back(c.name);
        }
    }
    out.summary = summary.Text();
    return out;
}
