// app.h: everything the program keeps from one frame to the next, in one place: the world, the
// renderer's objects, the simulation (camera, clock, input, flight), the machine's last reading,
// the replayed flight and the recording, and the start-up's timings.
#pragma once

#include "app/core/simulation.h"
#include "app/io/benchmark.h"
#include "app/io/flight.h"
#include "render/renderer.h"

#include <vector>

// A screensaver's view on one of its other monitors: the same camera, at that monitor's size;
// or black, with no renderer.
struct MonitorView {
    Renderer renderer;
    float aspectRatio = 1;
    bool black = false;
};

struct App {
    World world; // built before the renderer, which uploads it; the simulation reads its ground
    Renderer renderer;
    std::vector<MonitorView> otherMonitors; // made at start-up, one a monitor beyond the main one
    Simulation sim;
    Flight flight;          // the replayed one, read whole before the window opens
    CameraPath path;        // --path's, read and built before the window opens
    FlightWriter recording; // --record-flight, created before the window opens
    InputState machine;     // the machine's last reading
    float aspectRatio = 1;  // width / height, in floats, once at start-up and at each resize
    StartupTimes startup{};
};
