// The export command: outputs, refusals and their exit codes.
#include <gtest/gtest.h>

#include <hdf5.h>

#include <algorithm>
#include <filesystem>

#include "case/aparam.h"
#include "cli/cli_runner.h"
#include "fdtd/store/adata.h"
#include "fdtd/store/case_file.h"

namespace {

// Runs the export command on two case files made once for the suite, one computed and one without
// a field. The first test goes through a table of command lines, each in a folder of its own, and
// checks the exit code, the files left and the messages. The second opens an exported HDF5 file
// with the library and checks that the case's inputs are stored under the names --set uses.
class ExportCommandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        const CliResult r = RunCliProcess(With({"run", "--out", s_dir->File("small.tmcase")}, kSmallCase));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // A case file that carries no field.
        CAParam param;
        // Saved without a grid ever being allocated, so the file holds the inputs only.
        CAData empty;
        SaveCaseFile(s_dir->File("nofield.tmcase"), param, empty);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static std::string Case(const char* name) { return s_dir->File(name); }

    static TempDir* s_dir;
};
TempDir* ExportCommandTest::s_dir = nullptr;

TEST_F(ExportCommandTest, OutputsAndRefusals)
{
    struct Row {
        const char* what;
        std::vector<std::string> args; // after "export"; @ the computed case, # one without a field
        const char* existing;          // a file made in the folder first, or nullptr
        int exitCode;
        std::vector<std::string> written; // files the folder holds afterwards
        const char* err;                   // part of stderr
    } cases[] = {
        {"hdf5 with its sidecar", {"@", "--out", "f.h5"}, nullptr, 0, {"f.h5", "f.xdmf"}, ""},
        {"vti by the extension", {"@", "--out", "f.vti"}, nullptr, 0, {"f.vti"}, ""},
        {"vti by --format, name from the case", {"@", "--format", "vti"}, nullptr, 0, {"small.vti"}, ""},
        {"no field in the file", {"#", "--out", "f.h5"}, nullptr, 2, {}, "no computed field"},
        {"no file at all", {"--out", "f.h5"}, nullptr, 2, {}, "needs a case file"},
        {"--set would change the case", {"@", "--set", "inclination=30", "--out", "f.h5"}, nullptr, 2, {}, "--set"},
        {"unknown format", {"@", "--format", "vtk", "--out", "f.h5"}, nullptr, 2, {}, "--format"},
        {"folder missing", {"@", "--out", "missing/f.h5"}, nullptr, 3, {}, "missing/f.h5"},
        {"stored name exists", {"@"}, "small.h5", 3, {"small.h5"}, "--force"},
        {"stored name replaced with --force", {"@", "--force"}, "small.h5", 0, {"small.h5", "small.xdmf"}, ""},
        {"hdf5 named as its sidecar", {"@", "--out", "f.xdmf"}, nullptr, 2, {}, "name of its own"},
        {"sidecar is a folder", {"@", "--out", "f.h5"}, "f.xdmf/", 3, {"f.xdmf"}, "f.xdmf"},
    };
    for (const Row& c : cases) {
        // A new folder for each row, also used as the working folder, lets relative names and
        // names taken from the case land where the files are listed.
        TempDir dir;
        if (c.existing) {
            const std::string e = c.existing;
            // A trailing slash in the row asks for a folder instead of a file: "f.xdmf/" is cut to
            // "f.xdmf" and created as a directory, so the sidecar cannot take its place.
            if (e.back() == '/')
                std::filesystem::create_directory(dir.File(e.substr(0, e.size() - 1)));
            else
                WriteFile(dir.File(e), "old");
        }
        std::vector<std::string> args{"export"};
        for (const std::string& a : c.args)
            args.push_back(a == "@" ? Case("small.tmcase") : a == "#" ? Case("nofield.tmcase") : a);
        const CliResult r = RunCliProcess(args, dir.Path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.err;
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            files.push_back(e.path().filename().string());
        // A directory iterator gives no fixed order, so the names are sorted; each row's list of
        // written files must be in sorted order too.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, c.written) << c.what;
        // An empty text is found in every string, so rows with "" accept whatever stderr holds.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << "\n" << r.err;
        if (c.exitCode != 0) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": one line\n" << r.err;
        } else {
            // Takes the last line. The search starts at size - 2 to step over the final newline:
            // in "a\nb\n" it finds index 1 and yields "b\n". With a single line rfind gives npos,
            // and npos + 1 is 0, so the whole output is taken.
            const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
            // The first name is the field file itself, as "f.h5" sorts before "f.xdmf".
            EXPECT_NE(last.find("field written to " + c.written.front()), std::string::npos) << c.what << r.out;
        }
    }
}

TEST_F(ExportCommandTest, StoresTheCasesInputsUnderTheirSetNames)
{
    TempDir dir;
    ASSERT_EQ(RunCliProcess({"export", Case("small.tmcase"), "--out", dir.File("f.h5")}).exitCode, 0);
    const hid_t f = H5Fopen(dir.File("f.h5").c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    ASSERT_GE(f, 0);
    struct Expect {
        const char* name;
        double value;
    } expected[] = {{"xCells", 41}, {"zCells", 21}, {"burialDepth", 30}, {"Snow1.depth", 10}, {"Soil.epsR", 8}};
    for (const Expect& e : expected) {
        // None of the expected values is -1, so a read that stores nothing fails the comparison.
        double v = -1;
        const hid_t a = H5Aopen(f, e.name, H5P_DEFAULT);
        ASSERT_GE(a, 0) << e.name;
        H5Aread(a, H5T_NATIVE_DOUBLE, &v);
        H5Aclose(a);
        // Exact equality is fine here because whole numbers of this size have exact doubles.
        EXPECT_EQ(v, e.value) << e.name;
    }
    H5Fclose(f);
}

} // namespace
