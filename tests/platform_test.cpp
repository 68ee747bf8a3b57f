// platform_test.cpp: the platform layer's own rules, without a display: the asynchronous key
// meaning, the virtual clock, and the embedded shader texts.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/shader_resources_check.h"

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

    // A fractional frame time (30 frames a second) never accumulates rounding: reading n is
    // start + floor(n x 1000/30), worked out here in integers as floor(100 n / 3).
    configurePlatform(PlatformConfig{.headless = true,
                                     .width = 64,
                                     .height = 64,
                                     .virtualClock = true,
                                     .startTicks = 500,
                                     .frameMs = 1000.0 / 30});
    for (uint32_t n = 0; n < 10000; n++) {
        ASSERT_EQ(tickCount(), 500 + 100 * n / 3) << "reading " << n;
    }
}

TEST(EmbeddedResources, ShaderTextsComeBackByteForByte) {
    expectShaderTextsEmbedded();
}
