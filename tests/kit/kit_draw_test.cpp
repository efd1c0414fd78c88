// Drawing primitives, blend mode, brightness and image draws, read back from
// the kit's screen.
#include <cmath>
#include <vector>

#include "tests/kit/kit_test_support.h"

namespace {

// Tests the kit's drawing calls by reading pixels back from its 640 x 480 screen: clipping, box
// and circle extents, additive blending, brightness and rotated or stretched images. Pictures are
// built pixel by pixel with LoadPicture, saved as BMP, loaded and deleted, and the returned handle
// is used after the file is gone. Boxes take an exclusive second corner, and far-off or enormous
// draws still return 0 and clip.
constexpr KitColour Red = 0xFF0000, Green = 0x00FF00, White = 0xFFFFFF;

using KitDraw = KitRunning;

// A w x h picture on disk, each pixel given by a function; returns a handle.
int LoadPicture(const char* name, int w, int h, uint32_t (*pixel)(int x, int y)) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) ((uint32_t*)((uint8_t*)s->pixels + y * s->pitch))[x] = pixel(x, y) | 0xFF000000u;
    std::string path = ScratchPath(name);
    SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
    int handle = LoadImage(path.c_str());
    remove(path.c_str());
    return handle;
}

TEST_F(KitDraw, ColourPacksRgbAndClamps) {
    EXPECT_EQ(GetColour(0x12, 0x34, 0x56), 0x123456u);
    // Each channel clamps: 300 becomes 0xFF and -4 becomes 0, giving 0xFF00FF.
    EXPECT_EQ(GetColour(300, -4, 255), 0xFF00FFu);
}

TEST_F(KitDraw, PixelLandsWhereAskedAndOffScreenIsIgnored) {
    DrawPixel(10, 20, Red);
    DrawPixel(639, 479, Green);
    // Includes coordinates near the int limit, so clipping must not wrap round onto the screen.
    const int far[][2] = {{-1, 0}, {640, 0}, {0, 480}, {-100000, -100000}, {2000000000, 5}};
    for (auto& p : far) EXPECT_EQ(DrawPixel(p[0], p[1], White), 0);
    EXPECT_EQ(ScreenAt(10, 20), Red);
    EXPECT_EQ(ScreenAt(639, 479), Green);
    EXPECT_EQ(CountInk(), 2);
}

TEST_F(KitDraw, BoxesHaveAnExclusiveSecondCorner) {
    struct Case {
        int x1, y1, x2, y2, filled, pixels;
    };
    // The outline of a 10 x 5 box is 2 * 10 + 2 * (5 - 2) = 26 pixels. The last case fills only
    // row 100 across all 640 columns.
    const Case cases[] = {
        {10, 10, 20, 15, 1, 50},  // 10 x 5
        {10, 10, 20, 15, 0, 26},  // outline of 10 x 5
        {10, 10, 11, 11, 1, 1},
        {10, 10, 11, 11, 0, 1},
        {20, 10, 10, 15, 1, 0},  // inverted: nothing
        {10, 15, 20, 10, 0, 0},
        {10, 10, 10, 20, 1, 0},  // empty
        {-5000, -5000, 5000, 5000, 1, 640 * 480},
        {-5000, -5000, 5000, 5000, 0, 0},  // outline entirely off screen
        {-2000000000, 100, 2000000000, 101, 1, 640},
    };
    for (const Case& c : cases) {
        ClearScreen();
        DrawBox(c.x1, c.y1, c.x2, c.y2, Red, c.filled);
        EXPECT_EQ(CountScreen(Red), c.pixels)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " filled " << c.filled;
    }
    ClearScreen();
    DrawBox(10, 10, 20, 15, Red, 1);
    EXPECT_EQ(ScreenAt(19, 14), Red);
    // Column 20 and row 15 are the second corner, so they stay unpainted.
    EXPECT_EQ(ScreenAt(20, 14), 0u);
    EXPECT_EQ(ScreenAt(19, 15), 0u);
}

TEST_F(KitDraw, CirclesFillAndOutlineWithThickness) {
    DrawCircle(100, 100, 10, Red, 1, 1);
    int filled = CountScreen(Red);
    // A radius of 10 covers about pi * 10.5 * 10.5, roughly 346 pixels, allowing 20 either way. It
    // reaches x 110 but not x 111.
    EXPECT_NEAR(filled, M_PI * 10.5 * 10.5, 20);
    EXPECT_EQ(ScreenAt(100, 100), Red);
    EXPECT_EQ(ScreenAt(110, 100), Red);
    EXPECT_EQ(ScreenAt(100, 90), Red);
    EXPECT_EQ(ScreenAt(111, 100), 0u);

    ClearScreen();
    DrawCircle(100, 100, 10, Red, 0, 1);
    int ring = CountScreen(Red);
    EXPECT_EQ(ScreenAt(100, 100), 0u);
    EXPECT_EQ(ScreenAt(110, 100), Red);
    EXPECT_EQ(ScreenAt(90, 100), Red);
    // A one-pixel ring of radius 10 has a circumference of about 63 pixels.
    EXPECT_GT(ring, 50);
    EXPECT_LT(ring, 90);

    ClearScreen();
    DrawCircle(100, 100, 10, Red, 0, 4);
    EXPECT_GT(CountScreen(Red), ring * 2);
    EXPECT_EQ(ScreenAt(100, 100), 0u);
    // With thickness 4 the ring reaches 3 pixels in from its edge at x 110.
    EXPECT_EQ(ScreenAt(107, 100), Red);

    // Far off, huge or negative circles are safe.
    ClearScreen();
    EXPECT_EQ(DrawCircle(-100000, -100000, 50, Red, 1, 1), 0);
    EXPECT_EQ(DrawCircle(300, 200, -3, Red, 1, 1), 0);
    EXPECT_EQ(CountInk(), 0);
    // A radius near the int limit fills the whole screen.
    DrawCircle(320, 240, 2000000000, Red, 1, 1);
    EXPECT_EQ(CountScreen(Red), 640 * 480);
}

uint32_t Grey(int, int) { return 0x404040; }

TEST_F(KitDraw, AdditiveBlendAddsSaturatesAndScales) {
    int img = LoadPicture("grey.bmp", 4, 4, Grey);
    ASSERT_GE(img, 0);
    DrawBox(0, 0, 100, 100, 0x302010, 1);
    SetBlendMode(KitBlendAdd, 255);
    DrawImage(0, 0, img, 1);
    // The 4 x 4 image adds 0x404040 to the 0x302010 background: 0x706050.
    EXPECT_EQ(ScreenAt(1, 1), 0x706050u);
    DrawBox(10, 10, 20, 20, 0xF000E0, 1);  // primitives blend too, saturating
    // Point (10,10) lies outside the image, so the background is still 0x302010 there. Red 0x30 +
    // 0xF0 saturates at 0xFF, green stays 0x20 and blue becomes 0x10 + 0xE0 = 0xF0.
    EXPECT_EQ(ScreenAt(10, 10), 0xFF20F0u);
    SetBlendMode(KitBlendAdd, 128);
    DrawImage(40, 40, img, 1);
    // An amount of 128 scales 0x40 to about 0x20 per channel before adding.
    EXPECT_EQ(ScreenAt(41, 41), 0x302010u + 0x202020u);
    SetBlendMode(KitBlendNone, 0);
    DrawImage(60, 60, img, 1);
    // With blending off, the image replaces the background.
    EXPECT_EQ(ScreenAt(61, 61), 0x404040u);
}

uint32_t Pale(int, int) { return 0xC8A064; }

TEST_F(KitDraw, BrightnessMultipliesImagesAndPersists) {
    int img = LoadPicture("pale.bmp", 2, 2, Pale);
    ASSERT_GE(img, 0);
    struct Case {
        int r, g, b;
        uint32_t expected;
    };
    // Each channel is scaled by level / 255 with integer division: 200 * 128 / 255 = 100, 160 → 80
    // and 100 → 50.
    const Case cases[] = {
        {255, 255, 255, 0xC8A064},
        {128, 128, 128, (200 * 128 / 255) << 16 | (160 * 128 / 255) << 8 | (100 * 128 / 255)},
        {255, 0, 128, 0xC80000 | (100 * 128 / 255)},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetDrawBrightness(c.r, c.g, c.b);
        DrawImage(5, 5, img, 1);
        // The stretched copy covers 10..19, so (15,15) checks the same brightness on the stretched
        // path.
        DrawStretchedImage(10, 10, 20, 20, img, 1);
        EXPECT_EQ(ScreenAt(5, 5), c.expected) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(ScreenAt(15, 15), c.expected);
    }
    // Brightness leaves primitives alone.
    SetDrawBrightness(0, 0, 0);
    DrawPixel(1, 1, Red);
    EXPECT_EQ(ScreenAt(1, 1), Red);
}

// Left half red, right half green: tells which way a picture was turned.
uint32_t Halves(int x, int) { return x < 10 ? 0xFF0000 : 0x00FF00; }

TEST_F(KitDraw, RotationTurnsClockwiseAndMirrorFlips) {
    int img = LoadPicture("halves.bmp", 20, 10, Halves);
    ASSERT_GE(img, 0);
    struct Case {
        double angle;
        int mirror;
        int redX, redY, greenX, greenY;
    };
    // The 20 x 10 picture is centred on (100,100), with its red half in columns 90..99 and its
    // green half in 100..109. Mirroring swaps the two halves.
    const Case cases[] = {
        {0.0, 0, 95, 100, 105, 100},
        {0.0, 1, 105, 100, 95, 100},
        // A quarter turn clockwise (y down): the left half goes up.
        {M_PI / 2, 0, 100, 95, 100, 105},
        {M_PI, 0, 105, 100, 95, 100},
        {-M_PI / 2, 0, 100, 105, 100, 95},
    };
    for (const Case& c : cases) {
        ClearScreen();
        DrawRotatedImage(100, 100, 1.0, c.angle, img, 1, c.mirror);
        EXPECT_EQ(ScreenAt(c.redX, c.redY), Red) << c.angle << " mirror " << c.mirror;
        EXPECT_EQ(ScreenAt(c.greenX, c.greenY), Green) << c.angle << " mirror " << c.mirror;
    }
    // Unturned at scale 1 it lands exactly where DrawImage puts it.
    ClearScreen();
    DrawRotatedImage(100, 100, 1.0, 0.0, img, 1, 0);
    // The screen is copied before clearing so the two draws can be compared.
    std::vector<uint32_t> rotated(g_kitScreen, g_kitScreen + 640 * 480);
    ClearScreen();
    // The top-left corner is the centre minus half the size: 100 - 10, 100 - 5.
    DrawImage(90, 95, img, 1);
    EXPECT_TRUE(std::equal(rotated.begin(), rotated.end(), g_kitScreen));
    // Scale 2 doubles each side.
    ClearScreen();
    DrawRotatedImage(100, 100, 2.0, 0.0, img, 1, 0);
    EXPECT_EQ(CountInk(), 40 * 20);
}

TEST_F(KitDraw, ImageDrawsAreClippedFarOutside) {
    int img = LoadPicture("grey2.bmp", 30, 30, Grey);
    ASSERT_GE(img, 0);
    // Each far-off draw still reports success.
    EXPECT_EQ(DrawImage(-10000, -10000, img, 1), 0);
    EXPECT_EQ(DrawImage(100000, 5, img, 1), 0);
    EXPECT_EQ(DrawStretchedImage(-2000000000, -2000000000, 2000000000, -1999999000, img, 1), 0);
    EXPECT_EQ(DrawRotatedImage(-5000, 90000, 3.0, 1.0, img, 1, 0), 0);
    // A scale of 1e12 paints every screen pixel.
    EXPECT_EQ(DrawRotatedImage(320, 240, 1e12, 1.0, img, 1, 0), 0);
    EXPECT_EQ(CountInk(), 640 * 480);  // the huge turned copy covers everything
    ClearScreen();
    // Only the 10 x 10 corner inside the screen shows.
    DrawImage(630, 470, img, 1);
    EXPECT_EQ(CountInk(), 100);
    ClearScreen();
    // Only 0..9 on each axis is visible, giving 100 pixels.
    DrawStretchedImage(-10, -10, 10, 10, img, 1);
    EXPECT_EQ(CountInk(), 100);
    DrawStretchedImage(50, 50, 40, 60, img, 1);  // inverted: nothing
    EXPECT_EQ(CountInk(), 100);
}

TEST_F(KitDraw, StretchedDrawFillsItsRectangle) {
    int img = LoadPicture("halves2.bmp", 20, 10, Halves);
    ASSERT_GE(img, 0);
    // The 20-wide picture is stretched to 40, so red covers columns 100..119 and green covers
    // 120..139, over 100 rows.
    DrawStretchedImage(100, 100, 140, 200, img, 1);
    EXPECT_EQ(CountInk(), 40 * 100);
    EXPECT_EQ(ScreenAt(100, 100), Red);
    EXPECT_EQ(ScreenAt(119, 199), Red);
    EXPECT_EQ(ScreenAt(120, 100), Green);
    EXPECT_EQ(ScreenAt(139, 199), Green);
}

}  // namespace
