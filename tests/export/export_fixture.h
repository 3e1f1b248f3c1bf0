#pragma once
// A small validated case with a field of distinct values in every component
// (no run needed), and a scratch folder for the files written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "case/aparam.h"
#include "case/validate.h"
#include "export/field_export.h"
#include "fdtd/store/adata.h"
#include "support/recording_messages.h"
#include "support/small_case.h"

namespace export_test {

// Nodes per axis of the small case.
constexpr int kNA = 42, kNB = 42, kNC = 22;

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_param = small_case::Inputs();
        RecordingMessages messages;
        ASSERT_TRUE(Validate(m_param, messages));
        m_data.m_param = &m_param;
        m_data.AllocateGrid(m_param.m_xCells, m_param.m_yCells, m_param.m_zCells);
        // Every value tells its node and component apart; some are negative.
        for (int32_t n = 0; n < m_data.m_cellCount; ++n) {
            float* f = &m_data.m_grid[n].ex;
            for (int c = 0; c < 6; ++c)
                f[c] = (n * 6 + c) * ((n + c) % 3 == 0 ? -1e-3f : 1e-3f) + 0.25f;
        }
        m_data.m_valid = true;
        m_dir = std::filesystem::temp_directory_path() /
                ("tm_export_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_dir, ec);
    }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<ExportAttribute> Inputs() const
    {
        return {{"xCells", "41", false, ""}, {"burialDepth", "50", false, "cm"},
                {"Snow0.muText", "1.000", true, ""}, {"fileName", "a & b.tmcase", true, ""}};
    }

    CAParam m_param;
    CAData m_data;
    std::filesystem::path m_dir;
};

} // namespace export_test
