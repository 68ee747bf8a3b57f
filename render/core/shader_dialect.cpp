// shader_dialect.cpp: the preludes. ES has no implicit precision, no attribute/varying, no
// texture2D and no built-in colour outputs or fixed-function inputs; each is a #define here.
#include "render/core/shader_dialect.h"

std::string shaderPrelude(GLDialect dialect, ShaderStage stage) {
    if (dialect == GLDialect::desktop) return "#version 120\n";
    // highp everywhere: the positions are world coordinates, and the noise's lattice
    // arithmetic needs all of a float's bits to match the desktop picture.
    std::string prelude = "#version 300 es\n"
                          "precision highp float;\n"
                          "precision highp int;\n"
                          "precision highp sampler2D;\n"
                          "#define texture2D texture\n";
    if (stage == ShaderStage::vertex) {
        prelude += "#define attribute in\n"
                   "#define varying out\n"
                   "in vec4 cragVertex;\n"
                   "in vec4 cragTexCoord0;\n"
                   "out vec4 cragTexCoord[1];\n"
                   "#define gl_Vertex cragVertex\n"
                   "#define gl_MultiTexCoord0 cragTexCoord0\n"
                   "#define gl_TexCoord cragTexCoord\n";
    } else {
        // One output array serves both gl_FragColor and gl_FragData[0].
        prelude += "#define varying in\n"
                   "in vec4 cragTexCoord[1];\n"
                   "#define gl_TexCoord cragTexCoord\n"
                   "layout(location = 0) out vec4 cragFragData[1];\n"
                   "#define gl_FragColor cragFragData[0]\n"
                   "#define gl_FragData cragFragData\n";
    }
    return prelude;
}

std::string shaderSourceFor(const std::string& text, const char* defines, GLDialect dialect,
                            ShaderStage stage) {
    std::string source = text;
    const size_t version = source.find("#version");
    const size_t lineEnd = version == std::string::npos ? 0 : source.find('\n', version) + 1;
    if (defines) source.insert(lineEnd, defines);
    if (dialect == GLDialect::desktop || version == std::string::npos) return source;
    // The prelude's own version line goes first; only comments stood before the text's.
    source.erase(version, lineEnd - version);
    return shaderPrelude(dialect, stage) + source;
}
