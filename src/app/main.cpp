// tallowmere: the desktop program.
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <exception>

#include "app/brackenholt_app.h"

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    CBrackenholtApp app;
    // QApplication has taken its own options out of argv: what is left is ours.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    try {
        return app.InitInstance(arguments);
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Tallowmere"), QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
