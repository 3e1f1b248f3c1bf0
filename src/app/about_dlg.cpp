/*
 * Lays out a fixed-size dialog by hand: template rectangles in dialog units become pixels through
 * the base units of the dialog's font, and OK accepts.
 */
#include "app/about_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <cstdio>

#include "app/app_icon.h"
#include "app/dialog_units.h"
#include "app/dialog_font.h"

QString AboutText()
{
    char text[64];
    std::snprintf(text, sizeof text, "Tallowmere    Version %1.1f", 1.2);
    return QString::fromLatin1(text);
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Tallowmere"));
    // The font must be set before the base units are taken from it, or the layout would not fit
    // the text.
    setFont(DialogFont());
    const DialogBaseUnits du = BaseUnitsOf(font());
    setFixedSize(MapDialogRect(du, 0, 0, 179, 63).size());

    auto* icon = new QLabel(this);
    const QRect iconRect = MapDialogRect(du, 14, 14, 21, 20);
    // Only the position scales with the font; the icon stays 32 pixels square.
    icon->setGeometry(QRect(iconRect.topLeft(), QSize(32, 32)));
    icon->setPixmap(MainIcon().pixmap(32, 32));

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("1102"));
    m_text->setGeometry(MapDialogRect(du, 42, 14, 119, 8));
    m_text->setText(AboutText());

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(MapDialogRect(du, 122, 42, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
