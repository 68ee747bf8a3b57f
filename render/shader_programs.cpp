// shader_programs.cpp: compiles the embedded shader texts into the scene's programs: the
// terrain program and the table of shading programs by quality level and pixel class. A stage
// that fails to compile is reported on the debugger output line by line as the driver's log
// says, then named in an error box: a broken shader never runs on to a black screen that looks
// like success.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "render/renderer.h"

static bool reportMissing(int id, const char* what) {
    char text[160];
    std::snprintf(text, sizeof text, "Shader resource %d (type H) is %s in the executable.", id,
                  what);
    showErrorBox(text);
    return false;
}

bool loadShaderResource(GLenum stage, GLuint program, int id, const char* defines,
                        GLDialect dialect) {
    ResourceBytes resource = findResource("H", id);
    if (!resource.bytes) return reportMissing(id, "missing");
    if (resource.size < 2) return reportMissing(id, "empty");

    // The last byte, a line end in every text, is dropped: the text ends where it stood.
    const std::string source = shaderSourceFor(
        std::string(reinterpret_cast<const char*>(resource.bytes), resource.size - 1), defines,
        dialect, stage == GL_FRAGMENT_SHADER ? ShaderStage::fragment : ShaderStage::vertex);
    const char* text = source.c_str();

    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);

    // Zero first: a query that writes nothing counts as a failed compile.
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 0) {
        char infoLog[512] = "";
        char reportLine[512];
        glGetShaderInfoLog(shader, sizeof infoLog, nullptr, infoLog);
        const char* stageName = stage == GL_FRAGMENT_SHADER ? "Fragment" : "Vertex";
        int length =
            std::snprintf(reportLine, sizeof reportLine, "Mistake in %s! %s\n", stageName, infoLog);
        // A long log is cut, but the line still ends with its line end.
        if (length >= int(sizeof reportLine)) reportLine[sizeof reportLine - 2] = '\n';
        debugOutput(reportLine);
    }
    glAttachShader(program, shader);
    return status != 0;
}

bool buildProgram(GLuint* program, const char* name, int vertexId, int fragmentId,
                  const char* vertexDefines, const char* fragmentDefines, GLDialect dialect) {
    *program = glCreateProgram();
    bool vertexOk =
        loadShaderResource(GL_VERTEX_SHADER, *program, vertexId, vertexDefines, dialect);
    bool fragmentOk =
        loadShaderResource(GL_FRAGMENT_SHADER, *program, fragmentId, fragmentDefines, dialect);
    // ES has no fixed-function vertex: the full-screen triangle's buffer feeds these two.
    if (dialect == GLDialect::gles3) {
        glBindAttribLocation(*program, esVertexLocation, esVertexAttribute);
        glBindAttribLocation(*program, esTexCoordLocation, esTexCoordAttribute);
    }
    glLinkProgram(*program);

    char text[640];
    if (!vertexOk || !fragmentOk) {
        std::snprintf(text, sizeof text,
                      "The %s program's %s stage (shader resource %d) failed to compile; the "
                      "compiler's report is on standard error.",
                      name, vertexOk ? "fragment" : "vertex", vertexOk ? fragmentId : vertexId);
        showErrorBox(text);
        return false;
    }
    GLint linked = 0;
    glGetProgramiv(*program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char infoLog[512] = "";
        glGetProgramInfoLog(*program, sizeof infoLog, nullptr, infoLog);
        std::snprintf(text, sizeof text, "The %s program failed to link: %s", name, infoLog);
        showErrorBox(text);
        return false;
    }
    return true;
}

// The shading stage's light of a chosen hour instead of the designed one: every shading
// program of a run is built in the run's light.
static const char* lightDefine(const Scene& scene) {
    return scene.daylight.on ? "#define DAYLIGHT\n" : "";
}

void buildVariantPrograms(Scene& scene, const View& view) {
    // The plain path on request, to compare or to rule the variants out.
    if (std::getenv("CRAGFIELD_NO_VARIANTS")) return;
    if (buildProgram(&scene.plainTerrainProgram, "plain terrain", 102, 101,
                     "#define NO_BORDER_BLEND\n", nullptr, scene.dialect))
        scene.plainVertexLoc = glGetAttribLocation(scene.plainTerrainProgram, "vertex");
    else
        scene.plainTerrainProgram = 0;

    // Four classes need two stencil bits, in the window's framebuffer (the position buffer is
    // the one bound through start-up).
    GLint stencilBits = 0;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, view.PositionBuffer);
    if (stencilBits < 2) return;
    bool built = buildProgram(&scene.classifyProgram, "class marking", 103, 104, nullptr,
                              "#define CLASSIFY\n", scene.dialect);
    GLuint* byClass = scene.shading[designedQuality].byClass;
    for (int c = 0; c < pixelClasses && built; c++) {
        char pixelClass[48];
        std::snprintf(pixelClass, sizeof pixelClass, "%s#define PIXEL_CLASS %d\n",
                      lightDefine(scene), c);
        built = buildProgram(&byClass[c], "class shading", 103, 104, nullptr, pixelClass,
                             scene.dialect);
    }
    scene.routedShading = built;
}

bool buildQualityPrograms(Scene& scene, int highest, int lowest) {
    for (int level = std::max(highest, designedQuality + 1); level <= lowest; level++) {
        ShadingPrograms& programs = scene.shading[level];
        // A level keeps the run's light: its variants are the daylight ones where the light is.
        const char* light = lightDefine(scene);
        char defines[96];
        std::snprintf(defines, sizeof defines, "%s#define QUALITY %d\n", light, level);
        if (!buildProgram(&programs.whole, "quality shading", 103, 104, nullptr, defines,
                          scene.dialect))
            return false;
        programs.positionsSampler = glGetUniformLocation(programs.whole, "positionsTex");
        programs.randomSampler = glGetUniformLocation(programs.whole, "randomTex");
        // Routed like the designed level, so that a level changes only what it says.
        for (int c = 0; c < pixelClasses && scene.routedShading; c++) {
            std::snprintf(defines, sizeof defines, "%s#define QUALITY %d\n#define PIXEL_CLASS %d\n",
                          light, level, c);
            if (!buildProgram(&programs.byClass[c], "quality class shading", 103, 104, nullptr,
                              defines, scene.dialect))
                return false;
        }
    }
    scene.level = highest;
    // The new programs hold no size yet: the next view drawn sets every program's.
    scene.sizedFor = {};
    return true;
}

void setQuality(Scene& scene, int level) {
    scene.level = level;
}

bool buildShaderPrograms(Scene& scene) {
    if (!buildProgram(&scene.TerrainProgram, "terrain", 102, 101, nullptr, nullptr, scene.dialect))
        return false;
    if (!buildProgram(&scene.shading[designedQuality].whole, "shading", 103, 104, nullptr,
                      lightDefine(scene), scene.dialect))
        return false;
    glUseProgram(scene.TerrainProgram);
    return true;
}
