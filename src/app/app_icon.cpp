/*
 * Supplies the main icon from an SVG in Qt's resources.
 */
#include "app/app_icon.h"


QIcon MainIcon()
{
    return QIcon(QStringLiteral(":/tallowmere/tallowmere.svg"));
}
