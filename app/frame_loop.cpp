// frame_loop.cpp: start-up in its fixed order, then the frame: fixed camera steps, matrices,
// the terrain pass into the position buffer, the shading pass into the window, present.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/benchmark.h"
#include "app/camera.h"
#include "app/frame_loop.h"
#include "app/timing.h"
#include "math/frustum.h"
#include "platform/platform.h"
#include "render/gl_requirements.h"
#include "render/render_targets.h"
#include "render/screenshot.h"
#include "render/shader_programs.h"
#include "render/terrain_draw.h"
#include "terrain/noise.h"

int screenWidth, screenHeight;
float aspectRatio;
float gridSize;
Vec3 cameraInt, cameraFrac;
uint32_t frameTicks;
int patchesDrawn;
bool timePasses;
PassTimes passTimes;

static double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

StartupTimes startupTimes;

static GLint positionsTexSampler;
static GLint randomTexSampler;

// Creates the folder if need be and proves it writable, before any window opens.
static bool prepareRecordFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::string probe = folder + "/.cragfield-write-test";
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "cragfield: --record: cannot write into %s: %s\n", folder.c_str(),
                     error ? error.message().c_str() : std::strerror(errno));
        return false;
    }
    std::fclose(file);
    std::remove(probe.c_str());
    return true;
}

bool startUp(const Options& options) {
    if (!options.recordDir.empty() && !prepareRecordFolder(options.recordDir)) return false;

    // Milliseconds since the previous mark: where start-up time goes.
    double mark = now();
    auto lap = [&mark] {
        double previous = mark;
        mark = now();
        return float((mark - previous) * 1000);
    };
    startupTimes.begin = mark;

    screenWidth = displayWidth();
    screenHeight = displayHeight();
    if (!createGLWindow(screenWidth, screenHeight)) return false;
    disableVSync();
    if (!checkGLRequirements()) return false;
    startupTimes.windowMs = lap();

    if (!buildShaderPrograms()) return false;
    startupTimes.shadersMs = lap();
    if (!buildPatchGrid()) {
        showErrorBox("Not enough memory for the terrain patches.");
        return false;
    }
    startupTimes.gridMs = lap();
    uploadPatchGrid();
    gridSize = 2.0f;
    startupTimes.gridUploadMs = lap();

    if (!createPositionBuffer(screenWidth, screenHeight)) return false;
    startupTimes.positionBufferMs = lap();
    if (!buildNoiseLattice()) {
        showErrorBox("Not enough memory for the noise lattice.");
        return false;
    }
    startupTimes.latticeMs = lap();
    createLatticeTexture();
    startupTimes.latticeUploadMs = lap();

    glUseProgram(0);
    positionsTexSampler = glGetUniformLocation(ShadingProgram, "positionsTex");
    randomTexSampler = glGetUniformLocation(ShadingProgram, "randomTex");

    lastTick = tickCount();
    resetCamera(options.hasCamera ? options.camera : CameraStart{});

    projectionMatrix = mat4Diagonal(1.0);
    extractFrustumPlanes();

    glUseProgram(ShadingProgram);
    glUniform2f(glGetUniformLocation(ShadingProgram, "resolution"), float(screenWidth),
                float(screenHeight));
    aspectRatio = float(screenWidth) / float(screenHeight);
    glUniform1f(glGetUniformLocation(ShadingProgram, "aspectRatio"), aspectRatio);
    glUniform1f(glGetUniformLocation(ShadingProgram, "multFractal"), multFractal);

    glUseProgram(TerrainProgram);
    glUniform1f(glGetUniformLocation(TerrainProgram, "multFractal"), multFractal);

    reserveFrameCapture(screenWidth, screenHeight);
    return true;
}

// With timePasses set, waits for the GL to finish and reads the CPU clock.
static void markPass(double* time) {
    if (!timePasses) return;
    glFinish();
    *time = now();
}

void drawFrame() {
    if (timePasses) passTimes.frameStart = now();
    frameTicks = tickCount();
    for (int steps = cameraStepsDue(frameTicks); steps > 0; steps--) cameraStep();
    clampPitch();
    rebuildCameraMatrix();
    clampToGround();

    glClearColor(0.695f, 0.7f, 0.7f, 0.0f); // alpha 0 marks pixels no patch covers
    float t = setPerspective(aspectRatio);
    glViewport(0, 0, screenWidth, screenHeight);
    projectionMatrix = projectionTimesCamera();
    snapCameraToGrid(cameraPos, gridSize, &cameraInt, &cameraFrac);
    projectionMatrix = translateProjection(cameraFrac);
    extractFrustumPlanes();

    // Terrain pass: world positions into the position buffer.
    markPass(&passTimes.terrainStart);
    glUseProgram(TerrainProgram);
    glUniformMatrix4fv(glGetUniformLocation(TerrainProgram, "projectionMatrix"), 1, GL_FALSE,
                       projectionMatrix.m);
    glUniform3fv(glGetUniformLocation(TerrainProgram, "cameraInt"), 1, &cameraInt.x);
    glUniform3fv(glGetUniformLocation(TerrainProgram, "cameraFrac"), 1, &cameraFrac.x);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, PositionBuffer);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, randomTex);
    patchesDrawn = drawPatchGrid();
    markPass(&passTimes.terrainEnd);

    // Shading pass: one quad over the window, every pixel shaded from its world position.
    glUseProgram(ShadingProgram);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, screenWidth, screenHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glUniform3fv(glGetUniformLocation(ShadingProgram, "cameraPos"), 1, &cameraPos.x);
    glUniform1f(glGetUniformLocation(ShadingProgram, "tanFOV"), -1.0f / t);
    glUniformMatrix4fv(glGetUniformLocation(ShadingProgram, "cameraMatrix"), 1, GL_FALSE,
                       cameraMatrix.m);
    glUniform1f(glGetUniformLocation(ShadingProgram, "time"),
                float(double(int32_t(frameTicks)) * 0.003));
    glDisable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, positionsTex);
    glUniform1iARB(positionsTexSampler, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, randomTex);
    glUniform1iARB(randomTexSampler, 1);

    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glMultiTexCoord2fARB(GL_TEXTURE0, 0, 0);
    glVertex2f(-1, -1);
    glMultiTexCoord2fARB(GL_TEXTURE0, 1, 0);
    glVertex2f(1, -1);
    glMultiTexCoord2fARB(GL_TEXTURE0, 1, 1);
    glVertex2f(1, 1);
    glMultiTexCoord2fARB(GL_TEXTURE0, 0, 1);
    glVertex2f(-1, 1);
    glEnd();
    markPass(&passTimes.shadingEnd);

    glUseProgram(0);
    glActiveTextureARB(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTextureARB(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
}

static void reportBenchmark(const Options& options, int* status) {
    BenchmarkSummary summary{};
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    summary.renderer = renderer ? renderer : "?";
    summary.version = version ? version : "?";
    summary.width = screenWidth;
    summary.height = screenHeight;
    summary.frameMs = options.frameMs;
    summary.startup = startupTimes;
    summarizeBenchmark(&summary);
    printBenchmark(stdout, summary);
    if (!options.benchmarkJson.empty() &&
        !writeBenchmarkJson(options.benchmarkJson.c_str(), summary))
        *status = 1;
}

void pollScreenshotKey() {
    if (keyPressed(Key::F12)) saveFrameUnderNewName();
}

// The frame's pass times once it is presented: the benchmark's record of it.
static void recordFrameTimes(long frame, double presentStart) {
    glFinish();
    double end = now();
    const PassTimes& t = passTimes;
    float terrain = float((t.terrainEnd - t.terrainStart) * 1000);
    float shading = float((t.shadingEnd - t.terrainEnd) * 1000);
    float rest = float((t.terrainStart - t.frameStart + end - presentStart) * 1000);
    recordBenchmarkFrame(frame, {terrain + shading + rest, terrain, shading, rest, patchesDrawn});
}

// "N frames in S seconds = X FPS" once a second of wall time has passed.
static void countFrameForFps() {
    static double start = now();
    static long frames;
    frames++;
    double elapsed = now() - start;
    if (elapsed < 1.0) return;
    std::printf("%ld frames in %.1f seconds = %.3f FPS\n", frames, elapsed,
                double(frames) / elapsed);
    std::fflush(stdout);
    start += elapsed;
    frames = 0;
}

int runFrameLoop(const Options& options) {
    int status = 0;
    timePasses = options.benchmark;
    if (options.benchmark) beginBenchmark(options.frames);
    char recordPath[4096];

    for (long frame = 1;; frame++) {
        if (options.benchmark) scriptBenchmarkFrame(frame);
        drawFrame();

        // Files are written from the drawn frame, before presenting leaves it undefined.
        bool last = options.frames > 0 && frame >= options.frames;
        if (last && !options.screenshot.empty() && !saveFrame(options.screenshot.c_str()))
            status = 1;
        if (!options.recordDir.empty()) {
            std::snprintf(recordPath, sizeof recordPath, "%s/frame-%06ld.png",
                          options.recordDir.c_str(), frame);
            if (!saveFrame(recordPath)) {
                status = 1;
                break;
            }
        }
        pollScreenshotKey();

        double presentStart = now();
        presentFrame();
        if (frame == 1) {
            glFinish();
            startupTimes.firstFrameMs = float((now() - startupTimes.begin) * 1000);
        }
        if (timePasses) recordFrameTimes(frame, presentStart);
        if (options.fps) countFrameForFps();

        pumpEvents();
        // Escape is polled after presenting: the frame in progress is always shown.
        if (keyPressed(Key::Escape) || closeRequested() || last) break;
    }
    if (options.benchmark) reportBenchmark(options, &status);
    glDeleteTextures(1, &randomTex);
    return status;
}
