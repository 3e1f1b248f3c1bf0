// An export over an existing file keeps what the run keeps of a file it
// replaces: owner, group and permission bits, never setuid or setgid.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "export_fixture.h"

namespace export_test {
namespace {

class ReplacedExportTest : public ExportTest {};

TEST_F(ReplacedExportTest, KeepsOwnerGroupAndBitsLessSetuidAndSetgid)
{
    const bool root = ::geteuid() == 0;
    const struct {
        const char* name;
        unsigned mode, kept;
        bool hdf5;
    } cases[] = {
        {"a.vti", 04755, 0755, false}, {"b.vti", 02640, 0640, false}, {"c.vti", 0600, 0600, false},
        {"d.h5", 06750, 0750, true},   {"e.h5", 0644, 0644, true},
    };
    for (const auto& c : cases) {
        const std::string path = Path(c.name);
        std::ofstream(path) << "old";
        if (root) {
            ASSERT_EQ(::chown(path.c_str(), 4321, 8765), 0);
        }
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        if (c.hdf5)
            WriteFieldHdf5(path, path + ".xdmf", m_param, m_data, Inputs());
        else
            WriteFieldVti(path, m_param, m_data, Inputs());
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.kept) << c.name;
        if (root) {
            EXPECT_EQ(st.st_uid, 4321u) << c.name;
            EXPECT_EQ(st.st_gid, 8765u) << c.name;
        }
    }
}

} // namespace
} // namespace export_test
