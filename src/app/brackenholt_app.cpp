#include "app/brackenholt_app.h"

#include <QCoreApplication>

#include "app/app_messages.h"
#include "app/brackenholt_dlg.h"

int CBrackenholtApp::InitInstance(const QStringList& arguments)
{
    QCoreApplication::setApplicationName(QString::fromUtf8(kAppName));
    // The settings key the program's framework asks for; nothing is stored under it.
    QCoreApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
    CBrackenholtDlg dialog(arguments);
    dialog.exec();
    return 0;
}
