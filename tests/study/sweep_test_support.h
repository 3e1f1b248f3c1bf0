#pragma once
// Running sweeps of tiny cases through the built program, and reading their
// summaries back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "study/summary_table.h"

namespace sweep_test {

// The tiny case of the command-line tests (41 × 41 × 21 cells, snow 70 cm
// deep) on one thread, so that cases side by side do not crowd each other.
inline std::vector<std::string> SweepArgs(const std::string& folder, std::vector<std::string> more)
{
    std::vector<std::string> a = With({"sweep"}, kSmallCase);
    a.insert(a.end(), {"--threads", "1", "--out", folder});
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// The summary as records; the header first.
inline std::vector<std::vector<std::string>> Summary(const std::string& folder)
{
    return ParseCsv(ReadFile(folder + "/summary.csv"));
}

// The summary without the column that differs from run to run.
inline std::vector<std::vector<std::string>> SummaryWithoutTimes(const std::string& folder)
{
    auto records = Summary(folder);
    if (records.empty())
        return records;
    const auto& head = records.front();
    const size_t t = std::find(head.begin(), head.end(), "computing_time_s") - head.begin();
    for (auto& r : records)
        if (t < r.size())
            r.erase(r.begin() + t);
    return records;
}

// The field of `column` in a record of `records`.
inline std::string Field(const std::vector<std::vector<std::string>>& records, size_t row, const std::string& column)
{
    const auto& head = records.front();
    const size_t c = std::find(head.begin(), head.end(), column) - head.begin();
    return c < records.at(row).size() ? records.at(row)[c] : "<no " + column + ">";
}

// The names in a folder, sorted; with `hidden` also those starting with '.'.
inline std::vector<std::string> FilesIn(const std::string& folder, bool hidden = false)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        if (hidden || n[0] != '.')
            names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace sweep_test
