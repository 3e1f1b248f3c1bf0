// The VTK image export read back by hand: header, offsets and raw blocks.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>

#include "export/field_arrays.h"
#include "export/xdmf_text.h"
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

std::string Hex(const std::string& bytes)
{
    std::string out;
    char buf[3];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        out += buf;
    }
    return out;
}

// Parses the XML file at `path` with expat (through python3, as VTK's and
// most viewers' readers use it): whether it parsed, and the Name attributes
// in document order as the hex of their UTF-8 (or the parser's complaint).
// `ran` is false when python3 with expat is not there.
struct ParseResult {
    bool ran = false;
    bool wellFormed = false;
    std::vector<std::string> names;
};
ParseResult ParseXml(const std::string& path)
{
    const std::string script =
        "import sys, xml.parsers.expat as E\n"
        "names = []\n"
        "p = E.ParserCreate()\n"
        "p.StartElementHandler = lambda t, a: names.append(a['Name']) if 'Name' in a else None\n"
        "try:\n"
        "    p.Parse(open(sys.argv[1], 'rb').read(), True)\n"
        "except E.ExpatError as e:\n"
        "    print('refused', e); sys.exit(3)\n"
        "for n in names: print(n.encode('utf-8').hex())\n";
    const std::string command = "python3 -c \"" + script + "\" '" + path + "' 2>&1";
    ParseResult r;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return r;
    std::string out;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe))
        out.append(buf, n);
    const int status = ::pclose(pipe);
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3))
        return r; // no python3 with expat
    r.ran = true;
    r.wellFormed = WEXITSTATUS(status) == 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        r.names.push_back(r.wellFormed ? line : "");
    if (!r.wellFormed)
        r.names = {out};
    return r;
}

// The XML part of a VTI file: the header up to the raw block, closed as the
// file closes it (the raw bytes are not XML; readers skip them by count).
std::string VtiHeaderAsXml(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string file = buf.str();
    const std::string open = "<AppendedData encoding=\"raw\">";
    const size_t start = file.find(open);
    if (start == std::string::npos)
        return file;
    return file.substr(0, start + open.size()) + "\n  </AppendedData>\n</VTKFile>\n";
}

TEST_F(VtiExportTest, NamesFromTheCaseKeepTheFileWellFormedXml)
{
    // A layer's name as a case file may hold it, and the name a parser
    // reads back for its top (spaces are left out of the key).
    const struct {
        std::string name;
        std::string parsed;
    } cases[] = {
        {"Snow 1", "Snow1.top_m"},
        {"Schnee σ", "Schneeσ.top_m"},
        {"a&b<c>d\"e'f", "a&b<c>d\"e'f.top_m"},
        {"tab\tline\nreturn\r", "tab\tline\nreturn\r.top_m"},
        {std::string("nul\0x", 5), "nul\uFFFDx.top_m"},
        {"c0 \x01\x1b\x1f", "c0\uFFFD\uFFFD\uFFFD.top_m"},
        {"del \x7f c1 \xc2\x9b", "del\x7f" "c1\xc2\x9b.top_m"},
        {"bad \xff\xfe", "bad\uFFFD\uFFFD.top_m"},
        {"cut \xe2\x86", "cut\uFFFD\uFFFD.top_m"},
        {"surrogate \xed\xa0\x80", "surrogate\uFFFD\uFFFD\uFFFD.top_m"},
        {"overlong \xc0\xaf", "overlong\uFFFD\uFFFD.top_m"},
        {"noncharacter \xef\xbf\xbe", "noncharacter\uFFFD.top_m"},
    };
    for (const auto& c : cases) {
        m_param.m_layers[kSnow1].m_name = c.name;
        const std::string vti = Path("f.vti");
        WriteFieldVti(vti, m_param, m_data, Inputs());
        const std::string xml = Path("header.xml");
        {
            std::ofstream out(xml, std::ios::binary);
            out << VtiHeaderAsXml(vti);
        }
        const ParseResult r = ParseXml(xml);
        if (!r.ran)
            GTEST_SKIP() << "python3 with expat is needed to parse the export";
        ASSERT_TRUE(r.wellFormed) << Hex(c.name) << ": " << r.names.front();
        bool found = false;
        for (const std::string& n : r.names)
            found = found || n == Hex(c.parsed);
        EXPECT_TRUE(found) << "no array named " << c.parsed << " (" << Hex(c.parsed) << ")";
    }
}

TEST_F(VtiExportTest, SidecarNamesAnyFileInWellFormedXml)
{
    const Lattice lattice = CheckedLattice(m_param, m_data);
    for (const std::string name : {"f.h5", "a&b<'\">.h5", "bad \xff.h5", "c0 \x01.h5"}) {
        const std::string xml = Path("f.xdmf");
        {
            std::ofstream out(xml, std::ios::binary);
            out << XdmfText(name, lattice);
        }
        const ParseResult r = ParseXml(xml);
        if (!r.ran)
            GTEST_SKIP() << "python3 with expat is needed to parse the sidecar";
        EXPECT_TRUE(r.wellFormed) << Hex(name) << ": " << r.names.front();
    }
}

} // namespace
} // namespace export_test
