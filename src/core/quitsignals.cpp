#include "core/quitsignals.h"

#include <csignal>

namespace
{
    const int SIGNALS[] = { SIGTERM, SIGINT, SIGHUP };
    const int SIGNAL_COUNT = sizeof(SIGNALS) / sizeof(SIGNALS[0]);

    // Written by the handler only; sig_atomic_t is the one type a handler may
    // store to that the interrupted program then reads whole.
    volatile std::sig_atomic_t received = 0;

    struct sigaction before[SIGNAL_COUNT];   // the handlers install() replaced
    bool installed = false;

    extern "C" void onQuitSignal(int signal)
    {
        received = signal;
    }
}

void QuitSignals::install()
{
    if (installed)
        return;
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // The first signal of each kind is the game's to handle; the handler
    // then goes back to the default, so a second one ends a stuck game.
    // Interrupted system calls carry on: the frame loop looks each frame.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (int i = 0; i < SIGNAL_COUNT; ++i)
        sigaction(SIGNALS[i], &action, &before[i]);
    received = 0;
    installed = true;
}

void QuitSignals::restore()
{
    if (!installed)
        return;
    for (int i = 0; i < SIGNAL_COUNT; ++i)
        sigaction(SIGNALS[i], &before[i], nullptr);
    installed = false;
}

int QuitSignals::take()
{
    const int signal = received;
    if (signal)
        received = 0;
    return signal;
}

const char* QuitSignals::name(int signal)
{
    switch (signal)
    {
    case SIGTERM: return "SIGTERM";
    case SIGINT:  return "SIGINT";
    case SIGHUP:  return "SIGHUP";
    default:      return "a signal";
    }
}
