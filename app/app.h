// app.h: everything the program keeps from one frame to the next, in one place: the world, the
// scene and its views, the simulation (camera, clock, input, flight), the machine's last reading,
// the replayed flight and the recording, and the start-up's timings.
#pragma once

#include "app/core/simulation.h"
#include "app/io/benchmark.h"
#include "app/io/flight.h"
#include "render/renderer.h"

#include <vector>

struct App {
    World world; // built before the scene, which uploads it; the simulation reads its ground
    Scene scene; // built once, drawn into every view
    // Made at start-up: [0] the main window, then a screensaver's other monitors, each at its
    // own size and shape, or black.
    std::vector<View> views;
    Simulation sim;
    Flight flight;          // the replayed one, read whole before the window opens
    CameraPath path;        // --path's, read and built before the window opens
    FlightWriter recording; // --record-flight, created before the window opens
    InputState machine;     // the machine's last reading
    StartupTimes startup{};
};
