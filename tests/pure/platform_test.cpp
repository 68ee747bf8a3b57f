// platform_test.cpp: the platform layer's own rules, without a display: the input state a
// reading fills and the embedded shader texts.
#include <gtest/gtest.h>

#include "platform/platform_internal.h"
#include "tests/shader_resources_check.h"

TEST(InputState, APressBetweenTwoReadingsCountsInTheNextStateOnly) {
    configurePlatform(PlatformConfig{.headless = true, .width = 64, .height = 48});
    InputState state;
    pumpEvents(state);
    // Off-screen: the screen is the image, and a cursor resting mid-image turns nothing.
    EXPECT_EQ(state.screenWidth, 64);
    EXPECT_EQ(state.screenHeight, 48);
    EXPECT_EQ(state.cursorX, 32);
    EXPECT_EQ(state.cursorY, 24);
    EXPECT_FALSE(state.held(Key::Escape));

    notePress(Key::Escape); // down and up again between two readings, as an event reports it
    pumpEvents(state);
    EXPECT_TRUE(state.held(Key::Escape));
    EXPECT_FALSE(state.down[uint8_t(Key::Escape)]) << "pressed, but no longer down";
    EXPECT_FALSE(state.held(Key::W)) << "a press belongs to its own key";
    EXPECT_TRUE(state.held(Key::Escape)) << "reading the state clears nothing";

    pumpEvents(state);
    EXPECT_FALSE(state.held(Key::Escape)) << "the press belonged to the previous reading";
}

TEST(EmbeddedResources, ShaderTextsComeBackByteForByte) {
    expectShaderTextsEmbedded();
}
