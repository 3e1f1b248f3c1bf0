#pragma once
// Ctrl-C, SIGTERM and SIGHUP (the terminal or the session that started the
// command went away) while a command works: the signal only sets a flag
// that the command polls (to cancel a run at its next step, or to finish a
// save and say so). The previous handlers come back when the guard ends.
#include <csignal>

class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // Whether one of those signals came since the guard was made.
    static bool Interrupted();

private:
    struct sigaction m_int {};
    struct sigaction m_term {};
    struct sigaction m_hup {};
};
