// gl_requirements.h: what the program needs of the GL driver, and the start-up check that
// asks the driver before anything else uses GL. The judgement is a pure function of what the
// driver reports, so every kind of driver can be tried without one.
#pragma once

#include <string>
#include <vector>

#include "render/core/shader_dialect.h"

// What the driver reports about itself, as its own strings.
struct GLDriverFacts {
    std::string version;        // GL_VERSION, e.g. "2.1 Mesa 22.3.6"; empty when it names none
    std::string glslVersion;    // GL_SHADING_LANGUAGE_VERSION, e.g. "1.20"; empty without GLSL
    std::string extensions;     // GL_EXTENSIONS, names separated by spaces
    std::string renderer;       // GL_RENDERER, only to name the driver in the message
    int vertexTextureUnits = 0; // GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS
    // Functions the platform's own resolver found missing (Windows looks each name up);
    // empty where the loader decides from the version and extensions alone (libepoxy).
    std::vector<std::string> unresolved;
};

// 10 * major + minor, as GL version numbers are compared: "2.1 Mesa" is 21. 0 when unreadable.
int glVersionNumber(const std::string& version);
// An OpenGL ES version as 10 * major + minor: "OpenGL ES 3.2 Mesa 22.3.6" is 32. 0 when the
// text names no ES version.
int glesVersionNumber(const std::string& version);
// 100 * major + minor: "1.20" is 120, "4.50 NVIDIA" 450. 0 when unreadable or empty.
int glslVersionNumber(const std::string& glslVersion);
// Whether the space-separated list names the extension exactly (not as a prefix of another).
bool extensionListed(const std::string& extensions, const char* name);

// Every GL function beyond 1.1 that the program calls, each with what offers it: a core
// version, or an extension under this name or an alias. libepoxy resolves by the same rule and
// aborts on a call that none of them offers.
struct GLEntryPointSource {
    const char* name;
    int coreVersion;           // as glVersionNumber
    const char* extensions[2]; // null where fewer
};
extern const GLEntryPointSource glEntryPointSources[];
extern const int glEntryPointSourceCount;

// What the driver lacks for the dialect, one line each in words a user can act on; empty when
// it has it all.
std::vector<std::string> missingGLRequirements(const GLDriverFacts& facts,
                                               GLDialect dialect = GLDialect::desktop);

// The one message for a driver that lacks something: which driver, what it lacks, what the
// program needs in that dialect.
std::string glRequirementsMessage(const GLDriverFacts& facts,
                                  const std::vector<std::string>& missing,
                                  GLDialect dialect = GLDialect::desktop);

// The facts of the current context, and of the platform's resolver, which resolves every
// function now.
GLDriverFacts readGLDriverFacts();

// On a driver that lacks something: shows the message in an error box and on standard error
// and returns false. Called right after the context is made current, before any other GL call.
bool checkGLRequirements(GLDialect dialect = GLDialect::desktop);

// The driver's limits on the position buffer, a render target the size of the frame.
struct RenderTargetLimits {
    int maxTexture = 0;          // GL_MAX_TEXTURE_SIZE
    int maxRenderbuffer = 0;     // GL_MAX_RENDERBUFFER_SIZE
    int maxViewport[2] = {0, 0}; // GL_MAX_VIEWPORT_DIMS
};

// Why a width x height position buffer cannot be made: a limit it is beyond, or no memory
// for it (outOfMemory: the driver answered GL_OUT_OF_MEMORY); empty when neither is the case.
std::string renderTargetSizeTrouble(int width, int height, const RenderTargetLimits& limits,
                                    bool outOfMemory);

// The driver's own names for itself, for a report: GL_VENDOR, GL_RENDERER and GL_VERSION ("?"
// where it names none). On the current context.
struct GLNames {
    std::string vendor, renderer, version;
};
GLNames readGLNames();
