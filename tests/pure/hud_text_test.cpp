// hud_text_test.cpp: the display of figures' text and the rate it shows.
#include <gtest/gtest.h>

#include <string>

#include "app/core/hud_text.h"

// The display's figures: a rate taken anew each half second, and lines a person reads.
TEST(HudText, TheFiguresAsTheDisplayShowsThem) {
    HudRate rate;
    for (int i = 0; i <= 30; i++) countHudFrame(rate, 10 + i * 0.02); // 50 a second
    EXPECT_NEAR(rate.framesPerSecond, 50, 1e-9);
    EXPECT_NEAR(rate.frameMs, 20, 1e-9);
    HudFigures f;
    f.framesPerSecond = rate.framesPerSecond;
    f.frameMs = rate.frameMs;
    f.scale = 0.75f;
    f.quality = "high";
    f.seed = 7;
    f.daylight = true;
    f.hour = 18.05;
    f.position = {-536.35, 40, 150.8};
    f.ground = 12.5;
    char text[256];
    writeHudText(text, sizeof text, f);
    EXPECT_STREQ(text, "50.0 fps  20.0 ms\nscale 0.75  quality high\nseed 7  18:03\n"
                       "x -536.4  z 150.8\nheight 40.0  (27.5 over the ground)");
    f.daylight = false;
    f.framesPerSecond = 0;
    writeHudText(text, sizeof text, f);
    EXPECT_EQ(std::string(text).substr(0, 7), "-- fps\n");
    EXPECT_NE(std::string(text).find("designed light"), std::string::npos);
}
