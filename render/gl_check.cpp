// gl_check.cpp: asks the current context the questions of gl_requirements.h. Only GL 1.1
// queries here, which every driver answers: nothing the check might find missing is called.
#include "platform/gl.h"
#include "platform/platform.h"
#include "render/gl_requirements.h"

static std::string glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

GLNames readGLNames() {
    auto named = [](GLenum name) {
        const std::string text = glText(name);
        return text.empty() ? std::string("?") : text;
    };
    GLNames names;
    names.vendor = named(GL_VENDOR);
    names.renderer = named(GL_RENDERER);
    names.version = named(GL_VERSION);
    return names;
}

GLDriverFacts readGLDriverFacts() {
    GLDriverFacts facts;
    facts.version = glText(GL_VERSION);
    facts.glslVersion = glText(GL_SHADING_LANGUAGE_VERSION);
    facts.extensions = glText(GL_EXTENSIONS);
    facts.renderer = glText(GL_RENDERER);
    // A driver that does not know the query leaves the value alone: 0 units.
    GLint units = 0;
    glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &units);
    facts.vertexTextureUnits = units;
    facts.unresolved = unresolvedGLEntryPoints();
    return facts;
}

bool checkGLRequirements(GLDialect dialect) {
    GLDriverFacts facts = readGLDriverFacts();

    std::vector<std::string> missing = missingGLRequirements(facts, dialect);
    if (missing.empty()) return true;
    showErrorBox(glRequirementsMessage(facts, missing, dialect).c_str());
    return false;
}
