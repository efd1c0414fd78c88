// Every image draw against a plain per-pixel model of it, to the bit: nearest
// sampling, clipping at every edge, odd and flipped rectangles, both blend
// modes, brightness and transparency, over a screen of random colours. The
// kit's draws take short cuts for speed; the model takes none.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "tests/kit/kit_test_support.h"

namespace {

constexpr int ScreenPixels = KitScreenWidth * KitScreenHeight;

uint32_t Next(uint32_t* state) {
    uint32_t x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return *state = x;
}

// ---- The model -------------------------------------------------------------------
struct DrawState {
    int blend, param;  // SetBlendMode
    int r, g, b;       // SetDrawBrightness
};

uint32_t ModelBrighten(uint32_t c, const DrawState& st) {
    int r = (int)((c >> 16) & 0xFF) * st.r / 255;
    int g = (int)((c >> 8) & 0xFF) * st.g / 255;
    int b = (int)(c & 0xFF) * st.b / 255;
    return (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
}

// One source pixel onto one screen pixel.
void ModelPut(uint32_t* dst, uint32_t src, int transparent, int useBrightness, const DrawState& st) {
    int alpha = transparent ? (int)(src >> 24) : 255;
    if (alpha == 0) return;
    bool bright = useBrightness && !(st.r == 255 && st.g == 255 && st.b == 255);
    uint32_t c = bright ? ModelBrighten(src, st) : src;
    int sr = (c >> 16) & 0xFF, sg = (c >> 8) & 0xFF, sb = c & 0xFF;
    int dr = (*dst >> 16) & 0xFF, dg = (*dst >> 8) & 0xFF, db = *dst & 0xFF;
    if (st.blend == KitBlendAdd) {
        int a = alpha * st.param;
        dr = std::min(255, dr + sr * a / 65025);
        dg = std::min(255, dg + sg * a / 65025);
        db = std::min(255, db + sb * a / 65025);
    } else if (alpha == 255) {
        dr = sr, dg = sg, db = sb;
    } else {
        dr += (sr - dr) * alpha / 255;
        dg += (sg - dg) * alpha / 255;
        db += (sb - db) * alpha / 255;
    }
    *dst = (uint32_t)dr << 16 | (uint32_t)dg << 8 | (uint32_t)db;
}

// A w x h picture into [x1, x2) x [y1, y2), nearest pixel.
void ModelStretch(uint32_t* screen, int64_t x1, int64_t y1, int64_t x2, int64_t y2, const KitImage& img,
                  int transparent, int useBrightness, const DrawState& st) {
    if (x2 <= x1 || y2 <= y1) return;
    int64_t sxOf[KitScreenWidth];
    for (int64_t x = std::max<int64_t>(x1, 0); x < std::min<int64_t>(x2, KitScreenWidth); x++)
        sxOf[x] = (x - x1) * img.w / (x2 - x1);
    for (int64_t y = std::max<int64_t>(y1, 0); y < std::min<int64_t>(y2, KitScreenHeight); y++) {
        int64_t sy = (y - y1) * img.h / (y2 - y1);
        for (int64_t x = std::max<int64_t>(x1, 0); x < std::min<int64_t>(x2, KitScreenWidth); x++)
            ModelPut(screen + y * KitScreenWidth + x, img.pixels[sy * img.pitch + sxOf[x]], transparent, useBrightness,
                     st);
    }
}

// Each screen pixel's centre turned back into the picture.
void ModelRotated(uint32_t* screen, int x, int y, double scale, double angle, const KitImage& img, int transparent,
                  int mirror, const DrawState& st) {
    if (!(scale > 0.0) || !std::isfinite(scale) || !std::isfinite(angle)) return;
    double halfW = img.w / 2.0, halfH = img.h / 2.0;
    double c = std::cos(angle) / scale, s = std::sin(angle) / scale;
    // No pixel further than this from the centre can land inside the picture.
    double reach = std::sqrt(halfW * halfW + halfH * halfH) * scale + 2.0;
    int left = (int)std::max(0.0, x - reach), right = (int)std::min<double>(KitScreenWidth, x + reach);
    int top = (int)std::max(0.0, y - reach), bottom = (int)std::min<double>(KitScreenHeight, y + reach);
    for (int py = top; py < bottom; py++)
        for (int px = left; px < right; px++) {
            double dx = px + 0.5 - x, dy = py + 0.5 - y;
            double u = dx * c + dy * s + halfW;
            double v = -dx * s + dy * c + halfH;
            if (u < 0.0 || v < 0.0 || u >= img.w || v >= img.h) continue;
            int sx = (int)u, sy = (int)v;
            if (mirror) sx = img.w - 1 - sx;
            ModelPut(screen + py * KitScreenWidth + px, img.pixels[(int64_t)sy * img.pitch + sx], transparent, 1, st);
        }
}

// ---- Pictures --------------------------------------------------------------------
// Random colours; alpha 0 for a third, 255 for a third, anything for the rest
// (kinds: 0 that mix, 1 fully opaque, 2 only 0 and 255, with black where
// alpha is 0, as a BMP holds it).
std::vector<uint32_t> RandomPixels(int w, int h, int kind, uint32_t seed) {
    std::vector<uint32_t> p((size_t)w * h);
    for (uint32_t& px : p) {
        uint32_t rgb = Next(&seed) & 0xFFFFFF, pick = Next(&seed) % 3;
        uint32_t alpha = kind == 1 ? 255 : pick == 0 ? 0 : pick == 1 ? 255 : kind == 2 ? 255 : Next(&seed) & 0xFF;
        if (kind == 2 && alpha == 0) rgb = 0;
        px = alpha << 24 | rgb;
    }
    return p;
}

// Writes the pixels as a PNG (kinds 0 and 1) or a BMP (kind 2: black stands
// for alpha 0) and loads it whole, or as tile 4 of a 3 x 2 sheet with strides.
int LoadPicture(const char* name, int w, int h, int kind, int tiled, uint32_t seed) {
    std::vector<uint32_t> argb = RandomPixels(w, h, kind, seed);
    std::string path = ScratchPath(name);
    bool written;
    if (kind == 2) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < h; y++) memcpy((uint8_t*)s->pixels + y * s->pitch, &argb[(size_t)y * w], (size_t)w * 4);
        written = SDL_SaveBMP(s, path.c_str()) == 0;
        SDL_FreeSurface(s);
    } else {
        png_image png;
        memset(&png, 0, sizeof png);
        png.version = PNG_IMAGE_VERSION;
        png.width = w;
        png.height = h;
        png.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
        written = png_image_write_to_file(&png, path.c_str(), 0, argb.data(), 0, nullptr) != 0;
    }
    int handle = -1, tiles[6];
    if (written && !tiled) handle = LoadImage(path.c_str());
    if (written && tiled && LoadImageTiles(path.c_str(), 6, 3, 2, 21, 19, 23, 22, tiles) == 0) handle = tiles[4];
    remove(path.c_str());
    return handle;
}

// ---- The table ---------------------------------------------------------------------
enum Kind { Plain, Stretched, Rotated, Blit };
struct Draw {
    Kind kind;
    int x1, y1, x2, y2;  // Plain: x1, y1; Stretched: all four; Rotated: centre x1, y1
    double scale, angle;
    int mirror;
};

// The first five are the ones every picture is drawn with.
const DrawState States[] = {
    {KitBlendNone, 255, 255, 255, 255}, {KitBlendNone, 0, 200, 128, 77},  {KitBlendAdd, 255, 255, 255, 255},
    {KitBlendAdd, 77, 128, 200, 33},    {KitBlendNone, 0, 255, 254, 255}, {KitBlendAdd, 128, 255, 255, 255},
    {KitBlendNone, 0, 0, 0, 0},         {KitBlendAdd, 0, 255, 255, 255},  {KitBlendAdd, 255, 0, 0, 0},
};

// Places for a w x h picture: inside, across each edge and corner, just off
// each edge, far off, scaled up, down and oddly, one pixel, flipped, empty.
std::vector<Draw> Placements(int w, int h) {
    const int W = KitScreenWidth, H = KitScreenHeight, Big = 2000000000;
    std::vector<Draw> d = {
        {Plain, 5, 7, 0, 0, 0, 0, 0},
        {Plain, -3, 10, 0, 0, 0, 0, 0},
        {Plain, 10, -5, 0, 0, 0, 0, 0},
        {Plain, W - w + 3, 20, 0, 0, 0, 0, 0},
        {Plain, 30, H - h + 2, 0, 0, 0, 0, 0},
        {Plain, -w + 1, -h + 1, 0, 0, 0, 0, 0},
        {Plain, W - 1, H - 1, 0, 0, 0, 0, 0},
        {Plain, -w, 0, 0, 0, 0, 0, 0},
        {Plain, W, 0, 0, 0, 0, 0, 0},
        {Plain, 0, H, 0, 0, 0, 0, 0},
        {Plain, 0, -h, 0, 0, 0, 0, 0},
        {Plain, -Big, Big, 0, 0, 0, 0, 0},
        {Stretched, 10, 10, 10 + w, 10 + h, 0, 0, 0},
        {Stretched, 10, 12, 10 + 2 * w + 1, 12 + 3 * h, 0, 0, 0},
        {Stretched, 3, 4, 3 + w / 2 + 1, 4 + h / 3 + 1, 0, 0, 0},
        {Stretched, 21, 5, 21 + w * 5 / 3, 5 + h * 7 / 4 + 1, 0, 0, 0},
        {Stretched, 5, 5, 6, 6, 0, 0, 0},
        {Stretched, -100, -50, W + 60, H + 50, 0, 0, 0},
        {Stretched, 0, 0, W, H, 0, 0, 0},
        {Stretched, -7, 3, 13, 200, 0, 0, 0},
        {Stretched, W - 40, -40, W + 60, 50, 0, 0, 0},
        {Stretched, 20, H - 10, 61, H + 120, 0, 0, 0},
        {Stretched, 100, 100, 90, 120, 0, 0, 0},
        {Stretched, 100, 100, 120, 90, 0, 0, 0},
        {Stretched, 100, 100, 100, 120, 0, 0, 0},
        {Stretched, -Big, -Big, Big, Big, 0, 0, 0},
        {Stretched, 0, -H, W, 0, 0, 0, 0},
        {Stretched, 0, 1, W, H + 1, 0, 0, 0},
        {Rotated, 100, 80, 0, 0, 1.0, 0.0, 0},
        {Rotated, 100, 80, 0, 0, 1.0, 0.0, 1},
        {Rotated, 0, 0, 0, 0, 1.5, 0.3, 0},
        {Rotated, W - 1, H - 1, 0, 0, 0.7, 2.0, 1},
        {Rotated, 320, 240, 0, 0, 3.3, -1.1, 0},
        {Rotated, 320, 240, 0, 0, 1.0, M_PI / 2, 0},
        {Rotated, 50, 400, 0, 0, 0.5, 7.0, 1},
        {Rotated, W + 5, 240, 0, 0, 2.0, 1.0, 0},
        {Rotated, 320, -3000, 0, 0, 1.0, 0.0, 0},
        {Rotated, 320, 240, 0, 0, 0.0, 0.0, 0},
        {Rotated, 320, 240, 0, 0, 1.0, NAN, 0},
        {Blit, 4, 9, 0, 0, 0, 0, 0},
        {Blit, -5, H - h + 4, 0, 0, 0, 0, 0},
    };
    return d;
}

std::string Describe(const char* picture, const Draw& d, const DrawState& st, int transparent) {
    std::ostringstream o;
    const char* kinds[] = {"DrawImage", "DrawStretchedImage", "DrawRotatedImage", "KitBlitPicture"};
    o << kinds[d.kind] << " of " << picture << " at " << d.x1 << "," << d.y1;
    if (d.kind == Stretched) o << " to " << d.x2 << "," << d.y2;
    if (d.kind == Rotated) o << " scale " << d.scale << " angle " << d.angle << " mirror " << d.mirror;
    o << ", transparent " << transparent << ", blend " << st.blend << "/" << st.param << ", brightness " << st.r << ","
      << st.g << "," << st.b;
    return o.str();
}

// Where the kit's screen first differs from the model's, or "".
std::string FirstDifference(const std::vector<uint32_t>& want) {
    for (int i = 0; i < ScreenPixels; i++)
        if (g_kitScreen[i] != want[i]) {
            std::ostringstream o;
            o << std::hex << "pixel " << std::dec << i % KitScreenWidth << "," << i / KitScreenWidth << ": 0x"
              << std::hex << g_kitScreen[i] << ", the model 0x" << want[i];
            return o.str();
        }
    return "";
}

struct Picture {
    const char* name;
    int w, h, kind, tiled;
    int states;  // how many of States to draw it with: big pictures take fewer
};
const Picture Pictures[] = {
    {"mixed_37x23", 37, 23, 0, 0, 9},         {"opaque_16x16", 16, 16, 1, 0, 9},
    {"keyed_bmp_29x17", 29, 17, 2, 0, 9},     {"single_pixel", 1, 1, 0, 0, 9},
    {"tile_of_a_sheet", 70, 45, 0, 1, 9},     {"opaque_640x480", 640, 480, 1, 0, 5},
    {"keyed_bmp_640x480", 640, 480, 2, 0, 5}, {"mixed_560x624", 560, 624, 0, 0, 5},
};

class KitDrawExact : public KitRunning, public ::testing::WithParamInterface<Picture> {};

TEST_P(KitDrawExact, EveryImageDrawMatchesThePerPixelModel) {
    const Picture& picture = GetParam();
    int handle = LoadPicture(picture.name, picture.w, picture.h, picture.kind, picture.tiled, 11 + picture.w);
    ASSERT_GE(handle, 0);
    const KitImage& img = *KitFindImage(handle);

    // Both screens start from the same random colours and go back to them
    // after each draw, row by row where the draw changed them.
    std::vector<uint32_t> before(ScreenPixels), want(ScreenPixels);
    uint32_t seed = 99;
    for (uint32_t& p : before) p = Next(&seed) & 0xFFFFFF;
    memcpy(g_kitScreen, before.data(), sizeof g_kitScreen);
    want = before;

    int compared = 0;
    for (const Draw& d : Placements(img.w, img.h))
        for (int state = 0; state < picture.states; state++)
            for (int transparent = 0; transparent < 2; transparent++) {
                const DrawState& st = States[state];
                SetBlendMode(st.blend, st.param);
                SetDrawBrightness(st.r, st.g, st.b);
                switch (d.kind) {
                case Plain:
                    EXPECT_EQ(DrawImage(d.x1, d.y1, handle, transparent), 0);
                    ModelStretch(want.data(), d.x1, d.y1, (int64_t)d.x1 + img.w, (int64_t)d.y1 + img.h, img,
                                 transparent, 1, st);
                    break;
                case Stretched:
                    EXPECT_EQ(DrawStretchedImage(d.x1, d.y1, d.x2, d.y2, handle, transparent), 0);
                    ModelStretch(want.data(), d.x1, d.y1, d.x2, d.y2, img, transparent, 1, st);
                    break;
                case Rotated:
                    EXPECT_EQ(DrawRotatedImage(d.x1, d.y1, d.scale, d.angle, handle, transparent, d.mirror), 0);
                    ModelRotated(want.data(), d.x1, d.y1, d.scale, d.angle, img, transparent, d.mirror, st);
                    break;
                case Blit:  // as texts are drawn: brightness does not apply
                    KitBlitPicture(d.x1, d.y1, img.pixels, img.w, img.h, img.pitch, transparent, 0);
                    ModelStretch(want.data(), d.x1, d.y1, (int64_t)d.x1 + img.w, (int64_t)d.y1 + img.h, img,
                                 transparent, 0, st);
                    break;
                }
                if (memcmp(g_kitScreen, want.data(), sizeof g_kitScreen) != 0)
                    FAIL() << Describe(picture.name, d, st, transparent) << ": " << FirstDifference(want);
                for (int row = 0; row < KitScreenHeight; row++) {
                    size_t at = (size_t)row * KitScreenWidth, bytes = KitScreenWidth * 4;
                    if (memcmp(&want[at], &before[at], bytes) == 0) continue;
                    memcpy(&want[at], &before[at], bytes);
                    memcpy(&g_kitScreen[at], &before[at], bytes);
                }
                compared++;
            }
    EXPECT_EQ(compared, (int)Placements(img.w, img.h).size() * picture.states * 2);
}

INSTANTIATE_TEST_SUITE_P(Pictures, KitDrawExact, ::testing::ValuesIn(Pictures),
                         [](const ::testing::TestParamInfo<Picture>& info) { return std::string(info.param.name); });

}  // namespace
