#include "app/brackenholt_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <new>

#include "app/about_dlg.h"
#include "app/app_icon.h"
#include "app/dialog_font.h"
#include "app/dialog_units.h"
#include "app/digits_only_filter.h"
#include "app/dlg_template.h"
#include "app/real_number_filter.h"
#include "case/layer_text.h"
#include "case/validate.h"

namespace {
// The system menu's About entry; a Linux desktop gives a dialog no system
// menu, so it is offered in the dialog's context menu and on F1.
constexpr const char* kAboutEntry = "&About Brackenholt...";
// The least room kept between two controls that close on each other when
// the dialog is made smaller, in dialog units.
constexpr int kControlGapDu = 4;
// Of the margins left of and above the view and the controls, what a dialog
// narrower or lower than the template gives up before the view shrinks, in
// dialog units: the rest is as wide as the gap between two groups.
constexpr int kMarginGivenUpXDu = 16;
constexpr int kMarginGivenUpYDu = 12;
// The window manager's frame and title bar around the dialog, not known
// before it is shown: the room Qt's dialogs allow for them too.
constexpr QSize kFrameAllowance(10, 40);
} // namespace

CBrackenholtDlg::CBrackenholtDlg(const QStringList& arguments, DialogServices services, QWidget* parent)
    : QDialog(parent),
      m_icon(MainIcon()),
      m_progress(nullptr, 0, 100),
      m_notify(this, [this](uint32_t id) { OnRunMessage(id); })
{
    m_ownMessages = std::make_unique<CMessageBoxes>(this);
    m_messages = services.messages ? services.messages : m_ownMessages.get();
    m_ownFiles = std::make_unique<CFileDialogs>();
    m_files = services.files ? services.files : m_ownFiles.get();
    m_ownPrinting = std::make_unique<CPrintDialogs>();
    m_printing = services.printing ? services.printing : m_ownPrinting.get();
    m_closing = false;

    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromUtf8(kDialogCaption));
    setFont(DialogFont());
    setSizeGripEnabled(false);
    BuildControls();
    ConnectCommands();
    OnInitDialog(arguments);
    FitToScreen(services.availableArea);
}

CBrackenholtDlg::~CBrackenholtDlg()
{
    // The run thread writes into the grid until it ends.
    m_engine.StopAndWait();
}

QWidget* CBrackenholtDlg::Control(int id) const
{
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

QLineEdit* CBrackenholtDlg::Entry(int id) const
{
    return qobject_cast<QLineEdit*>(Control(id));
}

QComboBox* CBrackenholtDlg::Selector(int id) const
{
    return qobject_cast<QComboBox*>(Control(id));
}

void CBrackenholtDlg::BuildControls()
{
    const DialogBaseUnits du = BaseUnitsOf(font());
    resize(MapDialogRect(du, 0, 0, kDialogWidthDu, kDialogHeightDu).size());
    auto* digits = new CDigitsOnlyFilter(this);
    // μr and εr are at least 1: no minus sign before the number.
    auto* positiveReal = new CRealNumberFilter(this);

    std::vector<QWidget*> groups;
    for (const TemplateControl& c : MainDialogTemplate()) {
        const QRect r = MapDialogRect(du, c.x, c.y, c.width, c.height);
        const QString text = QString::fromUtf8(c.text ? c.text : "");
        QWidget* w = nullptr;
        switch (c.kind) {
        case ControlKind::Group: {
            auto* g = new QGroupBox(text, this);
            // The frame line runs through the middle of the title, as the
            // template's group boxes are drawn.
            g->setStyleSheet(QStringLiteral(
                "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.5em; }"
                "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                " left: 6px; padding: 0 2px; }"));
            groups.push_back(g);
            w = g;
            break;
        }
        case ControlKind::Label: {
            auto* l = new QLabel(text, this);
            if (c.style & kCentred)
                l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            w = l;
            break;
        }
        case ControlKind::Entry: {
            auto* e = new QLineEdit(this);
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c.style & kDigitsOnly)
                e->installEventFilter(digits);
            if (c.style & kPositiveReal)
                e->installEventFilter(positiveReal);
            if (c.style & kReadOnly) {
                // A read-only edit control shows its text on the dialog's face
                // colour, so that it does not look editable; the text keeps
                // its normal colour (a disabled control would grey it).
                e->setReadOnly(true);
                QPalette palette = e->palette();
                palette.setBrush(QPalette::Base, palette.brush(QPalette::Window));
                e->setPalette(palette);
            }
            w = e;
            break;
        }
        case ControlKind::Selector: {
            auto* s = new QComboBox(this);
            s->setEditable(false);
            s->addItems(text.split(QLatin1Char('|')));
            w = s;
            break;
        }
        case ControlKind::Button:
        case ControlKind::DefaultButton: {
            auto* b = new QPushButton(text, this);
            b->setDefault(c.kind == ControlKind::DefaultButton);
            w = b;
            break;
        }
        case ControlKind::CheckBox:
            w = new QCheckBox(text, this);
            break;
        case ControlKind::Progress:
            m_progress.setParent(this);
            w = &m_progress;
            break;
        }
        w->setGeometry(r);
        m_placedWidgets.push_back(w);
        m_placedRects.push_back(AnchoredRect{r, c.anchor});
        if (c.id != kIdStatic) {
            w->setObjectName(QString::number(c.id));
            m_controls[c.id] = w;
        }
    }
    // Group frames are siblings of their controls, drawn beneath them.
    for (QWidget* g : groups)
        g->lower();
}

void CBrackenholtDlg::FitToScreen(const std::optional<QRect>& availableArea)
{
    const DialogBaseUnits du = BaseUnitsOf(font());
    m_templateSize = MapDialogRect(du, 0, 0, kDialogWidthDu, kDialogHeightDu).size();
    QWidget* view = m_view.Widget();
    m_placedWidgets.push_back(view);
    m_placedRects.push_back(AnchoredRect{view->geometry(), ControlAnchor::kFill});
    const QSize gap = MapDialogRect(du, 0, 0, kControlGapDu, kControlGapDu).size();
    m_marginGivenUp = MapDialogRect(du, 0, 0, kMarginGivenUpXDu, kMarginGivenUpYDu).size();
    setMinimumSize(m_templateSize + MinimumGrowth(m_placedRects, gap, m_view.MinimumWindowSize(), m_marginGivenUp));
    const QScreen* s = screen();
    const QRect area = availableArea ? *availableArea : s ? s->availableGeometry() : QRect(QPoint(), m_templateSize);
    resize(StartSize(m_templateSize, minimumSize(), area.size() - kFrameAllowance));
    PlaceControls();
}

void CBrackenholtDlg::PlaceControls()
{
    if (m_templateSize.isEmpty())
        return; // still being built
    const QSize grow = size() - m_templateSize;
    for (size_t n = 0; n < m_placedWidgets.size(); ++n)
        m_placedWidgets[n]->setGeometry(
            PlaceAnchored(m_placedRects[n].base, m_placedRects[n].anchor, grow, m_marginGivenUp));
}

void CBrackenholtDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceControls();
}

void CBrackenholtDlg::Guarded(void (CBrackenholtDlg::*command)())
{
    // Exceptions never cross Qt's event loop: what a command's work throws
    // (out of memory for a grid, above all) is reported here.
    try {
        (this->*command)();
    } catch (const std::bad_alloc&) {
        m_view.SetRunActive(m_engine.m_running);
        EnableForRun(m_engine.m_running);
        m_messages->Show("Not enough memory for the grid of this case.");
    } catch (const std::exception& e) {
        m_view.SetRunActive(m_engine.m_running);
        EnableForRun(m_engine.m_running);
        m_messages->Show(e.what());
    }
}

void CBrackenholtDlg::ConnectCommands()
{
    auto on = [this](auto* sender, auto signal, void (CBrackenholtDlg::*command)()) {
        connect(sender, signal, this, [this, command] { Guarded(command); });
    };
    auto button = [this](int id) { return qobject_cast<QPushButton*>(Control(id)); };
    connect(button(kIdQuit), &QPushButton::clicked, this, &CBrackenholtDlg::accept);
    on(button(kIdCalculate), &QPushButton::clicked, &CBrackenholtDlg::OnCalculate);
    on(button(kIdCancel), &QPushButton::clicked, &CBrackenholtDlg::OnCancel);
    on(button(kIdSave), &QPushButton::clicked, &CBrackenholtDlg::OnSave);
    on(button(kIdOpen), &QPushButton::clicked, &CBrackenholtDlg::OnOpen);
    on(button(kIdPrint), &QPushButton::clicked, &CBrackenholtDlg::OnPrint);
    on(button(kIdRedraw), &QPushButton::clicked, &CBrackenholtDlg::OnRedraw);
    on(Selector(kIdViewPlane), &QComboBox::activated, &CBrackenholtDlg::OnDisplayChanged);
    on(Selector(kIdProfileMode), &QComboBox::activated, &CBrackenholtDlg::OnDisplayChanged);
    on(Selector(kIdAntennas), &QComboBox::activated, &CBrackenholtDlg::OnAntennasChanged);
    on(qobject_cast<QCheckBox*>(Control(kIdPresentation)), &QCheckBox::clicked, &CBrackenholtDlg::OnPresentation);
    on(qobject_cast<QCheckBox*>(Control(kIdFieldMap)), &QCheckBox::clicked, &CBrackenholtDlg::OnFieldMap);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &CBrackenholtDlg::ShowAbout);
}

void CBrackenholtDlg::OnInitDialog(const QStringList& arguments)
{
    // 1. Show the default case in the controls.
    UpdateData(false);
    // 3. Icons.
    setWindowIcon(m_icon);
    // 4, 5. Presentation off, the drawing resources; the members' pointers.
    m_closing = false;
    m_resources.InitialiseForDialog();
    m_view.Connect(&m_resources, &m_param, &m_data, m_messages);
    m_engine.m_param = &m_param;
    m_engine.m_data = &m_data;
    m_engine.m_notifyWnd = &m_notify;
    m_engine.m_messages = m_messages;
    m_engine.m_kernelPath = KernelPath::Fast;
    m_data.m_param = &m_param;
    // 6. Progress bar at 0.
    m_progress.SetPos(0);
    // 7. The field view at the rectangle of its layout record.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    QWidget* view = m_view.Create(this, m_view.WindowRect(dpi));
    view->setContextMenuPolicy(Qt::PreventContextMenu);
    // 8. Take the controls and validate: completes the default case.
    UpdateData(true);
    ValidateCase();
    // 9. Show the view.
    view->show();
    // 10. Processors for the engine.
    DetectProcessors(m_param);
    // 11. One argument: the case file to open.
    if (arguments.size() == 2)
        LoadCase(arguments.at(1));
}

void CBrackenholtDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* about = menu.addAction(QString::fromUtf8(kAboutEntry));
    connect(about, &QAction::triggered, this, &CBrackenholtDlg::ShowAbout);
    menu.exec(event->globalPos());
}

void CBrackenholtDlg::ShowAbout()
{
    CAboutDlg about(this);
    about.exec();
}

void CBrackenholtDlg::StopRunAndWait()
{
    if (m_engine.m_running) {
        m_engine.m_stopRequest = true;
        m_closing = true;
    }
    // Waits for the run thread itself, so that a stop request that comes
    // after the run's last look at it cannot leave us waiting.
    m_engine.StopAndWait();
}

void CBrackenholtDlg::accept()
{
    // Quit. The entries are taken only once no run reads the case; the grid
    // is released only when the dialog really ends, so that a bad entry
    // (which keeps the dialog open) costs no computed result.
    const bool wasRunning = m_engine.m_running;
    StopRunAndWait();
    const CAParam before = m_param;
    if (!UpdateData(true)) {
        if (wasRunning) {
            // The dialog stays: the stopped run ends as a cancelled one when
            // its completion message arrives.
            m_closing = false;
            m_engine.m_cancel = true;
        }
        return;
    }
    // A run that was stopped leaves no field, so this asks only when idle;
    // No leaves the case as the entries had not been taken.
    if (!MayDiscardField()) {
        m_param = before;
        return;
    }
    // A completion message still queued from a run that ended by itself
    // finds the dialog closing and is ignored.
    m_closing = true;
    m_data.FreeGrid();
    QDialog::accept();
}

void CBrackenholtDlg::reject()
{
    // Close: no exchange.
    if (!MayDiscardField())
        return;
    StopRunAndWait();
    m_closing = true;
    m_data.FreeGrid();
    QDialog::reject();
}
