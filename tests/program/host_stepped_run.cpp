// host_stepped_run.cpp: the program driven as a host that owns the loop drives it (a page's
// animation-frame callback): the host calls the step from its own callback, at its own pace,
// until the step says the run has ended. Its frames must be the native loop's.
#include "app/main.h"
#include "app/run.h"

namespace {

struct Host {
    Run run;
    long callbacks = 0;
};

// What the page's callback would do each time the browser calls it.
bool animationFrame(Host& host) {
    host.callbacks++;
    return stepRun(host.run, Pace::hostPaces);
}

} // namespace

int main(int argc, char** argv) {
    static App app;
    static RunPlan plan;
    const int status = prepareRun(argc, argv, app, &plan);
    if (status >= 0) return status;
    static Host host;
    if (!startRun(host.run, app, plan)) return 1;
    while (animationFrame(host)) {
    }
    return finishRun(host.run);
}
