// An export that cannot be made leaves no file behind and no temporary, and
// an existing file at the target as it was.
#include <fstream>
#include <functional>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "export_fixture.h"

namespace export_test {
namespace {

class ExportFailureTest : public ExportTest {
protected:
    using Writer = std::function<void(ExportFailureTest&, const std::string&)>;
    static std::vector<std::pair<const char*, Writer>> Writers()
    {
        return {{"hdf5",
                 [](ExportFailureTest& t, const std::string& p) {
                     WriteFieldHdf5(p, XdmfPathOf(p), t.m_param, t.m_data, t.Inputs());
                 }},
                {"vti", [](ExportFailureTest& t, const std::string& p) {
                     WriteFieldVti(p, t.m_param, t.m_data, t.Inputs());
                 }},
                // Filled in the file's pages wherever the file system allows.
                {"hdf5 in pages",
                 [](ExportFailureTest& t, const std::string& p) {
                     WriteFieldHdf5(p, XdmfPathOf(p), t.m_param, t.m_data, t.Inputs(), InPages());
                 }},
                {"vti in pages", [](ExportFailureTest& t, const std::string& p) {
                     WriteFieldVti(p, t.m_param, t.m_data, t.Inputs(), InPages());
                 }}};
    }
    static ExportSlabs InPages()
    {
        ExportSlabs slabs;
        slabs.inPages = ExportSlabs::InPages::WhereAllowed;
        return slabs;
    }
};

TEST_F(ExportFailureTest, WithoutAComputedFieldNothingIsWritten)
{
    for (auto& [format, write] : Writers()) {
        {
            CAData empty;
            std::swap(empty.m_valid, m_data.m_valid); // field present but not complete
            EXPECT_THROW(write(*this, Path("f.out")), FieldExportError) << format;
            std::swap(empty.m_valid, m_data.m_valid);
        }
        const int saved = m_param.m_xCells;
        m_param.m_xCells = 23; // the stored field is of other counts
        EXPECT_THROW(write(*this, Path("f.out")), FieldExportError) << format;
        m_param.m_xCells = saved;
        EXPECT_TRUE(Files().empty()) << format;
    }
}

TEST_F(ExportFailureTest, AFolderThatCannotBeWrittenLeavesTheOldFileAsItWas)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder";
    for (auto& [format, write] : Writers()) {
        {
            std::ofstream old(Path("f.out"));
            old << "old";
        }
        chmod(m_dir.c_str(), 0555);
        EXPECT_THROW(write(*this, Path("f.out")), FieldExportError) << format;
        chmod(m_dir.c_str(), 0755);
        EXPECT_EQ(Files(), std::vector<std::string>{"f.out"}) << format;
        std::ifstream in(Path("f.out"));
        std::string s;
        in >> s;
        EXPECT_EQ(s, "old") << format;
    }
}

TEST_F(ExportFailureTest, AMissingFolderIsRefused)
{
    for (auto& [format, write] : Writers()) {
        EXPECT_THROW(write(*this, Path("missing/f.out")), FieldExportError) << format;
        EXPECT_TRUE(Files().empty()) << format;
    }
}

// A disk that fills up in the middle of the field: the file-size limit makes
// every write past 64 KiB fail, as a full disk would (also for root).
TEST_F(ExportFailureTest, ADiskThatFillsUpLeavesNoPartialFile)
{
    for (auto& [format, write] : Writers()) {
        {
            std::ofstream old(Path("f.out"));
            old << "old";
        }
        struct rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit small = saved;
        small.rlim_cur = 64 * 1024;
        void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        EXPECT_THROW(write(*this, Path("f.out")), FieldExportError) << format;
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
        EXPECT_EQ(Files(), std::vector<std::string>{"f.out"}) << format;
        std::ifstream in(Path("f.out"));
        std::string s;
        in >> s;
        EXPECT_EQ(s, "old") << format;
    }
}

} // namespace
} // namespace export_test
