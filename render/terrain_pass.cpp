// terrain_pass.cpp: uploads the patch grid into static buffers once, and draws the visible
// patches each frame, farthest first, as triangle strips (or line strips while Shift is held),
// writing world positions into the position buffer.
#include "render/terrain_pass.h"
#include "math/frustum.h"
#include "platform/platform.h"

void uploadPatchGrid(Renderer& renderer) {
    for (int i = 0; i < patchGridCount; i++) {
        const TerrainPatch* patch = patchGrid[i];
        PatchBuffers& buffers = renderer.patches[i];
        glGenBuffers(1, &buffers.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, buffers.vbo);
        glBufferData(GL_ARRAY_BUFFER, patch->vertexCount * 16, patch->vertices, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);

        glGenBuffers(1, &buffers.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, patch->indexCount * 2, patch->indices,
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

        buffers.vertexLoc = glGetAttribLocation(renderer.TerrainProgram, "vertex");
        buffers.attribLoc = glGetAttribLocation(renderer.TerrainProgram, "attrib");
    }
}

static void drawStrip(const TerrainPatch* patch, const PatchBuffers& buffers, GLenum primitive) {
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vbo);
    glEnableVertexAttribArray(buffers.vertexLoc);
    glEnableVertexAttribArray(buffers.attribLoc);
    glVertexAttribPointer(buffers.vertexLoc, 3, GL_FLOAT, GL_FALSE, 16, nullptr);
    glVertexAttribPointer(buffers.attribLoc, 1, GL_FLOAT, GL_FALSE, 16,
                          reinterpret_cast<const void*>(12));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.ibo);
    glDrawElements(primitive, patch->indexCount, GL_UNSIGNED_SHORT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableVertexAttribArray(buffers.vertexLoc);
    glDisableVertexAttribArray(buffers.attribLoc);
}

void drawPatch(const TerrainPatch* patch, const PatchBuffers& buffers) {
    drawStrip(patch, buffers, GL_TRIANGLE_STRIP);
}

void drawPatchLines(const TerrainPatch* patch, const PatchBuffers& buffers) {
    drawStrip(patch, buffers, GL_LINE_STRIP);
}

int drawPatchGrid(const Renderer& renderer, const Frustum& frustum) {
    // One lookup a frame, shared by every patch of it.
    GLint fragVars = glGetUniformLocation(renderer.TerrainProgram, "fragVars");
    int drawn = 0;
    for (int i = 0; i < patchGridCount; i++) {
        const TerrainPatch* patch = patchGrid[i];
        if (!patchInFrustum(frustum, patch->centre, patch->extent)) continue;
        glUniform4fv(fragVars, 1, &patch->distX);
        if (keyPressed(Key::Shift))
            drawPatchLines(patch, renderer.patches[i]);
        else
            drawPatch(patch, renderer.patches[i]);
        drawn++;
    }
    return drawn;
}

void beginFrame(const Renderer& renderer) {
    glClearColor(0.695f, 0.7f, 0.7f, 0.0f); // alpha 0 marks pixels no patch covers
    glViewport(0, 0, renderer.width, renderer.height);
}

int drawTerrainPass(const Renderer& renderer, const FrameView& view) {
    const GLuint program = renderer.TerrainProgram;
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "projectionMatrix"), 1, GL_FALSE,
                       view.projectionMatrix.m);
    // The vertex stage no longer reads the grid origin (location -1): a float cannot hold it far
    // out. It stays in the call stream, rounded, for anything that still asks for it.
    const Vec3 gridOrigin{float(view.cameraInt.x), 0.0f, float(view.cameraInt.z)};
    glUniform3fv(glGetUniformLocation(program, "cameraInt"), 1, &gridOrigin.x);
    glUniform3fv(glGetUniformLocation(program, "cameraFrac"), 1, &view.cameraFrac.x);
    // The octaves this pass sums (five) and the amplitude sample.
    glUniform4fv(glGetUniformLocation(program, "latticeOffsets"), firstOctaveSlot + 5,
                 &view.lattice.slot[0].x);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, renderer.PositionBuffer);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, renderer.randomTex);
    return drawPatchGrid(renderer, view.frustum);
}
