// gl_requirements_test.cpp: the judgement of a driver from what it reports, without a context:
// drivers from the smallest that works to ones that lack each thing, and the one message.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "render/gl_requirements.h"

// Tests the judgement of a GL driver from the facts it reports, with no context made: version and
// shading-language strings turned into numbers, whole-name extension lookup, the list of lacks,
// the message built from that list, and the words for a frame size beyond the driver's limits.
// Most cases build facts with the driver helper, trimming the full extension list with without,
// then compare missingGLRequirements against an exact ordered list. One test keeps the entry-point
// table equal to the Windows header's declarations. The last two tests judge ES drivers under
// GLDialect::gles3 instead of the desktop dialect.
TEST(GLRequirements, VersionStringsAreReadAsDriversWriteThem) {
    // GL_VERSION strings, read as libepoxy reads them.
    const struct {
        const char* text;
        int number;
    } versions[] = {
        {"2.1 Mesa 22.3.6", 21},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 45},
        {"3.3.0 - Build 31.0.101.2111", 33},
        {"1.5", 15},
        {"", 0},
        {"OpenGL ES 3.2", 0}, // an ES context is not what the program asks for
        {"garbage", 0},
    };
    // The number is major times ten plus minor, so a third part such as the ".0" of "3.3.0" is
    // ignored; a string that does not begin with a version, including an ES one, gives 0.
    for (const auto& c : versions) EXPECT_EQ(glVersionNumber(c.text), c.number) << c.text;
    // GL_SHADING_LANGUAGE_VERSION strings.
    const struct {
        const char* text;
        int number;
    } glsl[] = {
        {"1.20", 120},
        {"1.2", 120}, // a one-digit minor is tenths
        {"1.10 Mesa", 110},
        {"4.50", 450},
        {"4.60 NVIDIA", 460},
        {"", 0},
        {"OpenGL ES GLSL ES 1.00", 0},
    };
    // The minor is read as hundredths, so "1.2" gives 120 like "1.20", and trailing words such as
    // "Mesa" or "NVIDIA" are ignored.
    for (const auto& c : glsl) EXPECT_EQ(glslVersionNumber(c.text), c.number) << c.text;
}

// A name matches only where it stands whole between spaces or the list's ends, so neither a prefix
// of a listed name nor a listed name's own prefix counts.
TEST(GLRequirements, ExtensionsMatchOnlyAsWholeNames) {
    const std::string list = "GL_ARB_multitexture GL_ARB_texture_float_linear GL_EXT_x";
    EXPECT_TRUE(extensionListed(list, "GL_ARB_multitexture"));
    EXPECT_TRUE(extensionListed(list, "GL_EXT_x"));
    EXPECT_FALSE(extensionListed(list, "GL_ARB_texture_float")) << "a prefix of another name";
    EXPECT_FALSE(extensionListed(list, "GL_ARB_multi"));
    EXPECT_FALSE(extensionListed(list, "x"));
    EXPECT_FALSE(extensionListed("", "GL_ARB_multitexture"));
    // A trailing space after the last name still lets it match.
    EXPECT_TRUE(extensionListed("GL_A GL_ARB_texture_float ", "GL_ARB_texture_float"));
}

// Extensions of a GL 2.1 driver that has everything the program needs.
static const std::string enough21 =
    "GL_ARB_multitexture GL_ARB_vertex_buffer_object GL_ARB_shader_objects GL_ARB_vertex_shader "
    "GL_ARB_framebuffer_object GL_EXT_framebuffer_object GL_ARB_texture_float";

// Fills only the fields the judgement reads; renderer stays empty, and unresolved names the
// functions a resolver could not find.
static GLDriverFacts driver(const char* version, const char* glsl, const std::string& extensions,
                            int vertexTextureUnits, std::vector<std::string> unresolved = {}) {
    GLDriverFacts facts;
    facts.version = version;
    facts.glslVersion = glsl;
    facts.extensions = extensions;
    facts.vertexTextureUnits = vertexTextureUnits;
    facts.unresolved = std::move(unresolved);
    return facts;
}

// Looks for the name followed by a space first, so a longer name that begins with it
// (GL_ARB_texture_float_linear) is not hit; the bare search then finds a last name with no
// trailing space. Only the name is erased and its space is left, which whole-name matching
// tolerates. The name must be in the list: at npos, erase throws std::out_of_range.
static std::string without(std::string list, const std::string& name) {
    size_t at = list.find(name + " ");
    if (at == std::string::npos) at = list.find(name);
    return list.erase(at, name.size());
}

TEST(GLRequirements, EachDriverLacksExactlyWhatItDoesNotOffer) {
    // The lack expected when neither framebuffer extension is offered: every EXT framebuffer
    // function plus the status check.
    const std::string fboFunctions =
        "the OpenGL functions glGenFramebuffersEXT, glBindFramebufferEXT, "
        "glFramebufferTexture2DEXT, glFramebufferRenderbufferEXT, glGenRenderbuffersEXT, "
        "glBindRenderbufferEXT, glRenderbufferStorageEXT, glCheckFramebufferStatus";
    // EXPECT_EQ on vectors fixes the order as well: the version comes first, GLSL next, and the
    // functions last. The version alone decides some lacks: 1.5 is refused even with GLSL 4.50 and
    // is said to lack the 2.0 shader query functions, while 3.0 with no extensions lacks nothing.
    const struct {
        const char* driver;
        GLDriverFacts facts;
        std::vector<std::string> missing;
    } cases[] = {
        {"llvmpipe as it is",
         driver("4.5 (Compatibility Profile) Mesa 22.3.6", "4.50", "", 32),
         {}},
        {"2.1 with the extensions", driver("2.1 Mesa", "1.20", enough21, 16), {}},
        {"2.0 with the extensions", driver("2.0", "1.20", enough21, 4), {}},
        {"1.5: no shader query functions before 2.0",
         driver("1.5 Mesa 22.3.6", "4.50", enough21, 32),
         {"OpenGL 2.0 or later", "the OpenGL functions glGetShaderiv, glGetShaderInfoLog, "
                                 "glGetProgramiv, glGetProgramInfoLog"}},
        {"1.4 without GLSL or its extensions",
         driver("1.4", "", without(enough21, "GL_ARB_shader_objects"), 0),
         {"OpenGL 2.0 or later", "GLSL 1.20 or later (it offers none)",
          "texture reads in the vertex stage (GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS is 0)",
          "the OpenGL functions glCreateShader, glShaderSource, glCompileShader, glGetShaderiv, "
          "glGetShaderInfoLog, glAttachShader, glCreateProgram, glLinkProgram, glGetProgramiv, "
          "glGetProgramInfoLog, glUseProgram, glGetUniformLocation, glUniform1f, glUniform2f, "
          "glUniform3fv, glUniform4fv, glUniformMatrix4fv, glUniform1iARB"}},
        {"GLSL 1.10", driver("2.0", "1.10", enough21, 4), {"GLSL 1.20 or later (it offers 1.10)"}},
        {"2.1 without framebuffer objects",
         driver(
             "2.1", "1.20",
             without(without(enough21, "GL_ARB_framebuffer_object"), "GL_EXT_framebuffer_object"),
             16),
         {"framebuffer objects (OpenGL 3.0, GL_ARB_framebuffer_object or "
          "GL_EXT_framebuffer_object)",
          fboFunctions}},
        {"2.1 with the EXT framebuffer objects only",
         driver("2.1", "1.20", without(enough21, "GL_ARB_framebuffer_object"), 16),
         {"the draw-framebuffer status check of OpenGL 3.0 or GL_ARB_framebuffer_object"}},
        {"2.1 without float textures",
         driver("2.1", "1.20", without(enough21, "GL_ARB_texture_float"), 16),
         {"32-bit float colour textures (OpenGL 3.0 or GL_ARB_texture_float)"}},
        {"3.0 brings float textures and framebuffer objects", driver("3.0", "1.30", "", 16), {}},
        {"no vertex texture units",
         driver("3.3", "3.30", "", 0),
         {"texture reads in the vertex stage (GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS is 0)"}},
        {"a resolver that finds no glCheckFramebufferStatus",
         driver("4.6", "4.60", "", 32, {"glCheckFramebufferStatus"}),
         {"the OpenGL functions glCheckFramebufferStatus"}},
        {"a resolver missing a name the table does not know",
         driver("4.6", "4.60", "", 32, {"glUniform1iARB", "glMadeUp"}),
         {"the OpenGL functions glUniform1iARB, glMadeUp"}},
    };
    for (const auto& c : cases) EXPECT_EQ(missingGLRequirements(c.facts), c.missing) << c.driver;
}

TEST(GLRequirements, NoContextAtAllLacksEverything) {
    // With every string empty and no vertex texture units, each kind of lack is reported once, six
    // in all.
    std::vector<std::string> missing = missingGLRequirements(GLDriverFacts{});
    ASSERT_EQ(missing.size(), 6u);
    EXPECT_EQ(missing[0], "OpenGL 2.0 or later");
    // Every function of the table is named.
    for (int i = 0; i < glEntryPointSourceCount; i++)
        EXPECT_NE(missing[5].find(glEntryPointSources[i].name), std::string::npos);
}

TEST(GLRequirements, OneMessageNamesTheDriverEveryLackAndTheNeeds) {
    // A 1.5 driver with no GLSL and no extensions, so the list begins with the version, GLSL and
    // framebuffer lacks.
    GLDriverFacts facts = driver("1.5 Mesa 22.3.6", "", "", 32);
    facts.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    std::vector<std::string> missing = missingGLRequirements(facts);
    // The message is a fixed first line, then "It offers VERSION (RENDERER); missing:", then one "
    // - " line per lack in the list's order.
    std::string text = glRequirementsMessage(facts, missing);
    EXPECT_EQ(text.find("The graphics driver lacks what Cragfield needs.\n"
                        "It offers OpenGL 1.5 Mesa 22.3.6 (llvmpipe (LLVM 15.0.6, 256 bits)); "
                        "missing:\n"
                        "  - OpenGL 2.0 or later\n"
                        "  - GLSL 1.20 or later (it offers none)\n"
                        "  - framebuffer objects (OpenGL 3.0"),
              0u)
        << text;
    // Every lack appears as its own whole line, not only the three checked at the start.
    for (const std::string& line : missing) EXPECT_NE(text.find("  - " + line + "\n"), text.npos);
    // After the lacks, the message states the full set of needs.
    EXPECT_NE(text.find("Cragfield needs OpenGL 2.0 with GLSL 1.20, framebuffer objects, 32-bit "
                        "float colour textures and texture reads in the vertex stage"),
              text.npos);
    // An empty version string is worded as no stated version.
    EXPECT_NE(glRequirementsMessage(GLDriverFacts{}, {"x"}).find("OpenGL of no stated version"),
              std::string::npos);
}

// The Windows build declares exactly the functions beyond 1.1 that the program calls (a call
// of any other does not compile there); the table must know the same ones.
TEST(GLRequirements, TableKnowsEveryFunctionTheWindowsBuildDeclares) {
    // CRAGFIELD_SOURCE_DIR is a string literal joined to the path by literal concatenation; if the
    // file cannot be read the header is empty and the size check below fails.
    std::ifstream in(CRAGFIELD_SOURCE_DIR "/platform/win32/gl_entry_points.h");
    std::string header((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> declared, known;
    // Matches each X-macro entry of the form X(PFN...PROC, glName) and captures the function name.
    std::regex entry(R"(X\(PFN\w+PROC, (gl\w+)\))");
    for (std::sregex_iterator it(header.begin(), header.end(), entry), end; it != end; ++it)
        declared.insert((*it)[1]);
    for (int i = 0; i < glEntryPointSourceCount; i++) known.insert(glEntryPointSources[i].name);
    // A floor on the count, so a moved header or a changed entry form fails here instead of
    // comparing two near-empty sets.
    EXPECT_GE(declared.size(), 30u) << "the list was not found";
    EXPECT_EQ(declared, known);
    // The set drops duplicates, so a size below the table's count means the table lists a name
    // twice.
    EXPECT_EQ(known.size(), size_t(glEntryPointSourceCount)) << "a name twice";
}

// A frame size the driver cannot draw at is named with the limit it is beyond, or as the
// memory it was refused; within every limit and with memory, there is nothing to say.
TEST(GLRequirements, FrameSizeBeyondALimitOrTheMemoryNamesWhich) {
    // Each variant lowers exactly one limit from 16384, so each case names a single limit.
    RenderTargetLimits llvmpipe;
    llvmpipe.maxTexture = 16384;
    llvmpipe.maxRenderbuffer = 16384;
    llvmpipe.maxViewport[0] = llvmpipe.maxViewport[1] = 16384;
    RenderTargetLimits small = llvmpipe;
    small.maxTexture = 4096;
    RenderTargetLimits shortRenderbuffer = llvmpipe;
    shortRenderbuffer.maxRenderbuffer = 8192;
    RenderTargetLimits narrowViewport = llvmpipe;
    narrowViewport.maxViewport[0] = 8192;
    // The memory case: 16384 × 8192 is 134217728 texels, and at 16 bytes each that is 2^31 bytes,
    // the 2048 MiB named. 100x4097 is out of memory yet is worded by its texture limit, so a limit
    // beyond reach is named before memory. All-zero limits count as unreported and refuse no size.
    const struct {
        int width, height;
        RenderTargetLimits limits;
        bool outOfMemory;
        const char* says; // empty: nothing wrong with the size
    } cases[] = {
        {1280, 720, llvmpipe, false, ""},
        {16384, 16384, llvmpipe, false, ""},
        {16384, 8192, llvmpipe, true,
         "The graphics driver has no memory for a 16384x8192 frame: its position buffer, a "
         "32-bit float texture of 2048 MiB, was refused (GL_OUT_OF_MEMORY)."},
        {4097, 100, small, false,
         "The graphics driver cannot draw at 4097x100: its largest texture side is 4096 "
         "(GL_MAX_TEXTURE_SIZE)."},
        {100, 4097, small, true, "its largest texture side is 4096 (GL_MAX_TEXTURE_SIZE)."},
        {4096, 4096, small, false, ""},
        {640, 9000, shortRenderbuffer, false,
         "cannot draw at 640x9000: its largest renderbuffer side is 8192 "
         "(GL_MAX_RENDERBUFFER_SIZE)."},
        {9000, 9000, narrowViewport, false,
         "cannot draw at 9000x9000: its largest viewport is 8192x16384 (GL_MAX_VIEWPORT_DIMS)."},
        {9000, 100, RenderTargetLimits{}, false, ""}, // limits not reported: none
    };
    for (const auto& c : cases) {
        const std::string text =
            renderTargetSizeTrouble(c.width, c.height, c.limits, c.outOfMemory);
        // An empty expectation demands exactly empty text; otherwise only a part of the text is
        // checked.
        if (*c.says == '\0')
            EXPECT_EQ(text, "") << c.width << "x" << c.height;
        else
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
}

TEST(GLRequirements, AnESDriverIsJudgedByWhatTheESDialectNeeds) {
    GLDriverFacts llvmpipe;
    llvmpipe.version = "OpenGL ES 3.2 Mesa 22.3.6";
    llvmpipe.glslVersion = "OpenGL ES GLSL ES 3.20";
    llvmpipe.extensions = "GL_EXT_blend_minmax GL_EXT_color_buffer_float GL_OES_texture_float";
    llvmpipe.vertexTextureUnits = 16;
    // Copies the passing ES driver and applies one change, so each case differs from it in one
    // way.
    const auto withFacts = [&](auto change) {
        GLDriverFacts facts = llvmpipe;
        change(facts);
        return facts;
    };
    // Under gles3 the version must be ES 3.0 or later and GLSL ES 3.00, so a desktop context fails
    // both, and float rendering needs GL_EXT_color_buffer_float as a whole name.
    const struct {
        const char* driver;
        GLDriverFacts facts;
        std::vector<std::string> missing;
    } cases[] = {
        {"llvmpipe's ES 3.2", llvmpipe, {}},
        {"ES 2.0",
         withFacts([](GLDriverFacts& f) {
             f.version = "OpenGL ES 2.0 Mesa";
             f.glslVersion = "OpenGL ES GLSL ES 1.00";
         }),
         {"OpenGL ES 3.0 or later", "GLSL ES 3.00 or later (it offers OpenGL ES GLSL ES 1.00)"}},
        {"a desktop context",
         withFacts([](GLDriverFacts& f) {
             f.version = "4.5 (Compatibility Profile) Mesa";
             f.glslVersion = "4.50";
         }),
         {"OpenGL ES 3.0 or later", "GLSL ES 3.00 or later (it offers 4.50)"}},
        {"no float rendering",
         withFacts([](GLDriverFacts& f) { f.extensions = "GL_OES_texture_float"; }),
         {"rendering to 32-bit float colour textures (GL_EXT_color_buffer_float)"}},
        {"a prefix of the extension only",
         withFacts([](GLDriverFacts& f) { f.extensions = "GL_EXT_color_buffer_float_rgb"; }),
         {"rendering to 32-bit float colour textures (GL_EXT_color_buffer_float)"}},
        {"no vertex textures",
         withFacts([](GLDriverFacts& f) { f.vertexTextureUnits = 0; }),
         {"texture reads in the vertex stage (GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS is 0)"}},
        {"a function unresolved",
         withFacts([](GLDriverFacts& f) { f.unresolved = {"glDrawArrays"}; }),
         {"the OpenGL functions glDrawArrays"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(missingGLRequirements(c.facts, GLDialect::gles3), c.missing) << c.driver;
    // The same ES driver fails the desktop dialect, and each message names its own needs.
    EXPECT_FALSE(missingGLRequirements(llvmpipe, GLDialect::desktop).empty());
    // The lack list's content does not change the stated needs, so a single placeholder entry
    // serves.
    const std::string es = glRequirementsMessage(llvmpipe, {"x"}, GLDialect::gles3);
    EXPECT_NE(es.find("OpenGL ES 3.0 with GLSL ES 3.00"), std::string::npos) << es;
    EXPECT_EQ(es.find("OpenGL 2.0 with GLSL 1.20"), std::string::npos) << es;
    // The ES version string names its API already.
    EXPECT_NE(es.find("It offers OpenGL ES 3.2 Mesa"), std::string::npos) << es;
}

// The number is read only after the "OpenGL ES " prefix, so a desktop string and "OpenGL ES-CM
// 1.1", which lacks that prefix, give 0.
TEST(GLRequirements, ESVersionStringsAreReadAfterTheirPrefix) {
    const struct {
        const char* text;
        int number;
    } versions[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", 32},
        {"OpenGL ES 3.0", 30},
        {"OpenGL ES 2.0", 20},
        {"3.0 Mesa", 0}, // a desktop version is no ES one
        {"OpenGL ES-CM 1.1", 0},
        {"", 0},
    };
    for (const auto& c : versions) EXPECT_EQ(glesVersionNumber(c.text), c.number) << c.text;
}
