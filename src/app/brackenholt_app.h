#pragma once
// The application: builds the main dialog, runs it until the user quits and
// ends with it. Stores no settings.
#include <QStringList>

class CBrackenholtApp {
public:
    // The program's start; `arguments` are those left after Qt has taken its
    // own. Returns the process exit code.
    int InitInstance(const QStringList& arguments);
};
