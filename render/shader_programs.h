// shader_programs.h: the two programs, built once at start-up from the shader texts embedded
// in the executable (type "H", ids 101 to 104).
#pragma once

#include "render/gl.h"

extern GLuint TerrainProgram; // draws the patches into the position buffer
extern GLuint ShadingProgram; // turns the position buffer into the picture

// Compiles one embedded text and attaches it to program. A failed compile writes
// "Mistake in Vertex! <log>" (or Fragment) to the debugger output and returns false.
bool loadShaderResource(GLenum stage, GLuint program, int id);

// Creates a program from two embedded texts and links it. On failure it has shown an error box
// naming the program and the stage, and returns false.
bool buildProgram(GLuint* program, const char* name, int vertexId, int fragmentId);

// Builds both programs and leaves TerrainProgram current. On any failure it has shown an
// error box naming what failed and returns false.
bool buildShaderPrograms();
