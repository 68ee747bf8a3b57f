// make_tour.cpp: writes bench/flights/tour.flight, the recorded flight that the benchmark
// figures use: a minute over the ground near the start, low over lakes and hills, up to a
// height of about a hundred for the view, and down again. An autopilot moves the cursor and holds
// the keys the way a hand would, through the camera's own steps, and the result is written as
// the frame loop would have recorded it, 25 frames a second at 1280x720.
//
//   build/tools/make_tour > bench/flights/tour.flight
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/core/camera.h"
#include "app/core/timing.h"
#include "app/io/flight.h"
#include "terrain/world.h"

namespace {

constexpr int width = 1280, height = 720;
constexpr uint32_t frameMs = 40, frames = 1500;

// The plan, by seconds: the wanted turn (degrees of yaw a step, positive to the left) and the
// wanted pitch (degrees; low: follow the ground two units above it).
constexpr float low = 1000;
struct Leg {
    float until, turn, pitch;
    bool boost;
};
constexpr Leg legs[] = {
    {12, 0.06f, low, true},  // low over lakes and hills, bearing left
    {30, -0.05f, 15, true},  // climb while turning right
    {42, 0.08f, -6, false},  // high and slow, looking down on a wide turn
    {50, -0.03f, -20, true}, // dive
    {60, 0.05f, low, true},  // low again
};

} // namespace

int main() {
    // Large: kept off the stack.
    static World world;
    if (!buildWorld(world, latticeSeed)) return 1;
    FlightWriter writer;
    writer.file = stdout;
    writer.path = "standard output";

    const CameraStart start;
    CursorPoint cursor{width / 2, height / 2};
    Camera camera = resetCamera(start, cursor);
    const uint32_t startTicks = 1000;
    StepClock clock{startTicks, 0};
    std::printf("# A minute's tour for --benchmark, written by tools/make_tour.cpp.\n");
    writeFlightHeader(writer, latticeSeed, width, height, start, startTicks, cursor);

    float pendingX = 0, pendingY = 0; // fractions of a pixel not yet moved
    for (uint32_t frame = 1; frame <= frames; frame++) {
        const uint32_t ticks = startTicks + frame * frameMs;
        writeFlightFrame(writer, ticks);
        const float seconds = float(frame * frameMs) / 1000;
        const Leg* leg = legs;
        while (leg + 1 < std::end(legs) && seconds > leg->until) leg++;

        for (int steps = cameraStepsDue(clock, ticks); steps > 0; steps--) {
            // Steady state: a pixel a step turns 0.05 degrees a step.
            pendingX += leg->turn / 0.05f;
            const float ground = terrainHeightAt(world, camera.position.x, camera.position.z);
            const float wantedPitch =
                leg->pitch == low
                    ? std::clamp(float(ground + 2 - camera.position.y) * 0.3f, -10.0f, 10.0f)
                    : leg->pitch;
            pendingY += (wantedPitch - camera.pitch) * 0.02f / 0.05f;
            const int moveX = int(pendingX), moveY = int(pendingY);
            pendingX -= float(moveX);
            pendingY -= float(moveY);
            // Left and up raise yaw and pitch: the cursor moves against them.
            cursor.x -= moveX;
            cursor.y -= moveY;
            cursor.x = std::clamp(cursor.x, 0, width - 1);
            cursor.y = std::clamp(cursor.y, 0, height - 1);

            FlightStep step;
            step.input = {cursor, width, height, 0, -1, leg->boost};
            step.moved = cameraStep(camera, step.input);
            step.movedTo = camera.lastCursor;
            cursor = camera.lastCursor;
            writeFlightStep(writer, step);
        }
        clampPitch(camera);
        rebuildCameraMatrix(camera);
        clampToGround(camera, world);
        endFlightFrame(writer, 0);
    }
    std::fprintf(stderr, "make_tour: ends at %.1f %.1f %.1f, yaw %.1f\n", double(camera.position.x),
                 double(camera.position.y), double(camera.position.z), double(camera.yaw));
    std::printf("end %ld %ld\n", writer.frames, writer.steps);
    return std::ferror(stdout) ? 1 : 0;
}
