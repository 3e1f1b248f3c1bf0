#include "app/field_view.h"

#include <QFrame>
#include <QPainter>
#include <QPrinter>
#include <cmath>

#include "case/aparam.h"
#include "fdtd/adata.h"
#include "platform/user_message.h"

namespace {
int Nearest(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}
} // namespace

CFieldView::CFieldView() = default;
CFieldView::~CFieldView() = default;

void CFieldView::Connect(CAParam* param, CAData* data, IUserMessage* messages)
{
    m_param = param;
    m_data = data;
    m_messages = messages;
}

QRect CFieldView::WindowRect(double logicalDpi)
{
    const int dpi = static_cast<int>(logicalDpi + 0.5);
    double scale = 1.0;
    if (dpi == 120) scale = 1.2;
    else if (dpi == 144) scale = 1.4;
    else if (dpi == 168) scale = 1.6;
    else if (dpi == 192) scale = 1.8;
    const int margin = Nearest(35 * scale), map = Nearest(620 * scale);
    const int left = Nearest(40 * scale), step = Nearest(16 * scale);
    return QRect(QPoint(margin, margin),
                 QPoint(margin + map + 2 * left + 4 - 1, margin + map + 2 * left + 3 * step + 4 - 1));
}

QWidget* CFieldView::Create(QWidget* parent, const QRect& rect)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("Output"));
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    frame->setLineWidth(2);
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, Qt::white);
    frame->setPalette(pal);
    frame->setGeometry(rect);
    m_widget = frame;
    return frame;
}

void CFieldView::AfterValidation() {}

void CFieldView::Recompute()
{
    if (!m_data || !m_data->m_valid) {
        if (m_messages)
            m_messages->Show("No valid data available.");
        return;
    }
    Repaint();
}

void CFieldView::Repaint()
{
    if (m_widget)
        m_widget->repaint();
}

void CFieldView::SetRunActive(bool active)
{
    m_runActive = active;
}

void CFieldView::RecreateResources()
{
    Repaint();
}

void CFieldView::Print(QPrinter& printer)
{
    QPainter painter(&printer);
    painter.drawText(QRect(0, 0, 2000, 200), 0, QStringLiteral("Output"));
}
