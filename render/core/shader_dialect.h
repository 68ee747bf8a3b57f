// shader_dialect.h: the GL dialects the renderer speaks, and how one shader text is made to
// compile in each. The texts are written in GLSL 1.20; for OpenGL ES 3.0 their #version line
// is replaced by a prelude of #defines that maps the names that differ, so the texts themselves
// stay one. Pure: strings in, strings out.
#pragma once

#include <string>

enum class GLDialect {
    desktop, // OpenGL 2.0, GLSL 1.20: the designed program
    gles3,   // OpenGL ES 3.0, GLSL ES 3.00 (--gles)
};

enum class ShaderStage { vertex, fragment };

// The ES stand-ins of the fixed-function inputs and outputs the texts use, and the attribute
// locations the full-screen triangle feeds them at.
constexpr const char* esVertexAttribute = "cragVertex";
constexpr const char* esTexCoordAttribute = "cragTexCoord0";
constexpr int esVertexLocation = 0;
constexpr int esTexCoordLocation = 1;

// The lines that open a text in the dialect, in place of its #version line.
std::string shaderPrelude(GLDialect dialect, ShaderStage stage);

// text (a GLSL 1.20 text, its #version line first) as the dialect compiles it, with defines
// (lines of #define, may be null) right after the version line: desktop keeps the text as it
// is, ES replaces the version line by the prelude.
std::string shaderSourceFor(const std::string& text, const char* defines, GLDialect dialect,
                            ShaderStage stage);
