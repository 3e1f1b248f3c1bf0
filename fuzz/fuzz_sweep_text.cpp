// Fuzz target for the text readers of a sweep: the --vary lists and the plan
// made from them, the rows of summary.csv, and the case list with the array
// tasks' row files that `sweep --collect` merges.
//
// The input is up to four parts separated by NUL bytes:
//   1. --vary texts, one a line;
//   2. a summary.csv for the sweep those make (or a fixed one when they are
//      refused);
//   3. a sweep.cases list and
//   4. the rows of its array tasks, rows/0.csv, rows/1.csv, ... separated by
//      the byte 0x01;
// and the whole input is also read as CSV.
//
// Besides surviving any input: a record read from CSV is written and read
// back to the same fields, a summary is read back from its own text to the
// same text, and a plan names its cases apart, in the number of
// combinations.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "case/number_text.h"
#include "study/slurm_script.h"
#include "study/study_error.h"
#include "study/summary_table.h"
#include "study/sweep_collect.h"
#include "study/sweep_plan.h"

namespace fs = std::filesystem;

namespace {
// A case list longer than this is only parsed: collecting it would try to
// open a row file per case, which tells the fuzzer nothing new.
constexpr size_t kMaxCollectedCases = 64;
// Plans beyond this many cases are only counted: naming a hundred thousand
// cases per input would slow the fuzzer a hundredfold and reach no new code.
constexpr double kMaxPlannedCases = 1024;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_sweep_text: %s\n", what);
    std::abort();
}

std::vector<std::string> SplitAt(std::string_view text, char sep)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(sep, from);
        parts.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            return parts;
        from = at + 1;
    }
}

// A record whose text is the empty line is not read back as a record: the
// reader skips blank lines.
bool WritesAsBlankLine(const std::vector<std::string>& record)
{
    return record.size() == 1 && record[0].empty();
}

void CheckCsv(const std::string& text)
{
    std::vector<std::vector<std::string>> records;
    try {
        records = ParseCsv(text);
    } catch (const StudyError&) {
        return;
    }
    for (const std::vector<std::string>& record : records) {
        if (record.empty())
            Fail("a CSV record without fields");
        if (WritesAsBlankLine(record))
            continue;
        const std::vector<std::vector<std::string>> again = ParseCsv(CsvLine(record));
        if (again.size() != 1 || again[0] != record)
            Fail("a CSV record changed on its way through a write");
    }
}

// Whether a --vary line is a range of more values than a plan here takes:
// reading it costs a string per value, and its values come from one loop.
bool LongRange(const std::string& line)
{
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    const std::vector<std::string> parts = SplitAt(std::string_view(line).substr(eq + 1), ':');
    if (parts.size() != 3)
        return false;
    const auto start = ParseDouble(parts[0]), stop = ParseDouble(parts[1]), step = ParseDouble(parts[2]);
    return start && stop && step && *step != 0 && std::fabs((*stop - *start) / *step) > kMaxPlannedCases;
}

// The plan of the --vary lines, or nothing when they are refused.
bool PlanFrom(const std::string& lines, std::vector<SweepAxis>& axes, std::vector<SweepCase>& plan)
{
    try {
        double count = 1;
        for (const std::string& line : SplitAt(lines, '\n')) {
            if (LongRange(line))
                return false;
            axes.push_back(ParseVary(line));
            if (axes.back().values.empty() || axes.back().values.size() > kMaxSweepCases)
                Fail("a value list without values or with too many");
            count *= static_cast<double>(axes.back().values.size());
        }
        if (count > kMaxPlannedCases)
            return false;
        plan = PlanSweep(axes);
    } catch (const StudyError&) {
        return false;
    }
    double combinations = 1;
    for (const SweepAxis& a : axes) {
        if (a.values.empty())
            Fail("a planned axis without values");
        combinations *= static_cast<double>(a.values.size());
    }
    if (static_cast<double>(plan.size()) != combinations || plan.size() > kMaxSweepCases)
        Fail("the plan does not hold every combination once");
    std::set<std::string> names;
    for (size_t n = 0; n < plan.size(); ++n) {
        const SweepCase& c = plan[n];
        if (c.index != static_cast<int>(n) || c.values.size() != axes.size())
            Fail("a case of the plan is out of place");
        if (c.name != CaseName(axes, c.values) || !names.insert(c.name).second)
            Fail("two cases of the plan share a name");
        // The values are written plain; the names are the inputs' own, which
        // the command line has checked against its table before planning.
        for (size_t a = 0; a < axes.size(); ++a)
            for (char ch : CaseName({{"", {}}}, {c.values[a]}))
                if (ch == '/' || ch == '\0' || ch == '_')
                    Fail("a value in a case name is not plain text");
    }
    return true;
}

void CheckSummary(const std::vector<std::string>& columns, const std::vector<SweepCase>& plan,
                  const std::string& text)
{
    SummaryTable table(columns, plan);
    try {
        table.Load(text, "summary.csv");
    } catch (const StudyError&) {
        return;
    }
    for (const SweepCase& c : plan) {
        const std::vector<std::string>* row = table.Row(c.name);
        if (row && row->size() != columns.size())
            Fail("a loaded row does not have the sweep's columns");
        (void)table.Status(c.name);
    }
    const std::string written = table.Text();
    SummaryTable again(columns, plan);
    try {
        again.Load(written, "summary.csv");
    } catch (const StudyError&) {
        Fail("a written summary could not be read again");
    }
    if (again.Text() != written)
        Fail("the summary changed on its way through a write");
}

// A folder of this process's own for the collected sweep's files.
const fs::path& CollectFolder()
{
    static const fs::path folder = [] {
        const char* base = std::getenv("TMPDIR");
        fs::path f = fs::path(base && *base ? base : "/tmp") /
                     ("fuzz_sweep_text." + std::to_string(static_cast<long>(getpid())));
        fs::remove_all(f);
        fs::create_directories(f / kRowFolder);
        return f;
    }();
    static const bool removedAtExit = std::atexit([] {
        std::error_code ec;
        fs::remove_all(CollectFolder(), ec);
    }) == 0;
    (void)removedAtExit;
    return folder;
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out)
        Fail("cannot write the collected sweep's files");
}

void CheckCollect(const std::string& caseList, const std::string& rowTexts)
{
    try {
        if (ParseCsv(caseList).size() > kMaxCollectedCases + 1)
            return;
    } catch (const StudyError&) {
    }
    const fs::path& folder = CollectFolder();
    WriteFile(folder / kCaseListFile, caseList);
    const std::vector<std::string> rows = rowTexts.empty() ? std::vector<std::string>{} : SplitAt(rowTexts, '\x01');
    for (size_t n = 0; n < rows.size(); ++n)
        WriteFile(folder / kRowFolder / RowFileName(static_cast<int>(n)), rows[n]);
    try {
        const CollectedSweep c = CollectSweep(folder.string());
        if (c.cases < 0 || c.missing.size() > static_cast<size_t>(c.cases) || c.failed > c.cases)
            Fail("the collected counts do not add up");
        CheckCsv(c.summary);
    } catch (const StudyError&) {
    }
    for (size_t n = 0; n < rows.size(); ++n)
        fs::remove(folder / kRowFolder / RowFileName(static_cast<int>(n)));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(bytes), size);
    CheckCsv(input);

    const std::vector<std::string> parts = SplitAt(input, '\0');
    std::vector<SweepAxis> axes;
    std::vector<SweepCase> plan;
    if (!PlanFrom(parts[0], axes, plan)) {
        axes = {{"inclination", {"0", "15"}}, {"burialDepth", {"100"}}};
        plan = PlanSweep(axes);
    }
    const std::vector<std::string> columns = SummaryColumns(axes, {{10, 20}});
    if (parts.size() > 1)
        CheckSummary(columns, plan, parts[1]);
    if (parts.size() > 2)
        CheckCollect(parts[2], parts.size() > 3 ? parts[3] : std::string());
    return 0;
}
