/*
 * Measures a font once into base units, then scales template edges by them, over 4 across and over
 * 8 down.
 */
#include "app/dialog_units.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>
#include <cmath>

namespace {
// a·b/c rounded half away from zero, in 64 bits.
int MulDiv(int a, int b, int c)
{
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}
} // namespace

DialogBaseUnits BaseUnitsOf(const QFont& font)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetrics fm(font);
    const QFontMetricsF fmf(font);
    DialogBaseUnits units;
    // Dividing by 26 gives twice the average, so adding 1 before halving rounds: 338 gives 13,
    // then 7.
    units.x = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
    units.y = static_cast<int>(std::ceil(fmf.lineSpacing()));
    return units;
}

QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int width, int height)
{
    const int left = MulDiv(x, units.x, 4);
    const int top = MulDiv(y, units.y, 8);
    const int right = MulDiv(x + width, units.x, 4);
    const int bottom = MulDiv(y + height, units.y, 8);
    // Width follows the rounded edges: with units.x 6, width 1 gives 2 pixels at x 0 but 1 at x 1.
    return QRect(left, top, right - left, bottom - top);
}
