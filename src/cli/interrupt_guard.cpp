/*
 * Swaps in handlers for three signals that only set a flag, and restores the saved ones on
 * destruction.
 */
#include "cli/interrupt_guard.h"

namespace {
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int)
{
    g_interrupted = 1;
}
} // namespace

InterruptGuard::InterruptGuard()
{
    // Cleared before the handlers go in, so that a signal arriving during the setup is not lost.
    g_interrupted = 0;
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &m_int);
    sigaction(SIGTERM, &sa, &m_term);
    sigaction(SIGHUP, &sa, &m_hup);
}

InterruptGuard::~InterruptGuard()
{
    sigaction(SIGINT, &m_int, nullptr);
    sigaction(SIGTERM, &m_term, nullptr);
    sigaction(SIGHUP, &m_hup, nullptr);
}

bool InterruptGuard::Interrupted()
{
    return g_interrupted != 0;
}
