#pragma once
// The main dialog: every object of the program lives in it, from the
// progress bar to the field view; its commands enter, calculate, show, save,
// open and print a case.
#include <QDialog>
#include <QIcon>
#include <QStringList>
#include <QRect>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_messages.h"
#include "app/dialog_anchors.h"
#include "app/field_view.h"
#include "app/file_chooser.h"
#include "app/print_dlg_m.h"
#include "app/text_progress_ctrl.h"
#include "app/ui_notify.h"
#include "case/aparam.h"
#include "fdtd/store/adata.h"
#include "fdtd/fdtd.h"
#include "view/resources.h"

class QLineEdit;
class QComboBox;
class QCheckBox;

// What the dialog shows its user through; null members get the real
// message boxes, file dialogs and print dialog. Tests give their own.
struct DialogServices {
    IAppMessages* messages = nullptr;
    IFileChooser* files = nullptr;
    IPrintChooser* printing = nullptr;
    // The room the dialog may open in; none: the screen's available area.
    std::optional<QRect> availableArea;
};

class CBrackenholtDlg : public QDialog {
    Q_OBJECT
public:
    // `arguments` are the program's arguments after Qt has taken its own;
    // with exactly one besides the program, that case file is opened.
    explicit CBrackenholtDlg(const QStringList& arguments, DialogServices services = {},
                             QWidget* parent = nullptr);
    ~CBrackenholtDlg() override;

    // The control of template id `id` (nullptr for none).
    QWidget* Control(int id) const;

    // Loads a case file, validates it and shows it; false when it could not
    // be read or did not pass validation. A failed read changes nothing.
    bool LoadCase(const QString& path);

    // Data exchange: toward the controls (false) or from them (true).
    // From the controls it stops at the first integer entry that cannot be
    // read ("Enter an integer.") and returns false.
    bool UpdateData(bool fromControls);

    // Members, in construction order (destroyed in reverse).
    QIcon m_icon;
    CTextProgressCtrl m_progress;
    CResources m_resources;
    CAParam m_param;
    CAData m_data;
    CUiNotify m_notify; // receives the run's messages: outlives the engine
    CFDTD m_engine;
    CFieldView m_view;
    bool m_closing = false;
    // Set when a run leaves a computed field, cleared when that field is
    // saved or another is read from a file.
    bool m_fieldUnsaved = false;

signals:
    // A run's completion message has been handled.
    void RunEnded();

public slots:
    void accept() override; // Quit (button, Enter)
    void reject() override; // Close (close box, Esc)

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    // The smallest size, and the size to open at in `availableArea` (or on
    // the screen): the template's where it fits.
    void FitToScreen(const std::optional<QRect>& availableArea);
    // Every control and the view at their places for the dialog's size.
    void PlaceControls();
    void ConnectCommands();
    // Runs a command handler and reports what it throws.
    void Guarded(void (CBrackenholtDlg::*command)());
    void OnInitDialog(const QStringList& arguments);
    void ShowAbout();

    // After every successful validation: layout, controls, redraw.
    bool ValidateCase();
    void RedrawEntries();

    // Parameter entry.
    void OnDisplayChanged();
    void OnAntennasChanged();
    void OnRedraw();
    void OnPresentation();
    void OnFieldMap();
    // Run control.
    void OnCalculate();
    void OnCancel();
    void OnRunMessage(uint32_t id);
    void OnRunProgress();
    void OnRunDone();
    // Case files and printing.
    void OnSave();
    void OnOpen();
    void OnPrint();

    // Shows "Please wait for the calculation to complete." when a run is
    // active and returns true then.
    bool RefuseWhileRunning();
    // While a run is active the entries and the commands that read the case
    // (Calculate, Save, Open, Print, Redraw) are disabled; the progress
    // displays, Cancel, Quit and the display choices stay.
    void EnableForRun(bool running);
    // Waits for a running calculation to end (Quit, Close).
    void StopRunAndWait();
    // Before Quit, Close and Open: true when no computed field would be
    // lost, or when the user answers Yes to losing it.
    bool MayDiscardField();

    bool ReadInt(int id, int32_t& field);
    void WriteInt(int id, int32_t value);
    QLineEdit* Entry(int id) const;
    QComboBox* Selector(int id) const;

    std::unique_ptr<CMessageBoxes> m_ownMessages;
    std::unique_ptr<CFileDialogs> m_ownFiles;
    std::unique_ptr<CPrintDialogs> m_ownPrinting;
    IAppMessages* m_messages;
    IFileChooser* m_files;
    IPrintChooser* m_printing;
    std::map<int, QWidget*> m_controls;
    // Every control and the view with its rectangle at the template's size
    // and the edges it keeps to.
    std::vector<QWidget*> m_placedWidgets;
    std::vector<AnchoredRect> m_placedRects;
    QSize m_templateSize;
    // The part of the left and top margins a smaller dialog gives up.
    QSize m_marginGivenUp;
};
