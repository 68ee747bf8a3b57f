// terrain_draw.cpp: uploads the patch grid into static buffers once, and draws the visible
// patches each frame, farthest first, as triangle strips (or line strips while Shift is held).
#include "render/terrain_draw.h"
#include "math/frustum.h"
#include "platform/platform.h"
#include "render/gl.h"
#include "render/shader_programs.h"

// Each vertex takes 16 bytes (three position floats and one attrib float, matching drawStrip's
// stride and offset 12), and each index takes 2 bytes, matching GL_UNSIGNED_SHORT. TerrainProgram
// must already be linked, because the attribute locations are read from it.
void uploadPatchGrid() {
    for (TerrainPatch* patch : patchGrid) {
        glGenBuffers(1, &patch->vbo);
        glBindBuffer(GL_ARRAY_BUFFER, patch->vbo);
        glBufferData(GL_ARRAY_BUFFER, patch->vertexCount * 16, patch->vertices, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);

        glGenBuffers(1, &patch->ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, patch->ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, patch->indexCount * 2, patch->indices,
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

        patch->vertexLoc = glGetAttribLocation(TerrainProgram, "vertex");
        patch->attribLoc = glGetAttribLocation(TerrainProgram, "attrib");
    }
}

// Both attributes read one interleaved buffer with a stride of 16: vertex from byte 0 and attrib
// from byte 12. The same index buffer serves both the triangle and the line primitive.
static void drawStrip(const TerrainPatch* patch, GLenum primitive) {
    glBindBuffer(GL_ARRAY_BUFFER, patch->vbo);
    glEnableVertexAttribArray(patch->vertexLoc);
    glEnableVertexAttribArray(patch->attribLoc);
    glVertexAttribPointer(patch->vertexLoc, 3, GL_FLOAT, GL_FALSE, 16, nullptr);
    glVertexAttribPointer(patch->attribLoc, 1, GL_FLOAT, GL_FALSE, 16,
                          reinterpret_cast<const void*>(12));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, patch->ibo);
    glDrawElements(primitive, patch->indexCount, GL_UNSIGNED_SHORT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableVertexAttribArray(patch->vertexLoc);
    glDisableVertexAttribArray(patch->attribLoc);
}

void drawPatch(const TerrainPatch* patch) {
    drawStrip(patch, GL_TRIANGLE_STRIP);
}

void drawPatchLines(const TerrainPatch* patch) {
    drawStrip(patch, GL_LINE_STRIP);
}

int drawPatchGrid() {
    // One lookup a frame, shared by every patch of it.
    GLint fragVars = glGetUniformLocation(TerrainProgram, "fragVars");
    int drawn = 0;
    for (const TerrainPatch* patch : patchGrid) {
        if (!patchInFrustum(patch->centre, patch->extent)) continue;
        // glUniform4fv sets the program currently in use, so TerrainProgram must be current here.
        // The vec4 is the four consecutive floats that start at distX.
        glUniform4fv(fragVars, 1, &patch->distX);
        if (keyPressed(Key::Shift))
            drawPatchLines(patch);
        else
            drawPatch(patch);
        drawn++;
    }
    return drawn;
}
