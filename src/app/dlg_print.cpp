// Printing: one page with the field view as on the screen and the parameter
// block.
#include <QPrinter>

#include "app/brackenholt_dlg.h"
#include "app/print_dlg_m.h"

void CBrackenholtDlg::OnPrint()
{
    if (RefuseWhileRunning())
        return;
    UpdateData(true); // the case is not validated
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer);
    if (!m_printing->Choose(this, printer))
        return;
    m_view.Print(printer);
}
