#include "app/real_number_filter.h"

#include <QKeyEvent>
#include <QLineEdit>

CRealNumberFilter::CRealNumberFilter(QObject* parent) : QObject(parent)
{
}

bool CRealNumberFilter::IsNumberOnItsWay(const QString& text) const
{
    // sign? digits* ('.' digits*)? ([eE] sign? digits*)?, the exponent only
    // after a digit of the number itself.
    int i = 0;
    const int n = static_cast<int>(text.size());
    int mantissaDigits = 0;
    auto digits = [&] {
        const int start = i;
        while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'))
            ++i;
        return i - start;
    };
    if (i < n && text.at(i) == QLatin1Char('+'))
        ++i;
    mantissaDigits += digits();
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        mantissaDigits += digits();
    }
    if (mantissaDigits > 0 && i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
            ++i;
        digits();
    }
    return i == n;
}

bool CRealNumberFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        auto* entry = qobject_cast<QLineEdit*>(watched);
        if (entry && !shortcut && !typed.isEmpty() && typed.at(0).isPrint()) {
            // The text as the key would leave it: the selection replaced, or
            // the characters inserted at the cursor.
            QString after = entry->text();
            if (entry->hasSelectedText())
                after.remove(entry->selectionStart(), static_cast<int>(entry->selectedText().size()));
            const int at = entry->hasSelectedText() ? entry->selectionStart() : entry->cursorPosition();
            after.insert(at, typed);
            if (IsNumberOnItsWay(entry->text())) {
                if (!IsNumberOnItsWay(after))
                    return true; // refused
            } else {
                // A text that is no number already (pasted) still takes the
                // characters a number is made of, so that it can be mended.
                for (const QChar c : typed)
                    if (!QStringLiteral("0123456789.+-eE").contains(c))
                        return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
