// shader_dialect_test.cpp: one GLSL 1.20 text through each dialect's prelude: the desktop text
// untouched but for a variant's defines, the ES text with its version line replaced and every
// name that ES lacks mapped.
#include <gtest/gtest.h>

#include <string>

#include "render/core/shader_dialect.h"

namespace {

const std::string text = "// a comment before the version\n"
                         "#version 120\n"
                         "varying vec4 worldCoord;\n"
                         "void main() { gl_FragColor = texture2D(t, worldCoord.xy); }\n";

size_t count(const std::string& in, const std::string& what) {
    size_t n = 0;
    for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) n++;
    return n;
}

} // namespace

TEST(ShaderDialect, TheDesktopTextKeepsItsBytesWithDefinesAfterTheVersionLine) {
    EXPECT_EQ(shaderSourceFor(text, nullptr, GLDialect::desktop, ShaderStage::fragment), text);
    const std::string variant =
        shaderSourceFor(text, "#define AREA\n", GLDialect::desktop, ShaderStage::fragment);
    EXPECT_EQ(variant, "// a comment before the version\n#version 120\n#define AREA\n" +
                           text.substr(text.find("varying")));
}

TEST(ShaderDialect, TheESTextOpensWithItsPreludeAndKeepsTheRest) {
    const struct {
        ShaderStage stage;
        const char* mapped[4]; // lines the prelude must hold for this stage
    } stages[] = {
        {ShaderStage::vertex,
         {"#define attribute in\n", "#define varying out\n", "#define gl_Vertex cragVertex\n",
          "#define gl_MultiTexCoord0 cragTexCoord0\n"}},
        {ShaderStage::fragment,
         {"#define varying in\n", "#define gl_FragColor cragFragData[0]\n",
          "#define gl_FragData cragFragData\n", "#define gl_TexCoord cragTexCoord\n"}},
    };
    for (const auto& c : stages) {
        const std::string es =
            shaderSourceFor(text, "#define QUALITY 2\n", GLDialect::gles3, c.stage);
        // The version line first of all, and only one.
        EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u) << es;
        EXPECT_EQ(count(es, "#version"), 1u) << es;
        EXPECT_NE(es.find("precision highp float;\n"), std::string::npos);
        EXPECT_NE(es.find("#define texture2D texture\n"), std::string::npos);
        for (const char* line : c.mapped) EXPECT_NE(es.find(line), std::string::npos) << line;
        // The variant's defines and the text's body follow the prelude.
        const size_t defines = es.find("#define QUALITY 2\n");
        ASSERT_NE(defines, std::string::npos);
        EXPECT_GT(defines, es.find("#define texture2D"));
        EXPECT_NE(es.find("// a comment before the version\n"), std::string::npos);
        EXPECT_EQ(es.substr(es.size() - 63), text.substr(text.size() - 63));
    }
}

TEST(ShaderDialect, EachPreludeBeginsWithItsVersion) {
    EXPECT_EQ(shaderPrelude(GLDialect::desktop, ShaderStage::vertex), "#version 120\n");
    for (ShaderStage stage : {ShaderStage::vertex, ShaderStage::fragment})
        EXPECT_EQ(shaderPrelude(GLDialect::gles3, stage).rfind("#version 300 es\n", 0), 0u);
}
