// gl_driver_facts_test.cpp: the start-up check's questions to the running context: its
// answers read as libepoxy reads them, since libepoxy decides which calls would abort.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "render/gl_requirements.h"
#include "tests/gl/gl_test_context.h"

TEST(GLDriverFacts, ReadAsLibepoxyReadsThemAndEnoughForTheProgram) {
    GLDriverFacts facts = readGLDriverFacts();
    const bool es = glTestsOnGLES();
    // An ES context names its versions after a prefix: "OpenGL ES 3.2", "OpenGL ES GLSL ES 3.20".
    const std::string glslPrefix = "OpenGL ES GLSL ES ";
    const std::string glsl = es && facts.glslVersion.rfind(glslPrefix, 0) == 0
                                 ? facts.glslVersion.substr(glslPrefix.size())
                                 : facts.glslVersion;
    EXPECT_EQ(es ? glesVersionNumber(facts.version) : glVersionNumber(facts.version),
              epoxy_gl_version())
        << facts.version;
    EXPECT_EQ(glslVersionNumber(glsl), epoxy_glsl_version()) << facts.glslVersion;
    int consulted = 0;
    for (int i = 0; i < glEntryPointSourceCount; i++)
        for (const char* extension : glEntryPointSources[i].extensions)
            if (extension) {
                EXPECT_EQ(extensionListed(facts.extensions, extension),
                          epoxy_has_gl_extension(extension))
                    << extension;
                consulted++;
            }
    EXPECT_GT(consulted, 0);
    EXPECT_EQ(extensionListed(facts.extensions, "GL_ARB_texture_float"),
              epoxy_has_gl_extension("GL_ARB_texture_float"));
    GLint units = -1;
    glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &units);
    EXPECT_EQ(facts.vertexTextureUnits, units);
    EXPECT_FALSE(facts.renderer.empty());
    EXPECT_TRUE(facts.unresolved.empty()) << "libepoxy resolves by version and extensions";
    EXPECT_EQ(missingGLRequirements(facts, es ? GLDialect::gles3 : GLDialect::desktop),
              std::vector<std::string>{});
}
