// Run control through the buttons: a small case calculated to the end,
// Cancel, the entries and commands disabled during a run, progress steps,
// Quit and Close during a run, runs whose threads cannot start.
#include <QRegularExpression>
#include <chrono>
#include <thread>

#include "app_fixture.h"
#include "platform/threads.h"

namespace {
TEST_F(DialogTest, CalculateRunsToTheEndAndShowsTheResult)
{
    Open();
    EnterSmallCase();
    WatchRunEnd();
    Click(kIdCalculate);
    EXPECT_TRUE(dlg->m_view.View().RunActive() || ended);
    ASSERT_TRUE(WaitForRunEnd());

    const int steps = dlg->m_param.m_stepCount;
    ASSERT_GT(steps, 0);
    EXPECT_EQ(Text(kIdStep), QString::number(steps));
    EXPECT_EQ(Text(kIdStepCount), QString::number(steps));
    EXPECT_EQ(dlg->m_progress.GetPos(), 100);
    EXPECT_EQ(dlg->m_progress.DisplayText(), QStringLiteral("100 %"));
    // Minutes, an apostrophe, a blank, seconds with three decimals and the double-quote sign.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+' \\d+\\.\\d{3}\"$")).match(Text(kIdComputingTime)).hasMatch())
        << Text(kIdComputingTime).toStdString();
    EXPECT_EQ(Text(kIdComputingTime).toStdString(), dlg->m_param.m_computingTime);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+' \\d+\\.\\d{8}\"$"))
                    .match(QString::fromStdString(dlg->m_engine.m_timer.text))
                    .hasMatch());
    EXPECT_FALSE(dlg->m_engine.m_timer.active);
    EXPECT_TRUE(dlg->m_data.m_valid);
    EXPECT_FALSE(dlg->m_view.View().RunActive());
    EXPECT_TRUE(dlg->m_view.View().HasData());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DialogTest, CancelEndsTheRunWithItsMessage)
{
    Open();
    EnterSmallCase();
    WatchRunEnd();
    Click(kIdCalculate);
    Click(kIdCancel);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(messages.shown, std::vector<std::string>{"The simulation has been cancelled."});
    // Unless the last step had already completed, the grid is released.
    if (dlg->m_engine.m_step < dlg->m_param.m_stepCount) {
        EXPECT_FALSE(dlg->m_data.m_valid);
        EXPECT_EQ(dlg->m_data.m_grid, nullptr);
    }
    EXPECT_FALSE(dlg->m_engine.m_cancel);
    EXPECT_FALSE(Text(kIdComputingTime).isEmpty());

    // Cancel with no run has no visible effect; the next run is not cancelled.
    messages = {};
    Click(kIdCancel);
    EXPECT_TRUE(messages.shown.empty());
    WatchRunEnd();
    Click(kIdCalculate);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(dlg->m_data.m_valid);
}

// The entries and the commands a run forbids, and what stays usable.
const std::vector<int>& EntryIds()
{
    static const std::vector<int> ids = {
        kIdCellSize,   kIdXCells,     kIdYCells,     kIdZCells,      kIdSoilDepth,   kIdSoilMu,    kIdSoilEps,
        kIdSoilSigma,  kIdSnow0Depth, kIdSnow0Mu,    kIdSnow0Eps,    kIdSnow0Sigma,  kIdSnow1Depth, kIdSnow1Mu,
        kIdSnow1Eps,   kIdSnow1Sigma, kIdSnow2Depth, kIdSnow2Mu,     kIdSnow2Eps,    kIdSnow2Sigma, kIdAirDepth,
        kIdAirMu,      kIdAirEps,     kIdAirSigma,   kIdBurialDepth, kIdInclination, kIdElevation,
    };
    return ids;
}
constexpr int kForbiddenCommands[] = {kIdCalculate, kIdSave, kIdOpen, kIdPrint, kIdRedraw};
constexpr int kAlwaysEnabled[] = {kIdCancel,       kIdQuit, kIdViewPlane, kIdProfileMode,   kIdAntennas,
                                  kIdPresentation, kIdStep, kIdStepCount, kIdComputingTime, kIdProgress};

// The default case runs for seconds: long enough to try every command.
TEST_F(DialogTest, EntriesAndCommandsThatReadTheCaseAreDisabledDuringARun)
{
    Open();
    WatchRunEnd();
    Click(kIdCalculate);
    ASSERT_TRUE(dlg->m_engine.m_running) << "the default case ended too soon for this test";
    for (int id : EntryIds())
        EXPECT_FALSE(dlg->Control(id)->isEnabled()) << id;
    for (int id : kAlwaysEnabled)
        EXPECT_TRUE(dlg->Control(id)->isEnabled()) << id;
    files.savePath = QStringLiteral("/nonexistent/never.tmcase");
    files.openPath = QStringLiteral("/nonexistent/never.tmcase");
    for (int id : kForbiddenCommands) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(dlg->Control(id)->isEnabled());
        messages = {};
        Click(id);
        EXPECT_TRUE(messages.shown.empty());
    }
    EXPECT_TRUE(files.offered.empty());
    EXPECT_EQ(printing.calls, 0);
    // Typing is refused; display choices are taken without touching what
    // the run reads.
    const CAParam before = dlg->m_param;
    Type(kIdXCells, QStringLiteral("21"));
    EXPECT_EQ(Text(kIdXCells), QString::number(before.m_xCells));
    Choose(kIdViewPlane, 1);
    EXPECT_EQ(dlg->m_param.m_viewPlane, 1);
    EXPECT_EQ(dlg->m_param.m_xCells, before.m_xCells);
    Click(kIdCancel);
    ASSERT_TRUE(WaitForRunEnd());
    for (int id : EntryIds())
        EXPECT_TRUE(dlg->Control(id)->isEnabled()) << id;
    for (int id : kForbiddenCommands)
        EXPECT_TRUE(dlg->Control(id)->isEnabled()) << id;
}

TEST_F(DialogTest, ProgressStepsChangeOnlyTheProgressGroup)
{
    Open();
    WatchRunEnd();
    Click(kIdCalculate);
    ASSERT_TRUE(dlg->m_engine.m_running) << "the default case ended too soon for this test";
    // A text the case does not hold: a step that showed the case again
    // would replace it.
    Entry(kIdBurialDepth)->setText(QStringLiteral("150"));
    const int stepCount = dlg->m_param.m_stepCount;
    ASSERT_TRUE(QTest::qWaitFor([this] { return Text(kIdStep).toInt() >= 3; }, 20000));
    EXPECT_EQ(Text(kIdBurialDepth), QStringLiteral("150"));
    EXPECT_EQ(Text(kIdStepCount), QString::number(stepCount));
    Click(kIdCancel);
    ASSERT_TRUE(WaitForRunEnd());
}

TEST_F(DialogTest, EveryEndOfARunEnablesTheControlsAgain)
{
    struct Case {
        const char* what;
        bool cancel;
        int refusedLaunch; // -1: none; otherwise successful launches before the refused one
        const char* shown; // the message at the end, or nullptr
    };
    const Case cases[] = {
        {"done", false, -1, nullptr},
        {"cancelled", true, -1, "The simulation has been cancelled."},
        {"worker refused", false, 1, "Running the simulation failed."},
        {"run thread refused", false, 0, "Running the simulation failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        EnterSmallCase();
        WatchRunEnd();
        if (c.refusedLaunch >= 0)
            InjectThreadLaunchFailures(c.refusedLaunch, 1);
        Click(kIdCalculate);
        if (c.cancel)
            Click(kIdCancel);
        if (c.refusedLaunch != 0) {
            ASSERT_TRUE(WaitForRunEnd());
        }
        InjectThreadLaunchFailures(0, 0);
        EXPECT_EQ(messages.shown, c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
        for (int id : EntryIds())
            EXPECT_TRUE(dlg->Control(id)->isEnabled()) << id;
        for (int id : kForbiddenCommands)
            EXPECT_TRUE(dlg->Control(id)->isEnabled()) << id;
        dlg.reset();
        messages = {};
    }
}

TEST_F(DialogTest, QuitAndCloseDuringARunWaitForItAndEndQuietly)
{
    struct Case {
        const char* what;
        int id; // 0: Esc, -1: the window's close box
        int result;
    };
    const Case cases[] = {{"Quit", kIdQuit, QDialog::Accepted},
                          {"Esc", 0, QDialog::Rejected},
                          {"close box", -1, QDialog::Rejected}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        Click(kIdCalculate);
        if (c.id > 0)
            Click(c.id);
        else if (c.id == 0)
            QTest::keyClick(dlg.get(), Qt::Key_Escape);
        else
            dlg->close(); // what the window manager's close asks for
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), c.result);
        EXPECT_FALSE(dlg->m_engine.m_running);
        EXPECT_FALSE(dlg->m_engine.m_runThread.joinable());
        EXPECT_EQ(dlg->m_data.m_grid, nullptr);
        // The stopped run's completion message shows nothing.
        QApplication::processEvents();
        EXPECT_TRUE(messages.shown.empty());
        dlg.reset();
    }
}

TEST_F(DialogTest, QuitBeforeAnEndedRunIsReportedShowsNothingLater)
{
    Open();
    EnterSmallCase();
    Click(kIdCalculate);
    // Let the run end by itself without handling its messages.
    for (int n = 0; n < 2000 && dlg->m_engine.m_running; ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(dlg->m_engine.m_running);
    Click(kIdQuit);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    QApplication::processEvents();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(dlg->m_data.m_grid, nullptr);
    EXPECT_FALSE(dlg->m_data.m_valid);
}

TEST_F(DialogTest, QuitWithABadEntryDuringARunStaysOpenAndReportsTheStoppedRun)
{
    Open();
    WatchRunEnd();
    Click(kIdCalculate);
    ASSERT_TRUE(dlg->m_engine.m_running) << "the default case ended too soon for this test";
    // Typing is refused during a run; the program itself may still leave an
    // entry that cannot be read.
    Entry(kIdInclination)->setText(QString());
    Click(kIdQuit);
    EXPECT_EQ(messages.warned, std::vector<std::string>{"Enter an integer."});
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->m_engine.m_running);
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(messages.shown, std::vector<std::string>{"The simulation has been cancelled."});
    EXPECT_FALSE(dlg->m_closing);
    // The dialog goes on as before: a new run is reported again.
    Click(kIdCalculate);
    ended = false;
    Click(kIdCancel);
    ASSERT_TRUE(WaitForRunEnd());
}

TEST_F(DialogTest, RunsWhoseThreadsCannotStartAreReportedAsFailed)
{
    struct Case {
        const char* what;
        int skip; // successful launches before the refused one
    };
    // The run thread itself, then the first worker of the run.
    for (const Case& c : {Case{"run thread", 0}, Case{"worker", 1}}) {
        SCOPED_TRACE(c.what);
        Open();
        EnterSmallCase();
        WatchRunEnd();
        InjectThreadLaunchFailures(c.skip, 1);
        Click(kIdCalculate);
        if (c.skip > 0) {
            ASSERT_TRUE(WaitForRunEnd());
        }
        InjectThreadLaunchFailures(0, 0);
        EXPECT_EQ(messages.shown, std::vector<std::string>{"Running the simulation failed."});
        EXPECT_FALSE(dlg->m_data.m_valid);
        EXPECT_FALSE(dlg->m_engine.m_timer.active);
        EXPECT_FALSE(dlg->m_engine.m_running);
        EXPECT_FALSE(dlg->m_view.View().RunActive());
        dlg.reset();
        messages = {};
    }
}
} // namespace
