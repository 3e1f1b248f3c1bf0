/*
 * Swallows key presses that would type a non-digit, a minus sign included, and hands other events
 * to the base class.
 */
#include "app/digits_only_filter.h"

#include <QKeyEvent>

bool CDigitsOnlyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Backspace and Enter can carry control characters as text; isPrint lets them through.
        if (!shortcut && !text.isEmpty() && text.at(0).isPrint()) {
            for (const QChar c : text)
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    return true; // refused
        }
    }
    return QObject::eventFilter(watched, event);
}
