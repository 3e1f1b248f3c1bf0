#pragma once
// What the desktop program's tests share: one QApplication on the offscreen
// platform, recorders for the dialog's messages, file and print dialogs, and
// a fixture that drives a live main dialog through its widgets.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_messages.h"
#include "app/brackenholt_dlg.h"
#include "app/dlg_template.h"
#include "app/file_chooser.h"
#include "app/print_dlg_m.h"

// The application object every widget needs; made once, on the test thread.
inline void EnsureQApplication()
{
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (!app) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
    }
}

class RecordingAppMessages : public IAppMessages {
public:
    void Show(const std::string& text) override { shown.push_back(text); }
    bool AskYesNo(const std::string& text) override
    {
        asked.push_back(text);
        return answer;
    }
    void Warn(const std::string& text) override { warned.push_back(text); }

    std::vector<std::string> shown;
    std::vector<std::string> asked;
    std::vector<std::string> warned;
    bool answer = false;
};

// Answers the file dialogs with preset paths; nothing means "cancelled".
class FakeFileChooser : public IFileChooser {
public:
    std::optional<QString> ChooseSave(QWidget*, const QString& initialName) override
    {
        offered.push_back(initialName);
        return savePath;
    }
    std::optional<QString> ChooseOpen(QWidget*, const QString& initialName) override
    {
        offered.push_back(initialName);
        return openPath;
    }
    std::optional<QString> savePath;
    std::optional<QString> openPath;
    std::vector<QString> offered;
};

// Confirms the print dialog with PDF output into `pdfPath`.
class PdfPrintChooser : public IPrintChooser {
public:
    bool Choose(QWidget*, QPrinter& printer) override
    {
        ++calls;
        docName = printer.docName();
        portrait = printer.pageLayout().orientation() == QPageLayout::Portrait;
        colour = printer.colorMode() == QPrinter::Color;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        return true;
    }
    QString pdfPath;
    QString docName;
    bool portrait = false;
    bool colour = false;
    int calls = 0;
};

// A small valid case (41 x 41 x 21 cells, about 150 steps): a run ends in a
// fraction of a second.
struct EntryText {
    int id;
    const char* text;
};
inline const std::vector<EntryText>& SmallCaseEntries()
{
    static const std::vector<EntryText> entries = {
        {kIdXCells, "41"},      {kIdZCells, "21"},      {kIdSoilDepth, "50"}, {kIdSnow0Depth, "30"},
        {kIdSnow1Depth, "10"},  {kIdSnow2Depth, "30"},  {kIdBurialDepth, "50"},
    };
    return entries;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQApplication(); }
    void TearDown() override { dlg.reset(); }

    CBrackenholtDlg& Open(const QStringList& arguments = {QStringLiteral("tallowmere")})
    {
        DialogServices services;
        services.messages = &messages;
        services.files = &files;
        services.printing = &printing;
        // A screen with room for the whole template (the offscreen
        // platform's own is 800 x 600).
        services.availableArea = QRect(0, 0, 1920, 1200);
        dlg = std::make_unique<CBrackenholtDlg>(arguments, services);
        dlg->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        return *dlg;
    }

    QLineEdit* Entry(int id) const { return qobject_cast<QLineEdit*>(dlg->Control(id)); }
    QString Text(int id) const { return Entry(id)->text(); }

    // Replaces an entry's text by typing, as a user would.
    void Type(int id, const QString& text)
    {
        QLineEdit* e = Entry(id);
        e->setFocus();
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Delete);
        if (!text.isEmpty())
            QTest::keyClicks(e, text);
    }
    void Click(int id)
    {
        auto* b = qobject_cast<QAbstractButton*>(dlg->Control(id));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Picks item `index` of a selector with the keyboard.
    void Choose(int id, int index)
    {
        auto* s = qobject_cast<QComboBox*>(dlg->Control(id));
        s->setFocus();
        while (s->currentIndex() < index)
            QTest::keyClick(s, Qt::Key_Down);
        while (s->currentIndex() > index)
            QTest::keyClick(s, Qt::Key_Up);
    }
    void EnterSmallCase()
    {
        for (const EntryText& e : SmallCaseEntries())
            Type(e.id, QString::fromLatin1(e.text));
    }
    // Waits for the completion message of the run that is going on.
    bool WaitForRunEnd(int timeoutMs = 20000)
    {
        if (ended)
            return true;
        return QTest::qWaitFor([this] { return ended; }, timeoutMs);
    }
    void WatchRunEnd()
    {
        ended = false;
        QObject::connect(dlg.get(), &CBrackenholtDlg::RunEnded, [this] { ended = true; });
    }
    // Enters the small case and calculates it to the end.
    void CalculateSmallCase()
    {
        EnterSmallCase();
        WatchRunEnd();
        Click(kIdCalculate);
        ASSERT_TRUE(WaitForRunEnd());
    }

    RecordingAppMessages messages;
    FakeFileChooser files;
    PdfPrintChooser printing;
    std::unique_ptr<CBrackenholtDlg> dlg;
    bool ended = false;
};
