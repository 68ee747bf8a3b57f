// platform_test.cpp: the platform layer's own rules, without a display: the asynchronous key
// meaning, the virtual clock, and the embedded shader texts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/platform.h"

TEST(AsyncKeys, PressSinceLastQueryCountsOnceEvenWhenReleased) {
    configurePlatform(PlatformConfig{.headless = true, .width = 64, .height = 64});
    scriptedInput = {};
    scriptedInput.active = true;

    EXPECT_FALSE(keyPressed(Key::Escape));
    scriptKeyTap(Key::Escape); // down and up again between two polls
    EXPECT_TRUE(keyPressed(Key::Escape));
    EXPECT_FALSE(keyPressed(Key::Escape)) << "a tap counts for one query only";

    scriptKeyTap(Key::W);
    EXPECT_FALSE(keyPressed(Key::A)) << "a tap belongs to its own key";
    EXPECT_TRUE(keyPressed(Key::W));

    scriptedInput.keyDown[uint8_t(Key::Shift)] = true;
    EXPECT_TRUE(keyPressed(Key::Shift));
    EXPECT_TRUE(keyPressed(Key::Shift)) << "a held key counts at every query";
    scriptedInput = {};
}

TEST(VirtualClock, StartsAtTicksAndAdvancesByFrameMsPerReading) {
    configurePlatform(PlatformConfig{.headless = true,
                                     .width = 64,
                                     .height = 64,
                                     .virtualClock = true,
                                     .startTicks = 0xFFFFFFF0u,
                                     .frameMs = 16});
    EXPECT_EQ(tickCount(), 0xFFFFFFF0u);
    EXPECT_EQ(tickCount(), 0u) << "the 32-bit counter wraps";
    EXPECT_EQ(tickCount(), 16u);
}

TEST(EmbeddedResources, ShaderTextsComeBackByteForByte) {
    const struct {
        int id;
        const char* file;
    } shaders[] = {
        {101, "terrain.frag"}, {102, "terrain.vert"}, {103, "shading.vert"}, {104, "shading.frag"}};
    for (const auto& shader : shaders) {
        std::ifstream in(std::string(CRAGFIELD_SOURCE_DIR "/render/shaders/") + shader.file,
                         std::ios::binary);
        std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ResourceBytes resource = findResource("H", shader.id);
        ASSERT_NE(resource.bytes, nullptr) << shader.file;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(resource.bytes), resource.size), file)
            << shader.file;
        // The loader drops the last byte, so it must be one the compiler can lose.
        EXPECT_EQ(file.back(), '\n') << shader.file;
    }
    EXPECT_EQ(findResource("H", 105).bytes, nullptr);
    EXPECT_EQ(findResource("RCDATA", 101).bytes, nullptr) << "the type name is part of the key";
}
