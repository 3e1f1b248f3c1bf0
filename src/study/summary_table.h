#pragma once
// The rows of a sweep's summary.csv: columns, one row per case, the CSV text
// and its reading back.
#include <map>
#include <string>
#include <vector>

#include "study/sweep_plan.h"

// A view pixel of the x-y map where a chosen-point search starts.
struct ViewPixel {
    int x = 0, y = 0;
};

// The status a case's row gives: not how its run ended (RunOutcome, which
// ComputeSweepCase turns into a status) but what the row says, a case that
// never ran because it is invalid included.
enum class CaseStatus { Done, Invalid, Failed };

struct FromResult {
    bool shown = false;   // a sense was kept and the path is drawn
    double lengthM = 0;   // its length in metres
    bool reached = false; // it ends at the transmitter
    bool outside = false; // the pixel is not inside this case's x-y map
};

struct CaseResult {
    CaseStatus status = CaseStatus::Done;
    std::string message; // why a case is invalid or failed; notes otherwise
    int steps = 0;
    double seconds = 0; // computing time of the run
    int paths[3] = {0, 0, 0}; // paths shown in the x-y, x-z and y-z planes
    bool noPathsXY = false;
    bool noPathsYZ = false;
    std::vector<FromResult> from; // one per --from point
};

// The columns: the varied inputs, then case, status, message, steps,
// computing_time_s, paths_xy, paths_xz, paths_yz, no_paths_xy,
// no_paths_yz, then from_X_Y_length_m (metres, to the micrometre) and
// from_X_Y_reached per point.
std::vector<std::string> SummaryColumns(const std::vector<SweepAxis>& axes, const std::vector<ViewPixel>& from);

// The fields of one case's row, matching SummaryColumns with `fromCount`
// points.
std::vector<std::string> SummaryFields(const SweepCase& c, const CaseResult& r, size_t fromCount);

// The text of a status ("done", "invalid", "failed").
const char* StatusText(CaseStatus s);

// One CSV line (with its newline), quoting fields that need it.
std::string CsvLine(const std::vector<std::string>& fields);
// Every record of a CSV text. Throws StudyError for an unterminated quote.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text);

// The summary of a sweep as it stands: the rows by case name, written in the
// order of the plan with rows of cases not in the plan kept after them.
class SummaryTable {
public:
    SummaryTable(std::vector<std::string> columns, const std::vector<SweepCase>& plan);

    // Takes the rows of an existing summary. Throws StudyError when its
    // columns are not this sweep's.
    void Load(const std::string& text, const std::string& what);

    // The row of a case, or nullptr.
    const std::vector<std::string>* Row(const std::string& caseName) const;
    // The status field of a case's row, or "" without one.
    std::string Status(const std::string& caseName) const;
    void Set(const std::string& caseName, std::vector<std::string> fields);

    std::string Text() const;
    const std::vector<std::string>& Columns() const { return m_columns; }

private:
    std::vector<std::string> m_columns;
    std::vector<std::string> m_order; // plan order, then foreign rows as met
    std::map<std::string, std::vector<std::string>> m_rows;
    size_t m_caseColumn = 0;
    size_t m_statusColumn = 0;
};

// Whether a case needs no new run: its row says invalid, or done with its
// case file present. A failed case, or one without a row, runs again.
bool CaseComplete(const std::string& status, bool fileExists);

// Whether a case file is there; a name the system refuses is not.
bool CaseFileThere(const std::string& path);
