// Print through the button into a PDF file, as a user without a printer
// prints: one page with the view and the parameter block.
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>

#include "app_fixture.h"

namespace {
// Prints through the dialog's button with the print chooser replaced, then reads the resulting PDF
// back with the poppler command line tools. The recorded job settings are checked first, then the
// page count from pdfinfo and the words from pdftotext. The other tests cover a cancelled chooser
// and the presets that PreparePrinter gives a printer before the print dialog is built on it.
QString RunTool(const QString& tool, const QStringList& arguments)
{
    QProcess p;
    p.start(tool, arguments);
    // Waits at most 20 seconds. A tool that does not start or finish gives an empty text, so the
    // searches in it fail and the test does not hang.
    if (!p.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PrintTest : public DialogTest {
protected:
    QTemporaryDir dir;
};

TEST_F(PrintTest, PrintsOnePageWithTheParameterBlock)
{
    // Without the tool the PDF cannot be read back, so the test is skipped and not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    Open();
    CalculateSmallCase();
    Type(kIdInclination, QStringLiteral("30")); // taken, not validated
    printing.pdfPath = dir.filePath(QStringLiteral("page.pdf"));
    Click(kIdPrint);
    ASSERT_EQ(printing.calls, 1);
    EXPECT_EQ(printing.docName, QStringLiteral("Bracken Holt.pdf"));
    EXPECT_TRUE(printing.portrait);
    EXPECT_TRUE(printing.colour);
    ASSERT_TRUE(QFileInfo(printing.pdfPath).size() > 0);
    EXPECT_EQ(dlg->m_param.m_inclination, 30);

    const QString info = RunTool(QStringLiteral("pdfinfo"), {printing.pdfPath});
    // The line break after the 1 matters: without it 10 or 12 pages would match too.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    // The final "-" sends the text to standard output, where RunTool picks it up.
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), printing.pdfPath,
                                                               QStringLiteral("-")});
    for (const char* expected : {"File:", "Tallowmere 000.tmcase", "Yee Cell Size", "X Cells", "41",
                                 "Dipole Inclination", "30 deg", "Iteration Steps", "Computing Time", "Soil"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(dlg->m_param.m_computingTime)));
}

TEST_F(PrintTest, ACancelledPrintDialogPrintsNothing)
{
    // Stands for a user who closes the print dialog with Cancel.
    class Cancelling : public IPrintChooser {
    public:
        bool Choose(QWidget*, QPrinter&) override { return false; }
    } cancelling;
    DialogServices services;
    services.messages = &messages;
    services.printing = &cancelling;
    EnsureQApplication();
    // The dialog is built here by hand and not through Open, so that it gets the cancelling
    // chooser.
    CBrackenholtDlg d({QStringLiteral("tallowmere")}, services);
    QTest::mouseClick(qobject_cast<QPushButton*>(d.Control(kIdPrint)), Qt::LeftButton);
    // Cancelling is a choice and not an error, so no message may appear.
    EXPECT_TRUE(messages.shown.empty());
}
} // namespace

namespace {
TEST(PrintDialog, OpensPresetForOnePortraitColourPage)
{
    EnsureQApplication();
    QPrinter printer(QPrinter::HighResolution);
    // The printer starts with the opposite settings, so portrait and colour below can only come
    // from PreparePrinter.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setColorMode(QPrinter::GrayScale);
    PreparePrinter(printer);
    CPrintDlgM dialog(&printer);
    EXPECT_EQ(dialog.m_orientation, 1);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(printer.colorMode(), QPrinter::Color);
    EXPECT_EQ(printer.docName(), QStringLiteral("Bracken Holt.pdf"));
    EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintPageRange));
    EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintSelection));
    EXPECT_TRUE(dialog.testOption(QAbstractPrintDialog::PrintToFile));
    EXPECT_EQ(dialog.minPage(), 1);
    EXPECT_EQ(dialog.maxPage(), 1);
    // Checked only on a machine without printers, where the output goes to a PDF file from the
    // start.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        // No printer: the dialog offers PDF output into a file of the job's name.
        EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
        EXPECT_TRUE(printer.outputFileName().endsWith(QStringLiteral("/Bracken Holt.pdf")));
    }
}
} // namespace
