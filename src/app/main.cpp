// tallowmere: the desktop program.
#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "app/brackenholt_app.h"

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    CBrackenholtApp app;
    try {
        // Qt has removed its own options: what is left is ours.
        return app.InitInstance(QCoreApplication::arguments());
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Tallowmere"), QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
