#include "app/field_view.h"

#include <QPainter>
#include <QPrinter>

#include "qt/print_page.h"
#include "qt/view_widget.h"
#include "view/resources.h"
#include "view/view_host.h"
#include "view/view_resize.h"

CFieldView::CFieldView() = default;
// The view window is a child of its parent widget, which deletes its
// children only after its own members, this one included, are gone: the
// window points at m_view, so it goes first.
CFieldView::~CFieldView()
{
    delete m_widget;
}

void CFieldView::Connect(CResources* res, CAParam* param, CAData* data, IUserMessage* messages)
{
    m_res = res;
    m_view.m_res = res;
    m_view.m_param = param;
    m_view.m_data = data;
    m_view.m_messages = messages;
}

QRect CFieldView::WindowRect(double logicalDpiX)
{
    const Rect r = m_view.m_par.WindowRect(static_cast<int>(logicalDpiX + 0.5));
    m_ownScale = m_view.m_par.scale;
    return QRect(r.left, r.top, r.Width(), r.Height());
}

QSize CFieldView::MinimumWindowSize() const
{
    CWndPar par;
    par.SetScale(m_ownScale * kMinViewFraction);
    const ViewSize s = ContentSizeOf(par);
    return QSize(s.width + 2 * kClientEdge, s.height + 2 * kClientEdge);
}

QWidget* CFieldView::Create(QWidget* parent, const QRect& rect)
{
    auto* widget = new CViewWidget(m_view, parent);
    widget->setObjectName(QStringLiteral("Output"));
    widget->setWindowTitle(QStringLiteral("Output"));
    widget->Create(Rect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()});
    m_widget = widget;
    return widget;
}

QWidget* CFieldView::Widget() const
{
    return m_widget;
}

void CFieldView::AfterValidation()
{
    m_view.OnCaseValidated();
}

void CFieldView::Recompute()
{
    m_view.Recompute();
}

void CFieldView::Repaint()
{
    if (m_view.m_host) {
        m_view.m_host->Invalidate(true);
        m_view.m_host->UpdateNow();
    }
}

void CFieldView::SetRunActive(bool active)
{
    m_view.SetRunActive(active);
}

void CFieldView::SetPresentationFlag(int presentation)
{
    m_res->presentation = presentation ? 1 : 0;
}

int CFieldView::Presentation() const
{
    return m_res ? m_res->presentation : 0;
}

void CFieldView::RecreateResources()
{
    m_res->SetPresentation(m_res->presentation);
    Repaint();
}

void CFieldView::Print(QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return; // a job the system refused prints nothing
    // The page shows the view as the window opens, whatever size it has now:
    // laid out at the own scale for the page, then back at the window's.
    const double shown = m_view.m_par.scale;
    const bool start = m_view.m_startSet;
    const Point startPoint = m_view.m_startPoint;
    ScaleView(m_view, m_ownScale);
    PrintViewPage(m_view, painter, printer.width(), printer.height());
    painter.end();
    if (!ScaleView(m_view, shown) || !start || !m_view.m_startSet || m_view.m_startPoint == startPoint)
        return;
    // Moved there and back, the start point may have been rounded: search
    // from the one the user chose again.
    m_view.m_startPoint = startPoint;
    if (m_view.RunActive() || !m_view.HasData())
        return;
    ProfileFrame* const profile = m_view.m_curProfile;
    MapFrame* const map = m_view.m_curMap;
    m_view.m_search.SearchChosenPoint(m_view.Inputs());
    if (!m_view.m_chosenPath.shown)
        m_view.m_distanceCurve.shown = false;
    m_view.m_curProfile = profile;
    m_view.m_curMap = map;
}
