/*
 * Sets up the printer and shows the print dialog on it. The caller prepares the printer first,
 * then the chooser presets it again and runs the dialog on that same object, so the user's choices
 * are in the caller's printer when it returns.
 */
#include "app/print_dlg_m.h"

#include <QDir>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

CPrintDlgM::CPrintDlgM(QPrinter* printer, QWidget* parent) : QPrintDialog(printer, parent)
{
    // One page: from, to, minimum and maximum all 1. Setting the range
    // offers the range fields, so they are switched off afterwards.
    setMinMax(1, 1);
    setFromTo(1, 1);
    setOption(QAbstractPrintDialog::PrintPageRange, false);
    setOption(QAbstractPrintDialog::PrintSelection, false);
    setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    setOption(QAbstractPrintDialog::PrintToFile, true);
    setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    // The member's default of 1 is already in place here, so the first preset is portrait.
    PresetPrinter();
}

void CPrintDlgM::PresetPrinter()
{
    QPrinter* p = printer();
    // Any value other than 2 gives portrait.
    p->setPageOrientation(m_orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    p->setColorMode(QPrinter::Color);
}

void PreparePrinter(QPrinter& printer)
{
    const QString name = QString::fromUtf8(kPrintDocumentName);
    printer.setDocName(name);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setColorMode(QPrinter::Color);
    // A printer already set to PDF takes this path even where real printers exist; an output file
    // name it already has is kept.
    if (QPrinterInfo::availablePrinterNames().isEmpty() || printer.outputFormat() == QPrinter::PdfFormat) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        if (printer.outputFileName().isEmpty())
            printer.setOutputFileName(QDir::home().filePath(name));
    }
}

bool CPrintDialogs::Choose(QWidget* parent, QPrinter& printer)
{
    CPrintDlgM dialog(&printer, parent);
    dialog.m_orientation = 1;
    dialog.PresetPrinter();
    return dialog.exec() == QDialog::Accepted;
}
