// hud_test.cpp: the display of figures over a finished frame: a dark panel in the top-left
// corner with the text on it, and every pixel outside the panel as the frame drew it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/hud.h"
#include "tests/gl/gl_test_context.h"

namespace {

constexpr int W = glTestWidth, H = glTestHeight;

const unsigned char* pixel(const std::vector<unsigned char>& colours, int x, int yFromTop) {
    return &colours[(size_t(H - 1 - yFromTop) * W + x) * 4];
}

} // namespace

TEST(Hud, APanelWithTextInTheCornerAndTheFrameUntouchedElsewhere) {
    App& app = glTestApp();
    drawFrameFrom({-536.35, 0.55, 150.8}, 70, 0);
    const std::vector<unsigned char> before = readColours();
    static HudOverlay overlay;
    drawHud(overlay, app.views[0], "12.5 fps\nseed 7", app.scene.dialect);
    const std::vector<unsigned char> after = readColours();

    // stb's font: two lines of 12 pixels, 6 pixels in, the panel 10 taller than the text and 12
    // wider; at 180 lines the text is not enlarged.
    const int panelBottom = 6 + 2 * 12 + 10 - 6, panelRight = 60;
    int lit = 0, darkened = 0, untouched = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const unsigned char* a = pixel(before, x, y);
            const unsigned char* b = pixel(after, x, y);
            if (y >= panelBottom + 4 || x >= panelRight + 40) {
                untouched += a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
                EXPECT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2])
                    << "(" << x << ", " << y << ") changed outside the panel";
                continue;
            }
            if (b[0] == 255 && b[1] == 255 && b[2] == 255) {
                lit++;
                continue;
            }
            // Under the panel: 45 % of the frame's colour (alpha 0.55 over it), to the byte's
            // rounding and the blend's own (one step).
            if (x < 4 && y < 4) {
                for (int c = 0; c < 3; c++) EXPECT_NEAR(b[c], a[c] * 0.45, 1.01) << x << "," << y;
                darkened++;
            }
        }
    int brightest = 0;
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 80; x++) brightest = std::max(brightest, int(pixel(after, x, y)[0]));
    EXPECT_GT(lit, 40) << "no text was drawn; brightest " << brightest;
    EXPECT_EQ(darkened, 16);
    EXPECT_GT(untouched, W * H / 2);
}
