#pragma once
// The print dialog of the Print command: Qt's print dialog, opened with the
// printer preset to portrait and colour, one page, no page range and no
// selection. Qt's print-to-file (PDF) stays available; it is how a user
// without a printer prints.
#include <QPrintDialog>
#include <cstdint>

class QPrinter;

class CPrintDlgM : public QPrintDialog {
    Q_OBJECT
public:
    explicit CPrintDlgM(QPrinter* printer, QWidget* parent = nullptr);

    // Paper orientation preset into the printer settings: 1 portrait, 2 landscape.
    int16_t m_orientation = 1;

    // Presets the printer from m_orientation and colour output; called by
    // the constructor, again when the orientation is changed before showing.
    void PresetPrinter();
};

// Prepares a printer for the Print command: the document name, portrait,
// colour, and, on a machine without any printer, PDF output into a file of
// that name in the home folder, so that the dialog has somewhere to print.
void PreparePrinter(QPrinter& printer);

// Shows the print dialog; true when the user confirmed it.
class IPrintChooser {
public:
    virtual ~IPrintChooser() = default;
    virtual bool Choose(QWidget* parent, QPrinter& printer) = 0;
};

class CPrintDialogs : public IPrintChooser {
public:
    bool Choose(QWidget* parent, QPrinter& printer) override;
};

// The print job's document name.
inline constexpr const char* kPrintDocumentName = "Bracken Holt.pdf";
