/*
 * Builds the font on each call; another sans-serif substitutes if it's missing.
 */
#include "app/dialog_font.h"

QFont DialogFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
