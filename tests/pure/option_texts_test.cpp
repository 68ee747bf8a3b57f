// option_texts_test.cpp: the texts written outside the option table that name its options: the
// redraw text every saved frame carries, the light's options in it, and the render farm's
// refusals. Each name they write is the table's, and what they write reads back as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "app/core/numbers.h"
#include "app/core/run_plan.h"
#include "app/io/options.h"
#include "app/io/redraw_text.h"
#include "render/core/png_text.h"
#include "render/core/quality.h"
#include "render/core/sky_model.h"

namespace {

bool inTable(const std::string& name) {
    const std::vector<OptionEntry>& table = optionTable();
    return std::any_of(table.begin(), table.end(),
                       [&](const OptionEntry& entry) { return name == entry.name; });
}

int parse(std::vector<const char*> args, Options* options, std::string* errors) {
    args.insert(args.begin(), "cragfield");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int status = parseOptions(int(args.size()), args.data(), options);
    testing::internal::GetCapturedStdout();
    *errors = testing::internal::GetCapturedStderr();
    return status;
}

// A PNG of the signature, the redraw text chunk and the end: --redraw reads nothing else.
std::string writeRedrawPng(const std::string& name, const char* text) {
    const std::string path = testing::TempDir() + name;
    uint8_t chunk[1024];
    const size_t size = formatPngTextChunk(chunk, sizeof chunk, pngRedrawKeyword, text);
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const uint8_t end[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || size == 0) return {};
    std::fwrite(signature, 1, sizeof signature, f);
    std::fwrite(chunk, 1, size, f);
    std::fwrite(end, 1, sizeof end, f);
    std::fclose(f);
    return path;
}

// A frame as the frame loop describes it, drawn again through --redraw: the options read from
// its text are the settings it was written from, to the last bit.
TEST(OptionTexts, TheRedrawTextReadsBackAsTheFrameItWasWrittenFrom) {
    DaylightSettings stillSun;
    stillSun.on = stillSun.fixedSun = true;
    stillSun.elevation = -12.5;
    stillSun.azimuth = 300;
    stillSun.haze = 0.25;
    stillSun.clouds = 1;
    DaylightSettings movingDay;
    movingDay.on = true;
    movingDay.hour = namedTimes[0].hour;
    movingDay.dayLengthMin = 10;
    movingDay.clouds = 0;
    DaylightSettings standingDay;
    standingDay.on = true;
    standingDay.hour = 22;
    DaylightSettings designedSun; // the designed sun, lit by the daylight sky
    designedSun.on = designedSun.fixedSun = true;
    designedSun.haze = 0.75;
    const struct {
        const char* what;
        uint32_t seed;
        Vec3d position;
        float yaw, pitch, roll;
        uint32_t ticks;
        int width, height;
        float scale;
        int quality;
        DaylightSettings light;
        double hour; // the frame's hour on its day
    } cases[] = {
        // clang-format off
        // what, seed, position, yaw, pitch, roll, ticks, size, scale, quality, light, hour
        {"the designed frame", latticeSeed, {-536.3542, 0.55, 150.79822}, 70, 0, 0,
         0, 1280, 720, 1, designedQuality, {}, 12},
        {"every digit, far out", 4294967295u, {-999999999.99999988, 1e9, 1.0 / 3}, 36000, -89, -0.1f,
         4294967295u, 16384, 1, 0.25f, 1, {}, 12},
        {"a sun standing below the horizon", 0, {1e-7, -3, 2.5e8}, -36000, 89, 12.375f,
         1, 1, 16384, 4, 2, stillSun, 7.125},
        {"a moving day drawn at its hour", 7, {0, 0, 0}, 0.1f, -0.2f, 0.3f,
         123456, 64, 36, 1.5f, lowestQuality, movingDay, 17.123456789012345},
        {"a day standing at night", 99, {12, 34, 56}, 1, 2, 3,
         16, 320, 180, 0.7f, 3, standingDay, 22},
        {"the designed sun in haze", 5, {-1, -2, -3}, 45, 10, 0,
         40, 160, 90, 2, 1, designedSun, 0},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The frame loop's own buffers.
        char light[160], text[512];
        lightOptions(light, sizeof light, c.light, c.hour);
        Camera camera;
        camera.position = c.position;
        camera.yaw = c.yaw;
        camera.pitch = c.pitch;
        camera.roll = c.roll;
        describeFrame(text, sizeof text, c.seed, camera, c.ticks, c.width, c.height, c.scale,
                      c.quality, light);
        ASSERT_LT(std::strlen(light), sizeof light - 1) << light;
        ASSERT_LT(std::strlen(text), sizeof text - 1) << text;

        std::vector<std::string> words;
        ASSERT_TRUE(splitRedrawText(text, &words)) << text;
        for (const std::string& word : words)
            EXPECT_TRUE(word.rfind("--", 0) != 0 || inTable(word)) << word << " in " << text;

        const std::string png = writeRedrawPng("texts.png", text);
        ASSERT_FALSE(png.empty());
        Options o;
        std::string errors;
        ASSERT_EQ(parse({"--redraw", png.c_str(), "--screenshot", "out.png"}, &o, &errors), -1)
            << text << "\n"
            << errors;
        EXPECT_TRUE(o.headless);
        EXPECT_EQ(o.frames, 1);
        EXPECT_TRUE(o.hasSeed);
        EXPECT_EQ(o.seed, c.seed);
        EXPECT_TRUE(o.hasSize);
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
        EXPECT_TRUE(o.hasCamera);
        EXPECT_EQ(o.camera.position.x, c.position.x);
        EXPECT_EQ(o.camera.position.y, c.position.y);
        EXPECT_EQ(o.camera.position.z, c.position.z);
        EXPECT_EQ(o.camera.yaw, c.yaw);
        EXPECT_EQ(o.camera.pitch, c.pitch);
        EXPECT_EQ(o.camera.roll, c.roll);
        // A clock that stands at the frame's reading.
        EXPECT_TRUE(o.hasTicks);
        EXPECT_EQ(o.ticks, c.ticks);
        EXPECT_TRUE(o.hasFrameMs);
        EXPECT_EQ(o.frameMs, 0);
        EXPECT_EQ(o.scale, c.scale);
        EXPECT_EQ(o.quality, c.quality);

        // The light as it stood in the frame: a still of it, whatever the day's length.
        const DaylightSettings l = planRun(o, {}).light;
        EXPECT_EQ(l.on, c.light.on);
        if (!c.light.on) continue;
        EXPECT_EQ(l.fixedSun, c.light.fixedSun);
        if (c.light.fixedSun) {
            EXPECT_EQ(l.elevation, c.light.elevation);
            EXPECT_EQ(l.azimuth, c.light.azimuth);
        } else {
            EXPECT_EQ(l.hour, c.hour);
        }
        EXPECT_EQ(l.dayLengthMin, 0);
        EXPECT_EQ(l.haze, c.light.haze);
        EXPECT_EQ(l.clouds, c.light.clouds);
    }
}

// What the pattern's group matches, everywhere in text.
std::vector<std::string> matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        found.push_back((*it)[1]);
    return found;
}

// The farm refuses options after -- by name: each is one the program takes, and every option
// that writes a file or folder is among them, since a chunk writes only what the farm gives it.
// The options it takes out of a chunk's command line are the program's too.
TEST(OptionTexts, TheFarmNamesTheProgramsOptionsAndRefusesEveryOutput) {
    std::ifstream in(std::string(CRAGFIELD_SOURCE_DIR) + "/farm/cragfield-farm");
    const std::string script((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    const size_t from = script.find("\nREFUSED = {\n");
    const size_t to = script.find("\n}\n", from);
    ASSERT_NE(to, std::string::npos) << "no REFUSED = { ... } in the farm's script";
    const std::vector<std::string> refused =
        matches(script.substr(from, to - from), std::regex("\"(-[^\"]*)\":"));
    ASSERT_FALSE(refused.empty());
    for (const std::string& name : refused) {
        if (inTable(name)) continue;
        // Not in the table: only what the command line parser answers itself.
        Options options;
        std::string errors;
        EXPECT_EQ(parse({name.c_str()}, &options, &errors), 0) << name << ": " << errors;
    }
    int outputs = 0;
    for (const OptionEntry& entry : optionTable()) {
        if (!entry.writes) continue;
        outputs++;
        EXPECT_NE(std::find(refused.begin(), refused.end(), entry.name), refused.end())
            << entry.name << " writes, and the farm takes it";
    }
    EXPECT_GT(outputs, 0);

    // split_option(ARGS, "--name"), nested too.
    std::string calls;
    for (size_t at = 0; (at = script.find("split_option(", at)) != std::string::npos; at++)
        if (at < 4 || script.compare(at - 4, 4, "def ") != 0)
            calls += script.substr(at, script.find('\n', at) - at) + "\n";
    const std::vector<std::string> split = matches(calls, std::regex(", \"(--[^\"]*)\"\\)"));
    EXPECT_GE(split.size(), 3u) << calls;
    for (const std::string& name : split) EXPECT_TRUE(inTable(name)) << name;
}

} // namespace

TEST(RedrawText, TheLightsOptionsNameTheLightOfTheFrameInTheFewestDigits) {
    char text[160];
    DaylightSettings light;
    lightOptions(text, sizeof text, light, 0);
    EXPECT_STREQ(text, "");
    light.on = true;
    light.hour = 6.2;
    light.dayLengthMin = 10;
    lightOptions(text, sizeof text, light, 7.125);
    EXPECT_STREQ(text, " --time-of-day 7.125");
    light.haze = 0.25;
    light.clouds = 1;
    light.fixedSun = true;
    light.elevation = -12.5;
    light.azimuth = 300;
    lightOptions(text, sizeof text, light, 7.125);
    EXPECT_STREQ(text, " --sun -12.5,300 --haze 0.25 --clouds 1");
    // The hour of dusk as it was written, not 18.050000000000001; every number reads back.
    light.fixedSun = false;
    light.haze = 0.1;
    light.clouds = designedClouds;
    lightOptions(text, sizeof text, light, 18.05);
    EXPECT_STREQ(text, " --time-of-day 18.05 --haze 0.1");
    for (double v : {18.05, 0.1, 1.0 / 3, -536.35418701171875, 1e9, 5e-324, 123456789.125}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(std::strtod(shortestDouble(v).text, nullptr), v);
        EXPECT_LT(std::strlen(shortestDouble(v).text), 25u);
    }
    EXPECT_STREQ(shortestDouble(18.05).text, "18.05");
    for (float v : {70.0f, 0.1f, -4.5f, 1.0f / 3, 36000.0f}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(std::strtof(shortestFloat(v).text, nullptr), v);
    }
    EXPECT_STREQ(shortestFloat(0.1f).text, "0.1");
}
