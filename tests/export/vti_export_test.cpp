// The VTK image export read back by hand: header, offsets and raw blocks.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "export/field_arrays.h"
#include "export_fixture.h"

namespace export_test {
namespace {

class VtiExportTest : public ExportTest {};

TEST_F(VtiExportTest, ArraysReadBackEqualToTheCellsWithXFastest)
{
    WriteFieldVti(Path("f.vti"), m_param, m_data, Inputs());
    EXPECT_EQ(Files(), std::vector<std::string>{"f.vti"});
    std::ifstream in(Path("f.vti"), std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string file = buf.str();
    const size_t start = file.find("<AppendedData encoding=\"raw\">");
    ASSERT_NE(start, std::string::npos);
    const size_t underscore = file.find('_', start);
    const std::string header = file.substr(0, start);
    EXPECT_NE(header.find("WholeExtent=\"0 41 0 41 0 21\""), std::string::npos);
    EXPECT_NE(header.find("Spacing=\"0.1 0.1 0.1\""), std::string::npos);
    EXPECT_NE(header.find("Name=\"burialDepth\" NumberOfTuples=\"1\" format=\"ascii\">50<"), std::string::npos);
    EXPECT_EQ(header.find("muText"), std::string::npos) << "texts are not field data";

    const std::regex array("Name=\"(\\w+)\" format=\"appended\" offset=\"(\\d+)\"");
    const uint64_t nodes = uint64_t{kNA} * kNB * kNC;
    int seen = 0;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), array); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        const uint64_t offset = std::stoull((*it)[2]);
        uint64_t count = 0;
        std::memcpy(&count, file.data() + underscore + 1 + offset, sizeof count);
        ASSERT_EQ(count, nodes * sizeof(float)) << name;
        std::vector<float> values(nodes);
        std::memcpy(values.data(), file.data() + underscore + 1 + offset + sizeof count, count);
        const int c = seen++;
        ASSERT_EQ(name, InfoOf(static_cast<FieldArray>(c)).name);
        if (c == 6)
            continue; // |H| is checked with the HDF5 export
        for (int i : {0, 9, 41})
            for (int j : {0, 2, 41})
                for (int k : {0, 17, 21})
                    EXPECT_EQ(values[(k * kNB + j) * kNA + i], (&m_data.Cell(i, j, k).ex)[c]) << name;
    }
    EXPECT_EQ(seen, kFieldArrayCount);
    const size_t end = underscore + 1 + kFieldArrayCount * (8 + nodes * 4);
    EXPECT_EQ(file.substr(end), "\n  </AppendedData>\n</VTKFile>\n");
}

} // namespace
} // namespace export_test
