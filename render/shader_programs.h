// shader_programs.h: the two programs, built once at start-up from the shader texts embedded
// in the executable (type "H", ids 101 to 104).
#pragma once

#include "render/gl.h"

extern GLuint TerrainProgram; // draws the patches into the position buffer
extern GLuint ShadingProgram; // turns the position buffer into the picture

// Compiles one embedded text and attaches it to program. A failed compile writes
// "Mistake in Vertex! <log>" (or Fragment) to the debugger output and returns false.
bool loadShaderResource(GLenum stage, GLuint program, int id);

// Builds both programs and leaves TerrainProgram current. On any failure it has shown an
// error box naming what failed and returns false.
bool buildShaderPrograms();
