// gl_driver_facts_test.cpp: the start-up check's questions to the running context: its
// answers read as libepoxy reads them, since libepoxy decides which calls would abort.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "render/gl_requirements.h"

TEST(GLDriverFacts, ReadAsLibepoxyReadsThemAndEnoughForTheProgram) {
    GLDriverFacts facts = readGLDriverFacts();
    EXPECT_EQ(glVersionNumber(facts.version), epoxy_gl_version()) << facts.version;
    EXPECT_EQ(glslVersionNumber(facts.glslVersion), epoxy_glsl_version()) << facts.glslVersion;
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
    EXPECT_EQ(missingGLRequirements(facts), std::vector<std::string>{});
}
