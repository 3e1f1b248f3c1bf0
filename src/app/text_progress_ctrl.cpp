/*
 * Draws a progress bar with a text centred across it, in swapped colours where the bar lies
 * beneath. Setting the position repaints at once, but only when the bar's width in pixels changes;
 * setting the text merely schedules a paint. Without a text of its own the bar shows the
 * percentage.
 */
#include "app/text_progress_ctrl.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

CTextProgressCtrl::CTextProgressCtrl(QWidget* parent, int32_t minimum, int32_t maximum)
    : QWidget(parent), m_maximum(maximum), m_minimum(minimum)
{
    const QPalette pal = palette();
    m_barColour = pal.color(QPalette::Active, QPalette::Highlight);
    m_backgroundColour = pal.color(QPalette::Active, QPalette::Base);
    m_textOverBackground = m_barColour;
    m_textOverBar = m_backgroundColour;
    // The paint covers the whole client area: no background erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Needs maximum > minimum, or it divides by zero; SetPos and paintEvent test that first. The
// result is not clamped: a position outside the range gives less than 0 or more than 1.
double CTextProgressCtrl::Fraction() const
{
    return static_cast<double>(m_position - m_minimum) / static_cast<double>(m_maximum - m_minimum);
}

int32_t CTextProgressCtrl::SetPos(int32_t p)
{
    // Before the widget has been created the position is not stored.
    if (!testAttribute(Qt::WA_WState_Created))
        return -1;
    const int32_t old = m_position;
    m_position = p;
    if (m_maximum > m_minimum) {
        // In a bar 50 pixels wide with range 0 to 100, positions 50 and 51 both give 25, so the
        // second causes no repaint.
        const int32_t barWidth = static_cast<int32_t>(Fraction() * width());
        if (barWidth != m_barWidth) {
            m_barWidth = barWidth;
            repaint();
        }
    }
    return old;
}

void CTextProgressCtrl::SetText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

int CTextProgressCtrl::GetText(char16_t* buffer, int size) const
{
    if (buffer == nullptr || size <= 0)
        return 0;
    // `size` includes the terminating zero: with size 4, a text of five characters is cut to
    // three.
    const int n = std::min<int>(size - 1, static_cast<int>(m_text.size()));
    for (int i = 0; i < n; ++i)
        buffer[i] = m_text.at(i).unicode();
    buffer[n] = u'\0';
    return n;
}

QString CTextProgressCtrl::DisplayText() const
{
    if (!m_text.isEmpty())
        return m_text;
    return QString::number(static_cast<int>(Fraction() * 100)) + QStringLiteral(" %");
}

void CTextProgressCtrl::paintEvent(QPaintEvent*)
{
    if (!(m_minimum < m_maximum))
        return;
    const double f = Fraction();
    const QRect r = rect();
    const int split = r.left() + static_cast<int>(r.width() * f);
    // QRect's corner points are inclusive, hence split - 1: at width 100 and a quarter done, the
    // bar covers 0 to 24 and the rest 25 to 99.
    const QRect bar(QPoint(r.left(), r.top()), QPoint(split - 1, r.bottom()));
    const QRect rest(QPoint(split, r.top()), r.bottomRight());

    QPainter painter(this);
    painter.fillRect(bar, m_barColour);
    painter.fillRect(rest, m_backgroundColour);
    if (!m_showText)
        return;
    const QString text = DisplayText();
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
    // Both passes lay the text out in the full rectangle, so the halves of a letter cut by the
    // bar's edge meet exactly.
    painter.setClipRect(bar);
    painter.setPen(m_textOverBar);
    painter.drawText(r, flags, text);
    painter.setClipRect(rest);
    painter.setPen(m_textOverBackground);
    painter.drawText(r, flags, text);
}

void CTextProgressCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No position within the range gives -1, so the next SetPos repaints even if the new width
    // equals the old one.
    m_barWidth = -1;
}
