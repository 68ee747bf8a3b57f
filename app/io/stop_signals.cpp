// stop_signals.cpp: the handler only notes the signal; the frame loop looks after each frame.
#include "app/io/stop_signals.h"

#include <csignal>

static volatile std::sig_atomic_t caught = 0;

extern "C" void noteStopSignal(int signal) {
    caught = signal;
}

void catchStopSignals() {
#ifdef _WIN32
    // Windows resets a handler to the default before calling it, as a second signal wants.
    std::signal(SIGINT, noteStopSignal);
    std::signal(SIGTERM, noteStopSignal);
#else
    struct sigaction action = {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarted, a write into ffmpeg's pipe completes its frame; reset, a second signal ends
    // a run that does not stop.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

int stopSignal() {
    return caught;
}
