// Collecting an emitted sweep from its case list and the rows its array
// tasks wrote: a list whose columns cannot be a sweep's is refused, naming
// the list, before any row is read by a column the list does not have.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "study/slurm_script.h"
#include "study/study_error.h"
#include "study/sweep_collect.h"

namespace fs = std::filesystem;

namespace {
class SweepCollectTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        m_folder = fs::temp_directory_path() /
                   ("tallowmere_collect_" + std::to_string(getpid()) + "_" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so a folder left by an ended run is cleared first.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / kRowFolder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    void Write(const fs::path& relative, const std::string& text) const
    {
        // The stream lives only for this statement, so the text is written out and the file closed
        // before CollectSweep reads it. Binary mode keeps the newlines as given.
        std::ofstream(m_folder / relative, std::ios::binary) << text;
    }
    fs::path Row(int index) const { return fs::path(kRowFolder) / RowFileName(index); }

    fs::path m_folder;
};

struct BadList {
    const char* what;
    // The list's first line holds the columns the rows will have; each line after it is just the
    // name of a case.
    const char* list; // sweep.cases
    const char* row;  // rows of the first task, with the same columns
    const char* said;
};

TEST_F(SweepCollectTest, AListWithoutTheCaseOrStatusColumnIsRefused)
{
    const BadList cases[] = {
        {"no case column", "inclination,status\na\nb\n", "inclination,status\n0,done\n", "no case column"},
        {"no status column", "inclination,case\na\n", "inclination,case\n0,a\n", "no status column"},
        {"neither", "inclination\na\n", "inclination\n0\n", "no case column"},
    };
    for (const BadList& c : cases) {
        SCOPED_TRACE(c.what);
        Write(kCaseListFile, c.list);
        Write(Row(0), c.row);
        try {
            CollectSweep(m_folder.string());
            // This failure does not end the test, so the remaining lists are still tried.
            ADD_FAILURE() << "the list was taken";
        } catch (const StudyError& e) {
            const std::string said = e.what();
            // The row file lacks the same columns as the list, so the path in the message tells
            // which of the two was refused.
            EXPECT_NE(said.find((m_folder / kCaseListFile).string() + " cannot be read"), std::string::npos)
                << said;
            // With both columns gone, the case column is the one reported.
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
    }
}

TEST_F(SweepCollectTest, RowsInPlaceAreTakenAndTheOthersAreMissing)
{
    const std::string head = "inclination,case,status,message\n";
    Write(kCaseListFile, head + "inclination=0\ninclination=15\ninclination=30\n");
    // The rows of tasks 0 and 2 are written and that of task 1 is not, so inclination=15 has to be
    // reported as missing.
    Write(Row(0), head + "0,inclination=0,done,\n");
    Write(Row(2), head + "30,inclination=30,failed,Running the simulation failed.\n");
    const CollectedSweep c = CollectSweep(m_folder.string());
    EXPECT_EQ(c.cases, 3);
    EXPECT_EQ(c.missing, std::vector<std::string>{"inclination=15"});
    // The failed case counts here and also keeps its row in the summary, because its task did
    // report.
    EXPECT_EQ(c.failed, 1);
    // The rows follow the order of the list under a single header, and the missing case gets no
    // line.
    EXPECT_EQ(c.summary, head + "0,inclination=0,done,\n30,inclination=30,failed,Running the simulation failed.\n");
}
} // namespace
