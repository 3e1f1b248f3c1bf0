// An export that replaces an existing file: the target ends up complete,
// with the bits of the file it replaced, and no temporary is left beside it.
#include "export/staged_file.h"

#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "export_fixture.h"

namespace export_test {
namespace {

class StagedFileTest : public ExportTest {
protected:
    std::string Read(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    unsigned Mode(const std::string& name) const
    {
        // Zeroed first, so a failed stat gives mode 0, which cannot pass for the 0640 the tests
        // expect.
        struct stat st {};
        ::stat(Path(name).c_str(), &st);
        return st.st_mode & 07777;
    }
};

TEST_F(StagedFileTest, AReplacedExportIsCompleteAndLeavesNoTemporary)
{
    // The same export to a fresh name is what a replaced one must hold.
    WriteFieldVti(Path("fresh.vti"), m_param, m_data, Inputs());
    WriteFieldHdf5(Path("fresh.h5"), Path("fresh.xdmf"), m_param, m_data, Inputs());
    for (const char* name : {"f.vti", "f.h5", "f.xdmf"}) {
        Write(name, "old");
        // 0640 differs from the 0644 that the common umask of 022 gives a new file, so the final
        // mode check can tell bits kept from the old file from default ones.
        ASSERT_EQ(::chmod(Path(name).c_str(), 0640), 0);
    }
    WriteFieldVti(Path("f.vti"), m_param, m_data, Inputs());
    WriteFieldHdf5(Path("f.h5"), Path("f.xdmf"), m_param, m_data, Inputs());
    EXPECT_EQ(Files(), (std::vector<std::string>{"f.h5", "f.vti", "f.xdmf", "fresh.h5", "fresh.vti", "fresh.xdmf"}));
    EXPECT_EQ(Read("f.vti"), Read("fresh.vti"));
    // Only the sizes are compared, because the library stamps modification times on the datasets
    // and exports made in different seconds can differ in bytes.
    EXPECT_EQ(Read("f.h5").size(), Read("fresh.h5").size());
    for (const char* name : {"f.vti", "f.h5", "f.xdmf"})
        EXPECT_EQ(Mode(name), 0640u) << name;
}

TEST_F(StagedFileTest, TheTemporaryIsHiddenBesideTheTargetUntilTheCommit)
{
    Write("out.txt", "old");
    StagedFile staged(Path("out.txt"));
    const std::string prefix = Path(".out.txt.export-tmp-" + std::to_string(::getpid()) + "-");
    EXPECT_EQ(staged.TempPath().rfind(prefix, 0), 0u) << staged.TempPath();
    // Target and temporary: the temporary exists from construction on, before anything is written
    // to it.
    EXPECT_EQ(Files().size(), 2u);
    {
        // The inner scope closes the stream, so its buffered bytes are in the temporary before
        // Commit.
        std::ofstream out(staged.TempPath(), std::ios::binary | std::ios::trunc);
        out << "new and longer";
    }
    EXPECT_EQ(Read("out.txt"), "old");
    staged.Commit();
    EXPECT_EQ(Read("out.txt"), "new and longer");
    EXPECT_EQ(Files(), std::vector<std::string>{"out.txt"});
}

TEST_F(StagedFileTest, WithoutACommitTheTargetStaysAndTheTemporaryGoes)
{
    Write("out.txt", "old");
    {
        // Declared before the stream and so destroyed after it: the stream closes first, then the
        // destructor, with no Commit made, removes the temporary.
        StagedFile staged(Path("out.txt"));
        std::ofstream out(staged.TempPath(), std::ios::binary | std::ios::trunc);
        out << "half";
    }
    EXPECT_EQ(Read("out.txt"), "old");
    EXPECT_EQ(Files(), std::vector<std::string>{"out.txt"});
}

TEST_F(StagedFileTest, ANewFileGetsTheUsualBits)
{
    // The usual 0666 for a new file less a umask of 027 gives 0640. The umask is process-wide, so
    // it is put back before the checks.
    const mode_t saved = ::umask(027);
    {
        StagedFile staged(Path("new.txt"));
        staged.Commit();
    }
    ::umask(saved);
    EXPECT_EQ(Mode("new.txt"), 0640u);
    EXPECT_EQ(Files(), std::vector<std::string>{"new.txt"});
}

} // namespace
} // namespace export_test
