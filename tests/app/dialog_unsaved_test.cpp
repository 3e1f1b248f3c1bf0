// A computed field that no file holds: Quit, Enter, Esc, the close box and
// Open ask before it is lost, and ask nothing when there is nothing to lose.
#include <QFileInfo>
#include <QTemporaryDir>

#include "app_fixture.h"

namespace {
const std::string kQuestion = "The calculated field has not been saved. Quit anyway?";

enum class Way { Quit, Enter, Esc, CloseBox, Open };

struct WayCase {
    const char* what;
    Way way;
    int result; // how the dialog ends on Yes (Open: it stays open)
};
const WayCase kWays[] = {
    {"Quit", Way::Quit, QDialog::Accepted},      {"Enter in an entry", Way::Enter, QDialog::Accepted},
    {"Esc", Way::Esc, QDialog::Rejected},        {"close box", Way::CloseBox, QDialog::Rejected},
    {"Open", Way::Open, -1},
};

class UnsavedTest : public DialogTest {
protected:
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    void Do(Way way)
    {
        switch (way) {
        case Way::Quit: Click(kIdQuit); break;
        case Way::Enter: {
            QLineEdit* e = Entry(kIdInclination);
            e->setFocus();
            QTest::keyClick(e, Qt::Key_Return);
            break;
        }
        case Way::Esc: QTest::keyClick(dlg.get(), Qt::Key_Escape); break;
        case Way::CloseBox: dlg->close(); break;
        case Way::Open: Click(kIdOpen); break;
        }
    }
};

TEST_F(UnsavedTest, NoKeepsTheDialogAndTheComputedField)
{
    Open();
    CalculateSmallCase();
    const FieldCell* grid = dlg->m_data.m_grid;
    for (const WayCase& c : kWays) {
        SCOPED_TRACE(c.what);
        // A valid entry not taken yet: No leaves the case without it.
        Type(kIdBurialDepth, QStringLiteral("30"));
        messages = {};
        messages.answer = false;
        Do(c.way);
        EXPECT_EQ(messages.asked, std::vector<std::string>{kQuestion});
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(dlg->m_data.m_valid);
        EXPECT_EQ(dlg->m_data.m_grid, grid);
        EXPECT_EQ(dlg->m_param.m_burialDepth, 50);
        EXPECT_EQ(Text(kIdBurialDepth), QStringLiteral("30"));
        EXPECT_TRUE(files.offered.empty());
    }
}

TEST_F(UnsavedTest, YesGoesOn)
{
    for (const WayCase& c : kWays) {
        if (c.way == Way::Open)
            continue; // tried before each of the others
        SCOPED_TRACE(c.what);
        Open();
        CalculateSmallCase();
        // Open: the file dialog comes next (and is cancelled here, so the
        // field stays and is still not saved).
        messages = {};
        files = {};
        messages.answer = true;
        Do(Way::Open);
        EXPECT_EQ(messages.asked, std::vector<std::string>{kQuestion});
        EXPECT_EQ(files.offered.size(), 1u);
        EXPECT_TRUE(dlg->isVisible());

        messages.asked.clear();
        Do(c.way);
        EXPECT_EQ(messages.asked, std::vector<std::string>{kQuestion});
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), c.result);
        EXPECT_EQ(dlg->m_data.m_grid, nullptr);
        dlg.reset();
    }
}

TEST_F(UnsavedTest, NothingToLoseAsksNothing)
{
    // Makes a file to open first.
    Open();
    CalculateSmallCase();
    files.savePath = Path("saved.tmcase");
    Click(kIdSave);
    ASSERT_TRUE(QFileInfo::exists(Path("saved.tmcase")));
    dlg.reset();

    enum class Before { Nothing, Saved, Opened, StartedWithFile, Cancelled };
    struct Case {
        const char* what;
        Before before;
        Way end; // after Open, which asks nothing either, the dialog ends this way
    };
    const Case cases[] = {
        {"no field", Before::Nothing, Way::Quit},
        {"saved since computed", Before::Saved, Way::Esc},
        {"opened from a file", Before::Opened, Way::Enter},
        {"opened at start-up", Before::StartedWithFile, Way::CloseBox},
        {"cancelled run", Before::Cancelled, Way::Quit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before == Before::StartedWithFile)
            Open({QStringLiteral("tallowmere"), Path("saved.tmcase")});
        else
            Open();
        switch (c.before) {
        case Before::Nothing:
        case Before::StartedWithFile: break;
        case Before::Saved:
            CalculateSmallCase();
            files.savePath = Path("again.tmcase");
            Click(kIdSave);
            ASSERT_TRUE(QFileInfo::exists(Path("again.tmcase")));
            break;
        case Before::Opened:
            files.openPath = Path("saved.tmcase");
            Click(kIdOpen);
            ASSERT_TRUE(dlg->m_data.m_valid);
            break;
        case Before::Cancelled:
            // The default case runs long enough to be stopped early.
            WatchRunEnd();
            Click(kIdCalculate);
            Click(kIdCancel);
            ASSERT_TRUE(WaitForRunEnd());
            ASSERT_FALSE(dlg->m_data.m_valid);
            break;
        }
        messages = {};
        files = {};
        Do(Way::Open);
        EXPECT_TRUE(messages.asked.empty());
        EXPECT_EQ(files.offered.size(), 1u);
        Do(c.end);
        EXPECT_TRUE(messages.asked.empty());
        EXPECT_FALSE(dlg->isVisible());
        dlg.reset();
    }
}

TEST_F(UnsavedTest, AFieldComputedAfterOpeningOrAFailedSaveStillAsks)
{
    struct Case {
        const char* what;
        const char* savePath; // a save tried after the run, or nullptr
        bool openFirst;
    };
    const Case cases[] = {
        {"computed after opening", nullptr, true},
        {"save into a missing folder", "missing/run.tmcase", false},
    };
    Open();
    CalculateSmallCase();
    files.savePath = Path("saved.tmcase");
    Click(kIdSave);
    dlg.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        if (c.openFirst) {
            files.openPath = Path("saved.tmcase");
            Click(kIdOpen);
            ASSERT_TRUE(dlg->m_data.m_valid);
        }
        CalculateSmallCase();
        if (c.savePath) {
            files.savePath = Path(c.savePath);
            Click(kIdSave);
            ASSERT_FALSE(messages.shown.empty());
        }
        messages = {};
        Click(kIdQuit);
        EXPECT_EQ(messages.asked, std::vector<std::string>{kQuestion});
        EXPECT_TRUE(dlg->isVisible());
        dlg.reset();
    }
}
} // namespace
