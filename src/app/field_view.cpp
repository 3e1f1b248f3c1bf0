#include "app/field_view.h"

#include <QPainter>
#include <QPrinter>

#include "qt/print_page.h"
#include "qt/view_widget.h"
#include "view/resources.h"
#include "view/view_host.h"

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
    return QRect(r.left, r.top, r.Width(), r.Height());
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
    PrintViewPage(m_view, painter, printer.width(), printer.height());
    painter.end();
}
