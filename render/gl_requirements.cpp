// gl_requirements.cpp: the judgement of a driver from what it reports. No GL calls here.
#include "render/gl_requirements.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Reads the leading "major.minor" of a desktop version string as major * 10 + minor: "2.1 Mesa"
// gives 21 and "4.6.0" gives 46. A string that does not start with two numbers, or whose major is
// below 1, gives 0, which fails every version test below.
int glVersionNumber(const std::string& version) {
    int major = 0, minor = 0;
    if (std::sscanf(version.c_str(), "%d.%d", &major, &minor) != 2 || major < 1 || minor < 0)
        return 0;
    return major * 10 + minor;
}

int glesVersionNumber(const std::string& version) {
    int major = 0, minor = 0;
    if (std::sscanf(version.c_str(), "OpenGL ES %d.%d", &major, &minor) != 2 || major < 1 ||
        minor < 0)
        return 0;
    return major * 10 + minor;
}

// Gives major * 100 plus the minor as two digits: "1.20" gives 120 and "4.60 NVIDIA" gives 460.
// The minor is read as at most three digits, kept as text so that its written length can be seen.
int glslVersionNumber(const std::string& glslVersion) {
    int major = 0;
    char minor[4] = {};
    if (std::sscanf(glslVersion.c_str(), "%d.%3[0-9]", &major, minor) != 2 || major < 1) return 0;
    // "1.2" and "1.20" are the same version.
    int value = std::atoi(minor);
    // A one-digit minor is scaled up, so "1.2" also gives 120 and passes the 1.20 test.
    if (minor[1] == '\0') value *= 10;
    return major * 100 + value;
}

// Looks for the name as a whole space-separated word. A hit that is only part of a longer name, or
// that follows other text without a space, is skipped, and the search goes on. An empty list gives
// false.
bool extensionListed(const std::string& extensions, const char* name) {
    const std::string wanted = name;
    for (size_t at = extensions.find(wanted); at != std::string::npos;
         at = extensions.find(wanted, at + 1)) {
        bool startsWord = at == 0 || extensions[at - 1] == ' ';
        size_t after = at + wanted.size();
        bool endsWord = after == extensions.size() || extensions[after] == ' ';
        if (startsWord && endsWord) return true;
    }
    return false;
}

// These extension names are shared by the entry-point table and the checks below. Each is matched
// whole against GL_EXTENSIONS through extensionListed.
static constexpr const char* multitexture = "GL_ARB_multitexture";
static constexpr const char* bufferObjects = "GL_ARB_vertex_buffer_object";
static constexpr const char* shaderObjects = "GL_ARB_shader_objects";
static constexpr const char* vertexShader = "GL_ARB_vertex_shader";
static constexpr const char* vertexProgram = "GL_ARB_vertex_program";
static constexpr const char* arbFramebuffer = "GL_ARB_framebuffer_object";
static constexpr const char* extFramebuffer = "GL_EXT_framebuffer_object";
static constexpr const char* textureFloat = "GL_ARB_texture_float";

// The query functions of shader objects came with 2.0 only: the ARB extension has its own,
// differently named, and no loader stands them in.
const GLEntryPointSource glEntryPointSources[] = {
    {"glActiveTexture", 13, {multitexture}},
    {"glActiveTextureARB", 13, {multitexture}},
    {"glMultiTexCoord2fARB", 13, {multitexture}},
    {"glGenBuffers", 15, {bufferObjects}},
    {"glBindBuffer", 15, {bufferObjects}},
    {"glBufferData", 15, {bufferObjects}},
    {"glCreateShader", 20, {shaderObjects}},
    {"glShaderSource", 20, {shaderObjects}},
    {"glCompileShader", 20, {shaderObjects}},
    {"glGetShaderiv", 20, {}},
    {"glGetShaderInfoLog", 20, {}},
    {"glAttachShader", 20, {shaderObjects}},
    {"glCreateProgram", 20, {shaderObjects}},
    {"glLinkProgram", 20, {shaderObjects}},
    {"glGetProgramiv", 20, {}},
    {"glGetProgramInfoLog", 20, {}},
    {"glUseProgram", 20, {shaderObjects}},
    {"glGetUniformLocation", 20, {shaderObjects}},
    {"glGetAttribLocation", 20, {vertexShader}},
    {"glBindAttribLocation", 20, {vertexShader}},
    {"glUniform1f", 20, {shaderObjects}},
    {"glUniform2f", 20, {shaderObjects}},
    {"glUniform3fv", 20, {shaderObjects}},
    {"glUniform4fv", 20, {shaderObjects}},
    {"glUniformMatrix4fv", 20, {shaderObjects}},
    {"glUniform1iARB", 20, {shaderObjects}},
    {"glEnableVertexAttribArray", 20, {vertexProgram, vertexShader}},
    {"glDisableVertexAttribArray", 20, {vertexProgram, vertexShader}},
    {"glVertexAttribPointer", 20, {vertexProgram, vertexShader}},
    {"glGenFramebuffersEXT", 30, {arbFramebuffer, extFramebuffer}},
    {"glBindFramebufferEXT", 30, {arbFramebuffer, extFramebuffer}},
    {"glFramebufferTexture2DEXT", 30, {arbFramebuffer, extFramebuffer}},
    {"glFramebufferRenderbufferEXT", 30, {arbFramebuffer, extFramebuffer}},
    {"glGenRenderbuffersEXT", 30, {arbFramebuffer, extFramebuffer}},
    {"glBindRenderbufferEXT", 30, {arbFramebuffer, extFramebuffer}},
    {"glRenderbufferStorageEXT", 30, {arbFramebuffer, extFramebuffer}},
    {"glCheckFramebufferStatus", 30, {arbFramebuffer, extFramebuffer}},
};
// The count comes from the array's size, so adding a row to the table keeps the std::any_of range
// below correct.
const int glEntryPointSourceCount = int(sizeof glEntryPointSources / sizeof *glEntryPointSources);

// Names the resolver missed: the ES core has every function the program calls, so these are all
// an ES driver can lack in functions.
static void addUnresolved(const GLDriverFacts& facts, std::vector<std::string>& missing) {
    // Joins every unresolved name with ", " into one line. Nothing is added when the resolver
    // missed nothing.
    std::string functions;
    for (const std::string& name : facts.unresolved)
        functions += (functions.empty() ? "" : ", ") + name;
    if (!functions.empty()) missing.push_back("the OpenGL functions " + functions);
}

// Each failed ES check adds one line. An empty result means the driver passes; the desktop checks
// are never consulted here.
static std::vector<std::string> missingGLESRequirements(const GLDriverFacts& facts) {
    std::vector<std::string> missing;
    if (glesVersionNumber(facts.version) < 30) missing.push_back("OpenGL ES 3.0 or later");
    // "OpenGL ES GLSL ES 3.00": the number after the prefix.
    const std::string prefix = "OpenGL ES GLSL ES ";
    // rfind(prefix, 0) == 0 is a starts-with test. Without the prefix, glsl stays 0 and the check
    // fails. With it, "OpenGL ES GLSL ES 3.00" leaves "3.00", which gives 300.
    const bool named = facts.glslVersion.rfind(prefix, 0) == 0;
    const int glsl = named ? glslVersionNumber(facts.glslVersion.substr(prefix.size())) : 0;
    if (glsl < 300) {
        char line[128];
        std::snprintf(line, sizeof line, "GLSL ES 3.00 or later (it offers %s)",
                      facts.glslVersion.empty() ? "none" : facts.glslVersion.c_str());
        missing.push_back(line);
    }
    if (!extensionListed(facts.extensions, "GL_EXT_color_buffer_float"))
        missing.push_back("rendering to 32-bit float colour textures "
                          "(GL_EXT_color_buffer_float)");
    if (facts.vertexTextureUnits < 1)
        missing.push_back("texture reads in the vertex stage (GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS "
                          "is 0)");
    addUnresolved(facts, missing);
    return missing;
}

// The ES dialect returns early. Everything after this is the desktop judgement, with one line per
// missing feature and one line for all missing functions.
std::vector<std::string> missingGLRequirements(const GLDriverFacts& facts, GLDialect dialect) {
    if (dialect == GLDialect::gles3) return missingGLESRequirements(facts);
    const int version = glVersionNumber(facts.version);
    auto has = [&](const char* extension) { return extensionListed(facts.extensions, extension); };
    std::vector<std::string> missing;

    // A 1.5 driver gives 15 here and fails, even if it lists every needed extension.
    if (version < 20) missing.push_back("OpenGL 2.0 or later");
    int glsl = glslVersionNumber(facts.glslVersion);
    // A GLSL string that could not be read (0) is shown as "none"; one that was read but is too
    // old is shown as the driver gave it.
    if (glsl < 120) {
        char line[96];
        std::snprintf(line, sizeof line, "GLSL 1.20 or later (it offers %s)",
                      glsl == 0 ? "none" : facts.glslVersion.c_str());
        missing.push_back(line);
    }
    // Framebuffer objects come from core 3.0 or from either extension.
    bool framebuffers = version >= 30 || has(arbFramebuffer) || has(extFramebuffer);
    if (!framebuffers) {
        missing.push_back("framebuffer objects (OpenGL 3.0, GL_ARB_framebuffer_object or "
                          "GL_EXT_framebuffer_object)");
    } else if (version < 30 && !has(arbFramebuffer)) {
        // The position buffer's completeness is asked for the draw framebuffer, a target
        // that the EXT extension does not know.
        missing.push_back("the draw-framebuffer status check of OpenGL 3.0 or "
                          "GL_ARB_framebuffer_object");
    }
    // Core 3.0 includes float textures, so only an older driver needs the ARB extension.
    if (version < 30 && !has(textureFloat))
        missing.push_back("32-bit float colour textures (OpenGL 3.0 or GL_ARB_texture_float)");
    if (facts.vertexTextureUnits < 1)
        missing.push_back("texture reads in the vertex stage (GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS "
                          "is 0)");

    std::string functions;
    for (const GLEntryPointSource& source : glEntryPointSources) {
        // A function is offered when the core version reaches its coreVersion or when any listed
        // extension is present. For example, glGenBuffers on a 1.4 driver needs
        // GL_ARB_vertex_buffer_object. Rows with an empty list (the shader queries) are offered by
        // core 2.0 only.
        bool offered = version >= source.coreVersion;
        for (const char* extension : source.extensions)
            offered = offered || (extension && has(extension));
        const auto& unresolved = facts.unresolved;
        // An unresolved name overrides both the version and the extensions, since an advertised
        // extension does not prove that its entry point resolved.
        if (std::find(unresolved.begin(), unresolved.end(), source.name) != unresolved.end())
            offered = false;
        if (!offered) functions += (functions.empty() ? "" : ", ") + std::string(source.name);
    }
    // A name the resolver missed that the table does not know still counts.
    for (const std::string& name : facts.unresolved) {
        // Names that are in the table were already judged in the loop above. Only unknown ones are
        // appended here, so no name is listed twice.
        bool known = std::any_of(glEntryPointSources, glEntryPointSources + glEntryPointSourceCount,
                                 [&](const GLEntryPointSource& s) { return name == s.name; });
        if (!known) functions += (functions.empty() ? "" : ", ") + name;
    }
    // All absent functions, from both loops, make a single line.
    if (!functions.empty()) missing.push_back("the OpenGL functions " + functions);
    return missing;
}

// Builds the message from a header, the driver's version and renderer, one "  - " line per missing
// item, and a closing summary for the platform and dialect.
std::string glRequirementsMessage(const GLDriverFacts& facts,
                                  const std::vector<std::string>& missing, GLDialect dialect) {
    std::string text = "The graphics driver lacks what Cragfield needs.\nIt offers ";
    // An ES version string names its API itself ("OpenGL ES 3.0 ..."); a desktop one does not.
    if (facts.version.rfind("OpenGL", 0) != 0) text += "OpenGL ";
    text += facts.version.empty() ? "of no stated version" : facts.version;
    if (!facts.renderer.empty()) text += " (" + facts.renderer + ")";
    text += "; missing:\n";
    for (const std::string& line : missing) text += "  - " + line + "\n";
#ifdef __EMSCRIPTEN__
    // In a page the ES dialect is WebGL 2, whose extensions go by their WebGL names.
    text += "In a browser Cragfield needs WebGL 2 with EXT_color_buffer_float.";
#else
    // The ES dialect gets its own summary; any other dialect gets the desktop one.
    if (dialect == GLDialect::gles3)
        text += "With --gles Cragfield needs OpenGL ES 3.0 with GLSL ES 3.00 and "
                "GL_EXT_color_buffer_float.";
    else
        text += "Cragfield needs OpenGL 2.0 with GLSL 1.20, framebuffer objects, 32-bit float "
                "colour textures and texture reads in the vertex stage (an OpenGL 3.0 driver has "
                "them all).";
#endif
    return text;
}

// Reports the first bound that the width or height exceeds, checked in the order texture,
// renderbuffer, viewport. With no bound exceeded, it reports memory only when outOfMemory is set.
// An empty string means nothing was found.
std::string renderTargetSizeTrouble(int width, int height, const RenderTargetLimits& limits,
                                    bool outOfMemory) {
    char text[400];
    const struct {
        int maxWidth, maxHeight;
        const char* what;
    } bounds[] = {
        {limits.maxTexture, limits.maxTexture, "texture side is %d (GL_MAX_TEXTURE_SIZE)"},
        {limits.maxRenderbuffer, limits.maxRenderbuffer,
         "renderbuffer side is %d (GL_MAX_RENDERBUFFER_SIZE)"},
        {limits.maxViewport[0], limits.maxViewport[1], "viewport is %dx%d (GL_MAX_VIEWPORT_DIMS)"},
    };
    for (const auto& bound : bounds) {
        // A limit the driver did not report (0) is no limit.
        if ((bound.maxWidth <= 0 || width <= bound.maxWidth) &&
            (bound.maxHeight <= 0 || height <= bound.maxHeight))
            continue;
        char limit[120];
        // Both maxima are always passed. The one-number formats use only the first, and printf
        // ignores the extra argument. At 8192x4096 with maxTexture 4096, the text ends "its
        // largest texture side is 4096 (GL_MAX_TEXTURE_SIZE)".
        std::snprintf(limit, sizeof limit, bound.what, bound.maxWidth, bound.maxHeight);
        std::snprintf(text, sizeof text,
                      "The graphics driver cannot draw at %dx%d: its largest %s.", width, height,
                      limit);
        return text;
    }
    if (!outOfMemory) return {};
    // A frame takes 16 bytes a pixel, four 32-bit floats. At 1920x1080 that is 33177600 bytes, or
    // 31.6 MiB, which "%.0f" prints as 32.
    const double mebibytes = double(width) * double(height) * 16 / (1024.0 * 1024.0);
    std::snprintf(text, sizeof text,
                  "The graphics driver has no memory for a %dx%d frame: its position buffer, "
                  "a 32-bit float texture of %.0f MiB, was refused (GL_OUT_OF_MEMORY).",
                  width, height, mebibytes);
    return text;
}
