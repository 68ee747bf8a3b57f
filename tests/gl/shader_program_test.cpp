// shader_program_test.cpp: the shader loader against the real compiler: both programs build
// from the embedded texts, and every failure is reported instead of drawing a black screen.
#include <gtest/gtest.h>

#include <string>

#include "render/renderer.h"
#include "tests/gl/gl_test_context.h"

struct LoadResult {
    bool ok;
    std::string err;
};

static LoadResult load(GLenum stage, int id) {
    GLuint program = glCreateProgram();
    testing::internal::CaptureStderr();
    bool ok = loadShaderResource(stage, program, id, nullptr, glTestApp().scene.dialect);
    return {ok, testing::internal::GetCapturedStderr()};
}

TEST(ShaderPrograms, BothProgramsLinkFromTheEmbeddedTexts) {
    const Scene& scene = glTestApp().scene;
    const GLuint shading = shadingFor(scene, designedQuality).whole;
    for (GLuint program : {scene.TerrainProgram, shading}) {
        GLint linked = 0, shaders = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        glGetProgramiv(program, GL_ATTACHED_SHADERS, &shaders);
        EXPECT_EQ(linked, GL_TRUE);
        EXPECT_EQ(shaders, 2);
    }
    // The names the frame loop and the patches look up must survive the linker.
    for (const char* name :
         {"projectionMatrix", "cameraFrac", "fragVars", "multFractal", "latticeOffsets"})
        EXPECT_GE(glGetUniformLocation(scene.TerrainProgram, name), 0) << name;
    for (const char* name : {"vertex", "attrib"})
        EXPECT_GE(glGetAttribLocation(scene.TerrainProgram, name), 0) << name;
    for (const char* name :
         {"positionsTex", "randomTex", "cameraPos", "cameraMatrix", "tanFOV", "resolution",
          "aspectRatio", "multFractal", "latticeOffsets", "surfaceOffsets"})
        EXPECT_GE(glGetUniformLocation(shading, name), 0) << name;
    // The grid origin and the water's clock reach the shaders only through the offsets the
    // CPU forms from them in double: no float world coordinate or float clock is read there.
    EXPECT_EQ(glGetUniformLocation(scene.TerrainProgram, "cameraInt"), -1);
    EXPECT_EQ(glGetUniformLocation(shading, "time"), -1);
}

TEST(ShaderPrograms, CompileFailureWritesOneReportLineNamingTheStage) {
    LoadResult fragment = load(GL_FRAGMENT_SHADER, 900);
    EXPECT_FALSE(fragment.ok);
    EXPECT_EQ(fragment.err.rfind("Mistake in Fragment! ", 0), 0u) << fragment.err;
    EXPECT_NE(fragment.err.find("undeclaredColour"), std::string::npos) << "the driver's log";
    EXPECT_EQ(fragment.err.back(), '\n');

    LoadResult vertex = load(GL_VERTEX_SHADER, 900); // a fragment text fails as a vertex stage
    EXPECT_FALSE(vertex.ok);
    EXPECT_EQ(vertex.err.rfind("Mistake in Vertex! ", 0), 0u) << vertex.err;
}

TEST(ShaderPrograms, LongCompilerLogIsCutToTheReportLine) {
    LoadResult r = load(GL_FRAGMENT_SHADER, 901);
    EXPECT_FALSE(r.ok);
    // The 512-byte line: 511 characters at most, the last one its line end.
    EXPECT_EQ(r.err.size(), 511u);
    EXPECT_EQ(r.err.rfind("Mistake in Fragment! ", 0), 0u);
    EXPECT_EQ(r.err.back(), '\n');
}

TEST(ShaderPrograms, MissingOrEmptyTextIsAnErrorBeforeAnyCompile) {
    LoadResult missing = load(GL_VERTEX_SHADER, 999);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.err.find("cragfield: Shader resource 999 (type H) is missing"),
              std::string::npos)
        << missing.err;
    LoadResult empty = load(GL_VERTEX_SHADER, 902);
    EXPECT_FALSE(empty.ok);
    EXPECT_NE(empty.err.find("cragfield: Shader resource 902 (type H) is empty"), std::string::npos)
        << empty.err;
}

TEST(ShaderPrograms, FailedStageFailsItsProgramWithAnErrorNamingIt) {
    GLuint program = 0;
    testing::internal::CaptureStderr();
    bool ok = buildProgram(&program, "test", 102, 900, nullptr, nullptr, glTestApp().scene.dialect);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_NE(err.find("Mistake in Fragment! "), std::string::npos);
    EXPECT_NE(
        err.find("cragfield: The test program's fragment stage (shader resource 900) failed to "
                 "compile"),
        std::string::npos)
        << err;
}

TEST(ShaderPrograms, LinkFailureIsAnErrorWithTheLinkersReport) {
    GLuint program = 0;
    testing::internal::CaptureStderr();
    bool ok = buildProgram(&program, "test", 102, 903, nullptr, nullptr,
                           glTestApp().scene.dialect); // reads a varying nobody writes
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_NE(err.find("cragfield: The test program failed to link: "), std::string::npos) << err;
    EXPECT_NE(err.find("missingVarying"), std::string::npos) << err;
}
