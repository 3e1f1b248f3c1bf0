// Save and Open through the buttons, the load at start-up, and where Save
// writes.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/save_path.h"
#include "app_fixture.h"

namespace {
// Follows a case out to a file and back in through the dialog. Tests set the path that the file
// chooser will return, click Save or Open, and then read the recorded messages, the entries and
// the files in a temporary folder. A calculated field is reduced to one number by FieldSum, so
// that the field before saving can be compared with the field after loading. Saving needs a field
// that belongs to the case as shown, so the tests that write a file calculate the small case
// first.
TEST(SaveTargetPath, ReplacesTheExtensionOfTheFileNameOnly)
{
    struct Case {
        const char* chosen;
        const char* target;
    };
    // Only a full stop inside the file name, and not at its start, begins an extension. So "a.b.c"
    // loses just its last part and becomes "a.b.tmcase", while ".hidden" and "run.v2/case" stay as
    // they are.
    const Case cases[] = {
        {"/home/a/run1.txt", "/home/a/run1.tmcase"},
        {"/home/a/run1.tmcase", "/home/a/run1.tmcase"},
        {"/home/a/run.v2/case", "/home/a/run.v2/case"},
        {"/home/a/run.v2/case.old", "/home/a/run.v2/case.tmcase"},
        {"/home/a/a.b.c", "/home/a/a.b.tmcase"},
        {"/home/a/.hidden", "/home/a/.hidden"},
        {"run1", "run1"},
        {"run1.txt", "run1.tmcase"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveTargetPath(c.chosen), c.target) << c.chosen;
    EXPECT_EQ(FileNameOf("/home/a/run1.txt"), "run1.txt");
}

// An empty result can mean an empty file or one that could not be opened, so callers compare
// against bytes that are not empty.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held. The assertion leaves only this helper when the file cannot be
// opened, and the calling test runs on with the failure recorded.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A sum over every cell, to compare two fields.
double FieldSum(const CAData& d)
{
    double sum = 0;
    for (int64_t n = 0; n < d.m_cellCount; ++n) {
        const FieldCell& c = d.m_grid[n];
        // The magnetic parts weigh three times as much, so a value that strays from one half to
        // the other shows: 1 in ex adds 1, in hx it adds 3. The leading casts make the additions
        // run in double.
        sum += double(c.ex) + c.ey + c.ez + 3.0 * (double(c.hx) + c.hy + c.hz);
    }
    return sum;
}

class FileTest : public DialogTest {
protected:
    // Each test has a folder of its own, which is deleted with the fixture.
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(FileTest, SavedCaseReopensWithTheSameFieldAndTexts)
{
    Open();
    CalculateSmallCase();
    // The sum and the time are taken now because the dialog that holds them is destroyed before
    // the file is opened again.
    const double sum = FieldSum(dlg->m_data);
    const QString time = Text(kIdComputingTime);
    files.savePath = Path("run1.txt");
    Click(kIdSave);
    EXPECT_EQ(files.offered.back(), QStringLiteral("Tallowmere 000.tmcase"));
    EXPECT_TRUE(QFileInfo::exists(Path("run1.tmcase")));
    EXPECT_FALSE(QFileInfo::exists(Path("run1.txt")));
    // The case keeps the name as the user chose it, although the file on the disk is run1.tmcase.
    // The same name comes back after loading.
    EXPECT_EQ(dlg->m_param.m_fileName, "run1.txt");
    EXPECT_TRUE(messages.shown.empty());
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("run1.tmcase")});

    // Start again from another case, then open the saved one.
    dlg.reset();
    Open();
    // 45 differs from the saved inclination, so the 0 expected below can only come from the file.
    Type(kIdInclination, QStringLiteral("45"));
    files.openPath = Path("run1.tmcase");
    Click(kIdOpen);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(Text(kIdXCells), QStringLiteral("41"));
    EXPECT_EQ(Text(kIdInclination), QStringLiteral("0"));
    EXPECT_EQ(Text(kIdComputingTime), time);
    EXPECT_EQ(dlg->m_param.m_fileName, "run1.txt");
    ASSERT_TRUE(dlg->m_data.m_valid);
    // No tolerance is needed: the same values added in the same order give the same double.
    EXPECT_EQ(FieldSum(dlg->m_data), sum);
    EXPECT_TRUE(dlg->m_view.View().HasData());
}

TEST_F(FileTest, OverwriteQuestionNamesTheReplacedFileAndNoKeepsIt)
{
    Open();
    CalculateSmallCase();
    // The existing file bears the name after the extension is replaced, not the chosen name
    // run1.txt. The question must name the file that would really be lost.
    WriteAll(Path("run1.tmcase"), "keep me");
    files.savePath = Path("run1.txt");
    messages.answer = false;
    Click(kIdSave);
    EXPECT_EQ(messages.asked,
              std::vector<std::string>{"The file \"run1.tmcase\" already exists.\nDo you want to overwrite it ?"});
    EXPECT_EQ(ReadAll(Path("run1.tmcase")), QByteArray("keep me"));

    // Clears the log of the first save, so that the count below covers the second save alone.
    messages = {};
    messages.answer = true;
    Click(kIdSave);
    EXPECT_EQ(messages.asked.size(), 1u);
    EXPECT_NE(ReadAll(Path("run1.tmcase")), QByteArray("keep me"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FileTest, FullStopInAFolderNameKeepsTheFileInThatFolder)
{
    Open();
    CalculateSmallCase();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("run.v2")));
    files.savePath = Path("run.v2/case");
    Click(kIdSave);
    EXPECT_TRUE(QFileInfo(Path("run.v2/case")).isFile());
    // This is where the file would land if the extension were cut at the last full stop of the
    // whole path.
    EXPECT_FALSE(QFileInfo::exists(Path("run.tmcase")));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FileTest, SaveNeedsTheFieldOfTheCaseAsShown)
{
    Open();
    files.savePath = Path("none.tmcase");
    Click(kIdSave);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"No data available, please calculate."});

    // A field of 41 cells, a case of 43 after Redraw: no file may pair them.
    CalculateSmallCase();
    Type(kIdXCells, QStringLiteral("43"));
    Click(kIdRedraw);
    messages = {};
    Click(kIdSave);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"No data available, please calculate."});
    EXPECT_FALSE(QFileInfo::exists(Path("none.tmcase")));
}

TEST_F(FileTest, SaveIntoAMissingFolderSaysItCannotWrite)
{
    Open();
    CalculateSmallCase();
    files.savePath = Path("missing/run1.txt");
    Click(kIdSave);
    // The message gives the name as chosen, without the folder and without the replaced extension.
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Cannot write to file run1.txt."});
}

TEST_F(FileTest, FailedLoadChangesNothing)
{
    Open();
    CalculateSmallCase();
    files.savePath = Path("good.tmcase");
    Click(kIdSave);
    const QByteArray good = ReadAll(Path("good.tmcase"));
    // The first half of a good file begins like a case file but ends too soon.
    WriteAll(Path("cut.tmcase"), good.left(good.size() / 2));

    // Another case in memory: 41 cells computed, inclination typed but not taken yet.
    const double sum = FieldSum(dlg->m_data);
    struct Case {
        const char* what;
        const char* file;
        const char* message; // start of it
    };
    const Case cases[] = {
        {"cut short", "cut.tmcase", ": not a readable case file: "},
        {"missing", "missing.tmcase", "Cannot open file "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages = {};
        // Typed again in each pass. If a failed load refilled the controls, this 30 would be gone
        // at the end of the pass.
        Type(kIdInclination, QStringLiteral("30"));
        files.openPath = Path(c.file);
        Click(kIdOpen);
        ASSERT_EQ(messages.shown.size(), 1u);
        // Only a part of the message is searched for, as the path in it changes with the temporary
        // folder. The path has its own check on the next line.
        EXPECT_NE(messages.shown[0].find(c.message), std::string::npos) << messages.shown[0];
        EXPECT_NE(messages.shown[0].find(Path(c.file).toStdString()), std::string::npos);
        EXPECT_TRUE(dlg->m_data.m_valid);
        EXPECT_EQ(FieldSum(dlg->m_data), sum);
        EXPECT_EQ(dlg->m_param.m_xCells, 41);
        EXPECT_EQ(dlg->m_param.m_fileName, "good.tmcase");
        EXPECT_EQ(Text(kIdInclination), QStringLiteral("30"));
    }
}

TEST_F(FileTest, StartUpArgumentOpensOneCaseFile)
{
    // Make a case file first.
    Open();
    CalculateSmallCase();
    files.savePath = Path("start.tmcase");
    Click(kIdSave);
    dlg.reset();

    struct Case {
        const char* what;
        QStringList extra;
        // Tells the two outcomes apart: 41 comes from the saved file and 201 from the default
        // case.
        const char* xCells;
        std::vector<std::string> shown;
    };
    const std::string missing = Path("missing.tmcase").toStdString();
    const Case cases[] = {
        {"one file", {Path("start.tmcase")}, "41", {}},
        {"missing file", {Path("missing.tmcase")}, "201", {"Cannot open file " + missing}},
        {"two arguments", {Path("start.tmcase"), Path("start.tmcase")}, "201", {}},
        {"none", {}, "201", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages = {};
        // The first argument is the program's name, so one extra argument is one file to open.
        // With two extra arguments the default case stays and no message appears.
        Open(QStringList{QStringLiteral("tallowmere")} + c.extra);
        EXPECT_EQ(Text(kIdXCells), QString::fromLatin1(c.xCells));
        EXPECT_EQ(messages.shown, c.shown);
        // The comparison with a std::string compares characters; two char pointers would compare
        // addresses.
        EXPECT_EQ(dlg->m_data.m_valid, c.xCells == std::string("41"));
        dlg.reset();
    }
}
} // namespace
