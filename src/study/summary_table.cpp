/*
 * Turns case results into the rows of a summary and reads such rows back. SummaryColumns and
 * SummaryFields build the header and a row in the same order, and CsvLine and ParseCsv convert
 * between fields and text. SummaryTable keeps the rows by case name in a map and their order in a
 * separate list, so a case can hold a place before it has a row. The status words are written by
 * StatusText and compared again by CaseComplete, so a change of wording affects summaries already
 * on disk.
 */
#include "study/summary_table.h"

#include <algorithm>
#include <filesystem>

#include "case/number_text.h"
#include "study/study_error.h"

namespace {
std::string FromLabel(const ViewPixel& p)
{
    return "from_" + std::to_string(p.x) + "_" + std::to_string(p.y);
}

// A length in metres to the micrometre, without trailing zeros.
std::string Metres(double v)
{
    // Six decimals guarantee a point, which stops the loop before the integer part: 100.000000
    // becomes 100, and 0.250000 becomes 0.25.
    std::string s = FormatFixed(v, 6);
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

const char* Flag(bool b)
{
    return b ? "1" : "0";
}

// Gives columns.size() when the name is absent, so a caller must know the column exists before
// indexing a row with the result.
size_t ColumnOf(const std::vector<std::string>& columns, const char* name)
{
    return static_cast<size_t>(std::find(columns.begin(), columns.end(), name) - columns.begin());
}
} // namespace

std::vector<std::string> SummaryColumns(const std::vector<SweepAxis>& axes, const std::vector<ViewPixel>& from)
{
    // Load compares this list with a file's first line name by name, so renaming, adding or moving
    // a column makes existing summaries refuse to load.
    std::vector<std::string> c;
    for (const SweepAxis& a : axes)
        c.push_back(a.name);
    for (const char* n : {"case", "status", "message", "steps", "computing_time_s", "paths_xy", "paths_xz",
                          "paths_yz", "no_paths_xy", "no_paths_yz"})
        c.push_back(n);
    for (const ViewPixel& p : from) {
        c.push_back(FromLabel(p) + "_length_m");
        c.push_back(FromLabel(p) + "_reached");
    }
    return c;
}

const char* StatusText(CaseStatus s)
{
    switch (s) {
    case CaseStatus::Done:
        return "done";
    case CaseStatus::Invalid:
        return "invalid";
    case CaseStatus::Failed:
        break;
    }
    // Failed leaves the switch to arrive here, so a value outside the enumeration would read as
    // failed too.
    return "failed";
}

std::vector<std::string> SummaryFields(const SweepCase& c, const CaseResult& r, size_t fromCount)
{
    // The values come first, one per axis, to stand under the axis names.
    std::vector<std::string> f = c.values;
    f.push_back(c.name);
    f.push_back(StatusText(r.status));
    f.push_back(r.message);
    // For a case that is not done the numbers and flags stay blank, so that the zeros of an
    // unfilled result are not taken for measurements.
    const bool ran = r.status == CaseStatus::Done;
    f.push_back(ran ? std::to_string(r.steps) : "");
    f.push_back(ran ? FormatFixed(r.seconds, 6) : "");
    for (int p = 0; p < 3; ++p)
        f.push_back(ran ? std::to_string(r.paths[p]) : "");
    f.push_back(ran ? Flag(r.noPathsXY) : "");
    f.push_back(ran ? Flag(r.noPathsYZ) : "");
    for (size_t n = 0; n < fromCount; ++n) {
        // r.from may be shorter than fromCount, or empty when the search was never made; default
        // entries keep the row as long as the header.
        const FromResult fr = n < r.from.size() ? r.from[n] : FromResult{};
        f.push_back(ran && fr.shown ? Metres(fr.lengthM) : "");
        // Blank means the pixel was outside the map or the case is not done; 0 means the search
        // was made but no shown path reached the end point.
        f.push_back(ran && !fr.outside ? Flag(fr.shown && fr.reached) : "");
    }
    return f;
}

std::string CsvLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += ',';
        const std::string& f = fields[i];
        // Fields with a space at either end are quoted as well as those holding a comma, quote or
        // line break. Inner quotes are doubled: a "b" is written as "a ""b""".
        if (f.find_first_of(",\"\r\n") == std::string::npos && (f.empty() || (f.front() != ' ' && f.back() != ' '))) {
            line += f;
            continue;
        }
        line += '"';
        for (char c : f)
            line += c == '"' ? std::string("\"\"") : std::string(1, c);
        line += '"';
    }
    return line + "\n";
}

std::vector<std::vector<std::string>> ParseCsv(const std::string& text)
{
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    // any records that the current line held something, even if its field is empty. So a blank
    // line gives no record, while a line of one comma gives two empty fields.
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote is one literal quote; the index skips its second half so that it
            // does not close the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            record.push_back(std::move(field));
            field.clear();
            any = true;
        } else if (c == '\n' || c == '\r') {
            // CR LF counts as one line end; a lone CR or LF ends a record too.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (any || !field.empty()) {
                record.push_back(std::move(field));
                records.push_back(std::move(record));
            }
            field.clear();
            record.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (quoted)
        throw StudyError("a quoted field is not closed");
    // The last record may lack its newline.
    if (any || !field.empty()) {
        record.push_back(std::move(field));
        records.push_back(std::move(record));
    }
    return records;
}

SummaryTable::SummaryTable(std::vector<std::string> columns, const std::vector<SweepCase>& plan)
    : m_columns(std::move(columns))
{
    for (const SweepCase& c : plan)
        m_order.push_back(c.name);
    // Looked up in the member, because the parameter was moved from.
    m_caseColumn = ColumnOf(m_columns, "case");
    m_statusColumn = ColumnOf(m_columns, "status");
}

void SummaryTable::Load(const std::string& text, const std::string& what)
{
    std::vector<std::vector<std::string>> records;
    try {
        records = ParseCsv(text);
    } catch (const StudyError& e) {
        throw StudyError(what + " cannot be read: " + e.what());
    }
    // An empty file is accepted as a summary without rows.
    if (records.empty())
        return;
    if (records.front() != m_columns)
        throw StudyError(what + " belongs to another sweep (its columns differ); give this sweep another --out "
                         "folder");
    for (size_t r = 1; r < records.size(); ++r) {
        if (records[r].size() != m_columns.size())
            continue; // a row cut short is not complete: its case runs again
        const std::string name = records[r][m_caseColumn];
        if (std::find(m_order.begin(), m_order.end(), name) == m_order.end())
            m_order.push_back(name);
        // When a name occurs twice, the later row replaces the earlier one and keeps its place in
        // the order.
        m_rows[name] = records[r];
    }
}

const std::vector<std::string>* SummaryTable::Row(const std::string& caseName) const
{
    const auto it = m_rows.find(caseName);
    return it == m_rows.end() ? nullptr : &it->second;
}

std::string SummaryTable::Status(const std::string& caseName) const
{
    const std::vector<std::string>* r = Row(caseName);
    return r ? (*r)[m_statusColumn] : std::string();
}

// The fields must match the columns in number, since Status indexes the row without a check.
void SummaryTable::Set(const std::string& caseName, std::vector<std::string> fields)
{
    if (std::find(m_order.begin(), m_order.end(), caseName) == m_order.end())
        m_order.push_back(caseName);
    m_rows[caseName] = std::move(fields);
}

std::string SummaryTable::Text() const
{
    std::string text = CsvLine(m_columns);
    // Cases still without a row are passed over.
    for (const std::string& name : m_order)
        if (const std::vector<std::string>* r = Row(name))
            text += CsvLine(*r);
    return text;
}

bool CaseComplete(const std::string& status, bool fileExists)
{
    // An invalid case has no case file to look for, so its row alone settles it.
    if (status == StatusText(CaseStatus::Invalid))
        return true;
    return status == StatusText(CaseStatus::Done) && fileExists;
}

bool CaseFileThere(const std::string& path)
{
    // The error_code form reports a system error as false where the plain form would throw.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}
