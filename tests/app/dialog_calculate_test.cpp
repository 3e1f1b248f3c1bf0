// Calculate that cannot go ahead: an entry that cannot be read or a case
// that fails validation starts no run and leaves the progress group, the
// field and the map as the last run left them.
#include <QImage>

#include "app_fixture.h"

namespace {
struct FailingEntry {
    const char* what;
    int id;
    const char* text;   // typed into the entry
    const char* warned; // the exchange's complaint, or nullptr
    const char* shown;  // validation's message, or nullptr
};

TEST_F(DialogTest, FailedCalculateStartsNothingAndChangesNoDisplay)
{
    const FailingEntry cases[] = {
        {"empty Yee Cell Size", kIdCellSize, "", "Enter an integer.", nullptr},
        {"empty Inclination", kIdInclination, "", "Enter an integer.", nullptr},
        {"Yee Cell Size out of range", kIdCellSize, "21", nullptr, "2 <= Yee Cell Size <= 20"},
        {"even x Cells", kIdXCells, "42", nullptr, "The number of x Cells must be odd."},
        {"Inclination out of range", kIdInclination, "91", nullptr, "0\xc2\xb0 <= Dipole Inclination <= 90\xc2\xb0"},
    };
    Open();
    CalculateSmallCase();
    ASSERT_TRUE(dlg->m_data.m_valid);
    const QString step = Text(kIdStep);
    const QString stepCount = Text(kIdStepCount);
    const QString time = Text(kIdComputingTime);
    ASSERT_FALSE(time.isEmpty());
    const FieldCell* grid = dlg->m_data.m_grid;
    QWidget* view = dlg->m_view.Widget();
    const QImage map = view->grab().toImage();
    // Each case in turn, the entry put back after it: a failed Calculate
    // leaves nothing for the next one to see.
    for (const FailingEntry& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = Text(c.id);
        Type(c.id, QString::fromLatin1(c.text));
        messages = {};
        WatchRunEnd();
        Click(kIdCalculate);
        QApplication::processEvents();

        EXPECT_EQ(messages.warned, c.warned ? std::vector<std::string>{c.warned} : std::vector<std::string>{});
        EXPECT_EQ(messages.shown, c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
        EXPECT_FALSE(dlg->m_engine.m_running);
        EXPECT_FALSE(dlg->m_engine.m_runThread.joinable());
        EXPECT_FALSE(ended);
        EXPECT_EQ(Text(kIdStep), step);
        EXPECT_EQ(Text(kIdStepCount), stepCount);
        EXPECT_EQ(Text(kIdComputingTime), time);
        EXPECT_EQ(dlg->m_param.m_computingTime, time.toStdString());
        EXPECT_EQ(dlg->m_progress.GetPos(), 100);
        EXPECT_EQ(dlg->m_progress.DisplayText(), QStringLiteral("100 %"));
        EXPECT_TRUE(dlg->m_data.m_valid);
        EXPECT_EQ(dlg->m_data.m_grid, grid);
        // The map is drawn as before (the case may hold the typed values).
        EXPECT_EQ(view->grab().toImage(), map);
        // The entry keeps what was typed.
        EXPECT_EQ(Text(c.id), QString::fromLatin1(c.text));
        Type(c.id, before);
    }
}

TEST_F(DialogTest, CalculateAfterAFailedOneRunsWithTheMendedEntry)
{
    Open();
    EnterSmallCase();
    Type(kIdCellSize, QString());
    Click(kIdCalculate);
    EXPECT_EQ(messages.warned, std::vector<std::string>{"Enter an integer."});
    EXPECT_FALSE(dlg->m_engine.m_running);
    EXPECT_TRUE(Text(kIdComputingTime).isEmpty());

    Type(kIdCellSize, QStringLiteral("10"));
    WatchRunEnd();
    Click(kIdCalculate);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_TRUE(dlg->m_data.m_valid);
    EXPECT_EQ(dlg->m_data.m_nx, 41);
    EXPECT_EQ(messages.warned.size(), 1u);
}
} // namespace
