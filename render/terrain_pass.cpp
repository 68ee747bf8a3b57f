// terrain_pass.cpp: uploads the patch grid into static buffers once, and draws the visible
// patches each frame, farthest first, as triangle strips (or line strips, the mesh view),
// writing world positions into the position buffer.
#include "render/terrain_pass.h"
#include "math/frustum.h"

#include <cmath>
#include <cstring>

void uploadPatchGrid(Scene& scene, const World& world) {
    for (int i = 0; i < patchGridCount; i++) {
        const TerrainPatch* patch = world.patchGrid[i];
        PatchBuffers& buffers = scene.patches[i];
        glGenBuffers(1, &buffers.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, buffers.vbo);
        glBufferData(GL_ARRAY_BUFFER, patch->vertexCount * 16, patch->vertices, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);

        glGenBuffers(1, &buffers.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, patch->indexCount * 2, patch->indices,
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

        for (int v = 0; v < patch->vertexCount && !buffers.blends; v++)
            buffers.blends = patch->vertices[4 * v + 3] != 0.0f;
        buffers.vertexLoc = glGetAttribLocation(scene.TerrainProgram, "vertex");
        buffers.attribLoc = glGetAttribLocation(scene.TerrainProgram, "attrib");
        buffers.indexCount = patch->indexCount;
        buffers.centre = patch->centre;
        buffers.extent = patch->extent;
        std::memcpy(buffers.fragVars, &patch->distX, sizeof buffers.fragVars);
    }
}

// vertexLoc and attribLoc of the program that draws: the plain one reads no blend class.
static void drawStrip(const PatchBuffers& buffers, GLenum primitive, GLint vertexLoc,
                      GLint attribLoc) {
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vbo);
    glEnableVertexAttribArray(vertexLoc);
    if (attribLoc >= 0) glEnableVertexAttribArray(attribLoc);
    glVertexAttribPointer(vertexLoc, 3, GL_FLOAT, GL_FALSE, 16, nullptr);
    if (attribLoc >= 0)
        glVertexAttribPointer(attribLoc, 1, GL_FLOAT, GL_FALSE, 16,
                              reinterpret_cast<const void*>(12));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.ibo);
    glDrawElements(primitive, buffers.indexCount, GL_UNSIGNED_SHORT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableVertexAttribArray(vertexLoc);
    if (attribLoc >= 0) glDisableVertexAttribArray(attribLoc);
}

// Every pixel of a patch whose nearest point lies beyond this squared distance is all fog:
// the fade to the sky is complete there, and the sky is what the pixel shows without the
// patch too. The margin covers the float rounding of the distance. Lines
// are drawn all the same: a line's pixel takes the sky towards the line, not along its own
// ray, and near the horizon the two differ plainly.
const float fullFogDistanceSq = fogEndDistanceSq * 1.001f;

// The level from which the patches are drawn nearest first.
constexpr int nearestFirstQuality = 2;

static float nearestDistanceSq(Vec3 camera, Vec3 centre, Vec3 extent) {
    auto gap = [](float c, float centre, float extent) {
        const float d = std::fabs(c - centre) - extent;
        return d > 0 ? d : 0.0f;
    };
    const float x = gap(camera.x, centre.x, extent.x), y = gap(camera.y, centre.y, extent.y),
                z = gap(camera.z, centre.z, extent.z);
    return x * x + y * y + z * z;
}

int drawPatchGrid(const Scene& scene, const FrameView& frame, bool lines) {
    // One lookup a frame, shared by every patch of it.
    GLint fragVars = glGetUniformLocation(scene.TerrainProgram, "fragVars");
    // The camera in grid-local coordinates, as the patch boxes are.
    const Vec3 camera{-frame.cameraFrac.x, -frame.cameraFrac.y, -frame.cameraFrac.z};
    GLuint current = scene.TerrainProgram;
    int drawn = 0;
    // From the medium level down, nearest first: the depth test then rejects the hidden
    // fragments of farther patches before they are written.
    const bool nearestFirst = scene.level >= nearestFirstQuality;
    for (int k = 0; k < patchGridCount; k++) {
        const int i = nearestFirst ? patchGridCount - 1 - k : k;
        const PatchBuffers& buffers = scene.patches[i];
        if (!patchInFrustum(frame.frustum, buffers.centre, buffers.extent)) continue;
        if (!lines && nearestDistanceSq(camera, buffers.centre, buffers.extent) > fullFogDistanceSq)
            continue;
        const bool plain = !buffers.blends && scene.plainTerrainProgram;
        const GLuint program = plain ? scene.plainTerrainProgram : scene.TerrainProgram;
        if (program != current) glUseProgram(current = program);
        if (!plain) glUniform4fv(fragVars, 1, buffers.fragVars);
        const GLenum primitive = lines ? GL_LINE_STRIP : GL_TRIANGLE_STRIP;
        if (plain)
            drawStrip(buffers, primitive, scene.plainVertexLoc, -1);
        else
            drawStrip(buffers, primitive, buffers.vertexLoc, buffers.attribLoc);
        drawn++;
    }
    return drawn;
}

void beginFrame(const View& view) {
    glClearColor(0.695f, 0.7f, 0.7f, 0.0f); // alpha 0 marks pixels no patch covers
    glViewport(0, 0, view.drawWidth, view.drawHeight);
    // Below the largest scale only a part of the targets is drawn: nothing clears the rest.
    if (view.shadingTarget) {
        glScissor(0, 0, view.drawWidth, view.drawHeight);
        glEnable(GL_SCISSOR_TEST);
    }
}

int drawTerrainPass(const Scene& scene, const View& view, const FrameView& frame, bool lines) {
    // The plain variant's per-frame uniforms first: it draws the patches that need no blend.
    if (const GLuint plain = scene.plainTerrainProgram) {
        glUseProgram(plain);
        glUniformMatrix4fv(glGetUniformLocation(plain, "projectionMatrix"), 1, GL_FALSE,
                           frame.projectionMatrix.m);
        glUniform4fv(glGetUniformLocation(plain, "latticeOffsets"),
                     firstOctaveSlot + terrainOctaves, &frame.lattice.slot[0].x);
    }
    const GLuint program = scene.TerrainProgram;
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "projectionMatrix"), 1, GL_FALSE,
                       frame.projectionMatrix.m);
    // The vertex stage no longer reads the grid origin (location -1): a float cannot hold it far
    // out. It stays in the call stream, rounded, for anything that still asks for it.
    const Vec3 gridOrigin{float(frame.cameraInt.x), 0.0f, float(frame.cameraInt.z)};
    glUniform3fv(glGetUniformLocation(program, "cameraInt"), 1, &gridOrigin.x);
    glUniform3fv(glGetUniformLocation(program, "cameraFrac"), 1, &frame.cameraFrac.x);
    // The octaves this pass sums (five) and the amplitude sample.
    glUniform4fv(glGetUniformLocation(program, "latticeOffsets"), firstOctaveSlot + terrainOctaves,
                 &frame.lattice.slot[0].x);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, view.PositionBuffer);
    // ES keeps its default clear depth, 1, which nothing changes: the desktop call stays the
    // designed one.
    if (scene.dialect != GLDialect::gles3) glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene.randomTex);
    return drawPatchGrid(scene, frame, lines);
}
