// stop_signals.cpp: the handler only notes the signal; the frame loop looks after each frame.
#include "app/io/stop_signals.h"

#include <csignal>

namespace {

struct StopSignals {
    volatile std::sig_atomic_t first = 0; // the signal that asked the run to stop
    volatile std::sig_atomic_t count = 0;
};

StopSignals stops;

} // namespace

extern "C" void noteStopSignal(int signal) {
#ifdef _WIN32
    // Windows resets the handler before calling it: set again, a second one is caught too.
    std::signal(signal, noteStopSignal);
#endif
    if (!stops.first) stops.first = signal;
    stops.count = stops.count + 1;
}

void catchStopSignals() {
#ifdef _WIN32
    std::signal(SIGINT, noteStopSignal);
    std::signal(SIGTERM, noteStopSignal);
#else
    struct sigaction action = {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarted, a write into ffmpeg's pipe completes its frame. Not reset: a second signal
    // must not end the program between a frame's halves, nor before ffmpeg has finished.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

int stopSignal() {
    return stops.first;
}

int stopSignalCount() {
    return stops.count;
}
