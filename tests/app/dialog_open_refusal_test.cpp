// Open refuses a case file whose case fails the rules of a case, with the
// rule's message, and keeps the case, the grid with its field, the entries
// and the view's picture as they were; a good file still opens.
#include <QFile>
#include <QImage>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>

#include "app_fixture.h"
#include "case/case_fields.h"
#include "fdtd/store/case_file.h"

namespace {

// Builds case files that break one rule or another, opens them through the dialog and checks that
// nothing in memory has moved. SaveChanged loads the good file into a case of its own, alters it
// and saves it under a new name; WithCellCounts patches the bytes where saving would refuse.
// Before the refused files are opened, the state is recorded as case text, grid address, entry
// texts and picture, and it is compared again after each one. All this needs good.tmcase, so each
// test calculates and saves it first.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every member of a case as text, to tell whether anything changed.
class TextSink : public ICaseFieldSink {
public:
    void Int(const std::string& name, long long value) override { m_out << name << '=' << value << '\n'; }
    void Bool(const std::string& name, bool value) override { m_out << name << '=' << value << '\n'; }
    void Float(const std::string& name, float value) override { m_out << name << '=' << value << '\n'; }
    void Double(const std::string& name, double value) override { m_out << name << '=' << value << '\n'; }
    void Text(const std::string& name, const std::string& value) override
    {
        m_out << name << '=' << value << '\n';
    }
    // The brackets around the layers write nothing; the line with the layer's number is enough to
    // tell the layers apart.
    void BeginLayers() override {}
    void BeginLayer(int n) override { m_out << "layer " << n << '\n'; }
    void EndLayer() override {}
    void EndLayers() override {}
    std::string Str() const { return m_out.str(); }

private:
    // Comparing text also copes with a value that is not a number. It is written as a word, so it
    // shows up as a change, and two such values would still compare equal.
    std::ostringstream m_out;
};

std::string CaseText(const CAParam& p)
{
    TextSink sink;
    WriteCaseFields(p, sink);
    return sink.Str();
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Int32Bytes(int32_t v)
{
    char b[4];
    std::memcpy(b, &v, 4); // the case file is little-endian, as is the host
    // The length is given because the bytes contain zeros: 41 is stored as 41, 0, 0, 0, and a
    // plain C string would end after the first byte.
    return QByteArray(b, 4);
}

// The case file with its stored cell counts (x, y, z) replaced: the bytes
// that the saving of a case of such counts refuses to write.
QByteArray WithCellCounts(QByteArray bytes, int x, int y, int z, int nx, int ny, int nz)
{
    // Searches for the three counts as one run of 12 bytes, since a single 41 could easily occur
    // elsewhere in the file.
    const QByteArray from = Int32Bytes(x) + Int32Bytes(y) + Int32Bytes(z);
    const qsizetype at = bytes.indexOf(from);
    EXPECT_GE(at, 0);
    // A second match would leave it open which place holds the counts, so the test fails if there
    // is one.
    EXPECT_EQ(bytes.indexOf(from, at + 1), -1) << "the cell counts occur more than once";
    if (at >= 0)
        bytes.replace(at, from.size(), Int32Bytes(nx) + Int32Bytes(ny) + Int32Bytes(nz));
    return bytes;
}

class OpenRefusalTest : public DialogTest {
protected:
    QTemporaryDir dir;
    QString Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)); }

    // The good file with one change to its case, saved as `name`.
    QString SaveChanged(const std::string& name, const std::function<void(CAParam&)>& change)
    {
        // A separate case and grid are used, so that making the file leaves the dialog's own state
        // alone.
        CAParam param;
        CAData data;
        data.m_param = &param;
        LoadCaseFile(Path("good.tmcase").toStdString(), param, data);
        // The change goes straight into the members after loading, past the entries of the dialog,
        // so the file can hold values that Open has to refuse.
        change(param);
        const QString path = Path(name);
        SaveCaseFile(path.toStdString(), param, data);
        return path;
    }

    // The order of the entries is the same from call to call while the dialog lives, so two lists
    // can be compared item by item.
    std::vector<QString> EntryTexts() const
    {
        std::vector<QString> texts;
        for (const QLineEdit* e : dlg->findChildren<QLineEdit*>())
            texts.push_back(e->text());
        return texts;
    }
    // Renders the view anew, so a change in what it would draw shows even if the screen has not
    // been updated.
    QImage Picture() const { return dlg->m_view.Widget()->grab().toImage(); }
};

TEST_F(OpenRefusalTest, RefusedFileKeepsCaseGridEntriesAndPicture)
{
    Open();
    CalculateSmallCase();
    files.savePath = Path("good.tmcase");
    Click(kIdSave);
    ASSERT_TRUE(messages.shown.empty());
    const QByteArray good = ReadAll(Path("good.tmcase"));

    struct Case {
        const char* what;
        // Called in the loop just before the file is opened. It writes the bad file and returns
        // its path.
        std::function<QString()> make;
        std::string message; // the whole message, or its end after the path
        bool afterPath;
    };
    // The rows with two faults also fix which message appears: a bad angle beside a bad
    // inclination or cell size must be reported through the entry's rule. The rows on cell counts
    // fail while the file is read, so their message begins with the path. Where x is made even, y
    // is changed with it, from 41 and 41 to 42 and 42.
    const Case cases[] = {
        {"inclination 1000, its angle not a number",
         [&] {
             return SaveChanged("incl.tmcase", [](CAParam& p) {
                 p.m_inclination = 1000;
                 p.m_inclinationRad = kNaN;
             });
         },
         "0° <= Dipole Inclination <= 90°", false},
        {"cell size 0, the angle infinite",
         [&] {
             return SaveChanged("cell0.tmcase", [](CAParam& p) {
                 p.m_cellSizeCm = 0;
                 p.m_inclinationRad = std::numeric_limits<double>::infinity();
             });
         },
         "2 <= Yee Cell Size <= 20", false},
        {"cell size 21",
         [&] { return SaveChanged("cell21.tmcase", [](CAParam& p) { p.m_cellSizeCm = 21; }); },
         "2 <= Yee Cell Size <= 20", false},
        {"burial depth below the snow",
         [&] { return SaveChanged("burial.tmcase", [](CAParam& p) { p.m_burialDepth = 90; }); },
         "The burial depth must not exceed 70 cm", false},
        {"Snow 1 μr not a number",
         [&] {
             return SaveChanged("mu.tmcase", [](CAParam& p) { p.m_layers[kSnow1].m_muR = std::nanf(""); });
         },
         "1.0 <= Snow 1 μr <= 5.0", false},
        {"view plane out of the table",
         [&] { return SaveChanged("plane.tmcase", [](CAParam& p) { p.m_viewPlane = 7; }); },
         "0 <= View Plane <= 2", false},
        {"even x cells",
         [&] {
             const QString path = Path("even_x.tmcase");
             WriteAll(path, WithCellCounts(good, 41, 41, 21, 42, 42, 21));
             return path;
         },
         ": not a readable case file: Not a valid case file: x Cells is 42, it must be odd and between 21 "
         "and 401.",
         true},
        {"even z cells",
         [&] {
             const QString path = Path("even_z.tmcase");
             WriteAll(path, WithCellCounts(good, 41, 41, 21, 41, 41, 20));
             return path;
         },
         ": not a readable case file: Not a valid case file: z Cells is 20, it must be odd, between 21 and "
         "201 and at most 21.",
         true},
    };

    // The case in memory: the 41-cell field computed again and not saved
    // since, an inclination typed but not taken yet.
    WatchRunEnd();
    // The save above cleared the unsaved mark. A fresh run sets it again, which the assertion
    // below confirms, so that Open has a reason to ask.
    Click(kIdCalculate);
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_TRUE(dlg->m_fieldUnsaved);
    Type(kIdInclination, QStringLiteral("30"));
    const std::string caseBefore = CaseText(dlg->m_param);
    // Comparing the address shows that the grid was not exchanged. A successful load puts another
    // one in its place, as the next test expects.
    const FieldCell* gridBefore = dlg->m_data.m_grid;
    const std::vector<QString> entriesBefore = EntryTexts();
    const QImage pictureBefore = Picture();
    ASSERT_TRUE(dlg->m_data.m_valid);
    ASSERT_FALSE(pictureBefore.isNull());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.openPath = c.make();
        messages = {};
        // With a refusal here the file would not be opened at all, and its rules would not be
        // tested.
        messages.answer = true; // discard the unsaved field
        Click(kIdOpen);
        // The question must come back in each pass, because a refused file leaves the mark of the
        // unsaved field in place.
        EXPECT_EQ(messages.asked.size(), 1u); // the field was still unsaved
        const std::string expected =
            c.afterPath ? files.openPath->toStdString() + c.message : c.message;
        EXPECT_EQ(messages.shown, std::vector<std::string>{expected});
        EXPECT_EQ(CaseText(dlg->m_param), caseBefore);
        EXPECT_EQ(dlg->m_data.m_grid, gridBefore);
        EXPECT_TRUE(dlg->m_data.m_valid);
        EXPECT_TRUE(dlg->m_fieldUnsaved);
        EXPECT_EQ(EntryTexts(), entriesBefore);
        EXPECT_TRUE(Picture() == pictureBefore);
    }
}

TEST_F(OpenRefusalTest, GoodFileOpensAndItsStoredAngleIsWorkedOutAgain)
{
    Open();
    CalculateSmallCase();
    files.savePath = Path("good.tmcase");
    Click(kIdSave);
    // A valid inclination beside a stored angle that is not a number: the
    // rules work the angle out from the inclination.
    files.openPath = SaveChanged("angle.tmcase", [](CAParam& p) {
        p.m_inclination = 30;
        p.m_inclinationRad = kNaN;
    });
    const FieldCell* gridBefore = dlg->m_data.m_grid;
    // Typed but not taken into the case, so the 41 below shows that a successful load overwrites
    // the entries.
    Type(kIdXCells, QStringLiteral("43"));
    messages = {};
    Click(kIdOpen);
    EXPECT_TRUE(messages.asked.empty()); // the field was saved
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(Text(kIdInclination), QStringLiteral("30"));
    EXPECT_EQ(Text(kIdXCells), QStringLiteral("41"));
    EXPECT_EQ(dlg->m_param.m_inclination, 30);
    // The expected angle is worked out in float and only then widened, since the comparison is
    // exact. Worked out in double, 30° would also give about 0.5236 but could differ in the last
    // digits.
    EXPECT_EQ(dlg->m_param.m_inclinationRad, static_cast<double>(30.0f * 3.1415927f / 180.0f));
    // The name comes from the case stored in the file, not from the path opened: SaveChanged
    // copied the case of good.tmcase into angle.tmcase.
    EXPECT_EQ(dlg->m_param.m_fileName, "good.tmcase");
    EXPECT_NE(dlg->m_data.m_grid, gridBefore);
    EXPECT_TRUE(dlg->m_data.m_valid);
    // The grid must refer to the dialog's own case. A pointer to a case that lived only during the
    // load would dangle.
    EXPECT_EQ(dlg->m_data.m_param, &dlg->m_param);
    EXPECT_FALSE(dlg->m_fieldUnsaved);
    EXPECT_TRUE(dlg->m_view.View().HasData());
}

TEST_F(OpenRefusalTest, RefusedFileAtStartUpKeepsTheDefaultCase)
{
    Open();
    CalculateSmallCase();
    files.savePath = Path("good.tmcase");
    Click(kIdSave);
    const QString bad = SaveChanged("incl.tmcase", [](CAParam& p) {
        p.m_inclination = 1000;
        p.m_inclinationRad = kNaN;
    });
    // Ends the first dialog, so that the next one starts from the default case and not from the 41
    // cells in memory.
    dlg.reset();

    messages = {};
    Open(QStringList{QStringLiteral("tallowmere"), bad});
    EXPECT_EQ(messages.shown, std::vector<std::string>{"0° <= Dipole Inclination <= 90°"});
    EXPECT_EQ(Text(kIdXCells), QStringLiteral("201"));
    EXPECT_EQ(dlg->m_param.m_xCells, 201);
    EXPECT_EQ(dlg->m_param.m_inclination, 0);
    // A value that is not a number is unequal even to itself, so an ordinary comparison could not
    // detect it.
    EXPECT_FALSE(std::isnan(dlg->m_param.m_inclinationRad));
    EXPECT_FALSE(dlg->m_data.m_valid);
}

} // namespace
