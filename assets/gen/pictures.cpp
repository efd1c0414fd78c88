// Every picture of the game: sprites, sheets, background, title art and key
// icons, written under <run>/material/graph/.
#include "assets/gen/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "assets/asset_list.h"
#include "assets/gen/sprite.h"

namespace {

const float kPi = 3.14159265f;
const Rgba kInk = {0.06f, 0.03f, 0.10f, 1.0f};  // outline of every sprite

// ---- Player and blade ----

Canvas Player() {
    Canvas c = MakeCanvas(32, 48);
    std::vector<Part> parts = {
        // ponytail streaming out to the side
        MakePart(Polygon({14, 10, 20, 9, 26, 17, 29, 28, 25, 24, 19, 17}, 1.0f), 0x5a1040, 0xff6ab0, 2.5f, 0.4f),
        // legs and boots
        MakePart(Capsule(12.5f, 34, 11.5f, 43.5f, 2.7f), 0x1a1830, 0x6a6ab8, 1.5f),
        MakePart(Capsule(19.5f, 34, 20.5f, 43.5f, 2.7f), 0x1a1830, 0x6a6ab8, 1.5f),
        MakePart(Capsule(11, 43, 11.5f, 44.5f, 2.9f), 0x301820, 0xb07080, 1.5f, 0.5f),
        MakePart(Capsule(21, 43, 20.5f, 44.5f, 2.9f), 0x301820, 0xb07080, 1.5f, 0.5f),
        // coat flaring out over the hips
        MakePart(Polygon({9, 19, 23, 19, 28, 37, 21, 34, 16, 38, 11, 34, 4, 37}, 1.0f), 0x102050, 0x5a98ff, 3.0f, 0.3f),
        // gold shoulder guards and trim
        MakePart(Circle(8.5f, 20.5f, 3.4f), 0x805010, 0xffe080, 2.0f, 0.8f),
        MakePart(Circle(23.5f, 20.5f, 3.4f), 0x805010, 0xffe080, 2.0f, 0.8f),
        MakePart(Capsule(16, 22, 16, 35, 0.9f), 0x8a5a10, 0xffe070, 1.0f, 0.8f),
        // arms reaching for the hilt at the centre
        MakePart(Capsule(9, 22, 14, 27, 2.1f), 0x24305a, 0x7aa0ff, 1.5f),
        MakePart(Capsule(23, 22, 18, 27, 2.1f), 0x24305a, 0x7aa0ff, 1.5f),
        MakePart(Circle(16, 27, 2.5f), 0xb07060, 0xffe0d0, 1.5f),
        // head seen from behind: hair all round, a hint of ear and cheek
        MakePart(Circle(16, 12, 7.2f), 0x6a1a50, 0xff80bc, 3.5f, 0.7f),
        MakePart(Polygon({9, 11, 11, 5, 16, 3.5f, 21, 5, 23, 11, 20, 9, 16, 10, 12, 9}, 0.5f), 0x6a1a50, 0xffa0d0, 2.0f,
                 0.6f),
        // glowing hair ornament
        MakePart(Circle(21, 6.5f, 1.7f), 0x20a0c0, 0xd0ffff, 1.0f, 1.0f),
    };
    DrawParts(c, parts, kInk, 1.2f);
    return c;
}

// The blade runs straight up from the image centre (the player's hands) for
// 100 pixels: the hit points lie 8 to 92 pixels above the centre.
Canvas Blade() {
    const int w = 24, h = 208;
    const float cx = w / 2.0f, cy = h / 2.0f;
    Canvas c = MakeCanvas(w, h);
    std::vector<Part> parts = {
        // grip and pommel below the hands
        MakePart(Capsule(cx, cy - 2, cx, cy + 10, 2.2f), 0x2a1a10, 0x9a6a40, 1.5f),
        MakePart(Circle(cx, cy + 12, 3.0f), 0x806010, 0xffe080, 1.5f, 0.8f),
        // cross guard
        MakePart(Polygon({cx - 10, cy - 7, cx + 10, cy - 7, cx + 7, cy - 3, cx - 7, cy - 3}, 0.8f), 0x806010, 0xffe080,
                 1.5f, 0.8f),
        // the long blade: a narrow diamond section ending in a point
        MakePart(
            Polygon({cx - 4.0f, cy - 8, cx + 4.0f, cy - 8, cx + 4.2f, cy - 86, cx, cy - 101, cx - 4.2f, cy - 86}, 0.3f),
            0x3050a0, 0xe8f6ff, 2.5f, 0.9f),
    };
    DrawParts(c, parts, kInk, 1.0f);
    // fuller: a bright groove along the middle of the blade
    ShadeOver(c, [&](float x, float y) {
        float d = SdSegment(x, y, cx, cy - 12, cx, cy - 84) - 0.6f;
        Rgba col = Hex(0x9fe8ff);
        col.a = Coverage(d) * 0.9f;
        return col;
    });
    return c;
}

// ---- Enemies (they face down the screen) ----

Canvas Enemy0() {  // V formation: small red fighter
    Canvas c = MakeCanvas(40, 36);
    std::vector<Part> parts = {
        MakePart(MirrorX(Polygon({20, 8, 37, 4, 34, 14, 22, 24}, 0.5f), 20), 0x501010, 0xff6040, 2.0f),
        MakePart(Polygon({14, 2, 26, 2, 24, 22, 20, 33, 16, 22}, 1.0f), 0x601818, 0xff8a60, 3.0f),
        MakePart(Ellipse(20, 15, 3.2f, 5.5f), 0x104040, 0x80ffff, 2.0f, 0.9f),
        MakePart(MirrorX(Capsule(7, 8, 7, 16, 1.6f), 20), 0x402020, 0xc0a0a0, 1.0f),
    };
    DrawParts(c, parts, kInk, 1.2f);
    return c;
}

Canvas Enemy1() {  // wave column: green jelly drone
    Canvas c = MakeCanvas(40, 40);
    std::vector<Part> parts = {
        MakePart(MirrorX(Capsule(12, 22, 6, 36, 2.0f), 20), 0x104020, 0x60e080, 1.5f),
        MakePart(Capsule(20, 24, 20, 37, 2.0f), 0x104020, 0x60e080, 1.5f),
        MakePart(Ellipse(20, 16, 15, 12), 0x0a4a30, 0x70ffb0, 4.0f, 0.6f),
        MakePart(Box(20, 19, 12, 3, 2), 0x203040, 0x90a0c0, 1.5f),
        MakePart(Circle(20, 12, 4.5f), 0x601010, 0xffd040, 2.0f, 1.0f),
    };
    DrawParts(c, parts, kInk, 1.2f);
    return c;
}

Canvas Enemy2() {  // fast column: blue dart
    Canvas c = MakeCanvas(32, 40);
    std::vector<Part> parts = {
        MakePart(MirrorX(Polygon({16, 6, 30, 2, 24, 20, 16, 22}, 0.5f), 16), 0x102860, 0x50a0ff, 2.0f),
        MakePart(Polygon({11, 1, 21, 1, 19, 26, 16, 38, 13, 26}, 0.8f), 0x183070, 0x80c8ff, 3.0f, 0.6f),
        MakePart(Ellipse(16, 12, 2.6f, 5), 0x502000, 0xffc060, 1.5f, 0.9f),
    };
    DrawParts(c, parts, kInk, 1.2f);
    return c;
}

Canvas Enemy3() {  // swoop: purple manta
    Canvas c = MakeCanvas(44, 40);
    std::vector<Part> parts = {
        MakePart(MirrorX(Polygon({22, 10, 42, 6, 38, 18, 30, 30, 22, 26}, 1.0f), 22), 0x381050, 0xc060ff, 3.0f),
        MakePart(Ellipse(22, 20, 7, 13), 0x401860, 0xe090ff, 3.0f, 0.6f),
        MakePart(MirrorX(Circle(18.5f, 26, 1.8f), 22), 0x500000, 0xff4060, 1.0f, 1.0f),
        MakePart(Capsule(22, 32, 22, 38, 1.4f), 0x381050, 0xc060ff, 1.0f),
    };
    DrawParts(c, parts, kInk, 1.2f);
    return c;
}

Canvas Enemy4() {  // chaser: armoured turret with a single eye
    Canvas c = MakeCanvas(56, 56);
    std::vector<Part> parts;
    for (int i = 0; i < 6; ++i) {
        float a = i * kPi / 3 + kPi / 6;
        float x = 28 + std::cos(a) * 21, y = 28 + std::sin(a) * 21;
        parts.push_back(MakePart(Circle(x, y, 5.0f), 0x403010, 0xffc040, 2.0f, 0.5f));
    }
    parts.push_back(MakePart(Circle(28, 28, 19), 0x302838, 0xa8a0c0, 5.0f, 0.5f));
    parts.push_back(MakePart(Circle(28, 28, 11), 0x181020, 0x504060, 3.0f));
    parts.push_back(MakePart(Circle(28, 30, 7), 0x600000, 0xff5030, 3.0f, 1.0f));
    DrawParts(c, parts, kInk, 1.4f);
    return c;
}

Canvas Enemy5() {  // the boss: a crimson warship, cannons at both sides
    const int w = 200, h = 180;
    Canvas c = MakeCanvas(w, h);
    const float cx = w / 2.0f;
    std::vector<Part> parts = {
        // wings sweeping down to the side cannons
        MakePart(MirrorX(Polygon({cx, 40, 196, 70, 190, 104, 150, 118, 120, 150, cx, 130}, 2.0f), cx), 0x3a0a18,
                 0xe04060, 6.0f, 0.4f),
        // armour plates on the wings
        MakePart(MirrorX(Polygon({128, 64, 178, 80, 172, 96, 134, 104}, 1.5f), cx), 0x40304a, 0xb8a8d0, 4.0f, 0.6f),
        // side cannons (the aimed shots leave from here)
        MakePart(MirrorX(Capsule(186, 80, 186, 120, 6.0f), cx), 0x30303a, 0xc0c0d8, 4.0f, 0.7f),
        MakePart(MirrorX(Circle(186, 122, 4.0f), cx), 0x603000, 0xffd060, 2.0f, 1.0f),
        // hull
        MakePart(Polygon({cx - 30, 6, cx + 30, 6, cx + 42, 60, cx + 30, 150, cx, 176, cx - 30, 150, cx - 42, 60}, 3.0f),
                 0x2a0a30, 0xb040a0, 8.0f, 0.5f),
        // spine plating
        MakePart(Polygon({cx - 14, 14, cx + 14, 14, cx + 20, 56, cx - 20, 56}, 2.0f), 0x30203a, 0xc0b0e0, 4.0f, 0.6f),
        // the core, where the laser is born
        MakePart(Circle(cx, 96, 22), 0x200818, 0x602050, 6.0f),
        MakePart(Circle(cx, 96, 14), 0x700010, 0xff6070, 6.0f, 1.0f),
        // lower emitter
        MakePart(Polygon({cx - 10, 128, cx + 10, 128, cx + 6, 160, cx - 6, 160}, 1.5f), 0x30303a, 0xc0c0d8, 3.0f, 0.7f),
    };
    DrawParts(c, parts, kInk, 1.6f);
    // panel seams on the wings and the hull
    ShadeOver(c, [&](float x, float y) {
        float d = 1e30f;
        for (int side = -1; side <= 1; side += 2) {
            d = std::min(d, SdSegment(x, y, cx + side * 48, 60, cx + side * 60, 128));
            d = std::min(d, SdSegment(x, y, cx + side * 62, 112, cx + side * 140, 100));
            d = std::min(d, SdSegment(x, y, cx + side * 20, 140, cx + side * 8, 166));
        }
        d = std::min(d, SdSegment(x, y, cx - 26, 62, cx + 26, 62));
        Rgba col = Hex(0x12061a);
        // only on the hull itself, never out over the transparent black
        float under = c.px[static_cast<size_t>(y) * c.w + static_cast<size_t>(x)].a;
        col.a = Coverage(d - 0.6f) * 0.8f * (under > 0.99f ? 1.0f : 0.0f);
        return col;
    });
    // a hot ring around the core and the engines at the back
    ShadeOver(c, [&](float x, float y) {
        float ring = std::fabs(SdCircle(x, y, cx, 96, 18)) - 1.3f;
        float eng = std::min(SdBox(x, y, cx - 16, 4, 6, 3, 2), SdBox(x, y, cx + 16, 4, 6, 3, 2));
        Rgba col = ring < eng ? Hex(0xffb0c0) : Mix(Hex(0xffe080), Hex(0xff7020), Clamp01(y / 7));
        col.a = Coverage(std::min(ring, eng));
        return col;
    });
    // glowing slits along the hull
    for (int i = 0; i < 4; ++i) {
        float y = 66 + i * 10.0f;
        ShadeOver(c, [&](float x, float py) {
            float d = std::min(SdSegment(x, py, cx - 36 + i * 2, y, cx - 26, y + 4),
                               SdSegment(x, py, cx + 36 - i * 2, y, cx + 26, y + 4)) -
                      1.0f;
            Rgba col = Hex(0xffa0c0);
            col.a = Coverage(d);
            return col;
        });
    }
    return c;
}

// ---- Burst sheet: 5 frames of a growing explosion and a spare ----

Canvas BurstSheet() {
    Canvas c = MakeCanvas(288, 48);
    // radius and cooling of frames 0..4, and the spare frame 5
    const float radii[6] = {10, 15, 19, 21.5f, 23, 22};
    const float cooling[6] = {0.0f, 0.12f, 0.3f, 0.55f, 0.85f, 1.1f};
    for (int f = 0; f < 6; ++f) {
        const float ox = f * 48 + 24, oy = 24;
        const float radius = radii[f], cool = cooling[f];
        Rng rng{static_cast<uint64_t>(1234 + f * 77)};
        struct Puff {
            float x, y, r;
        };
        std::vector<Puff> puffs;
        int n = 9 + f * 2;
        for (int i = 0; i < n; ++i) {
            float a = rng.Range(0, 2 * kPi), dist = rng.Range(0.2f, 0.62f) * radius;
            puffs.push_back({ox + std::cos(a) * dist, oy + std::sin(a) * dist, rng.Range(0.35f, 0.55f) * radius});
        }
        ShadeOver(c, [&](float x, float y) {
            if (x < ox - 24 || x >= ox + 24) return Rgba{0, 0, 0, 0};
            float d = SdCircle(x, y, ox, oy, radius * 0.55f);
            for (const Puff& p : puffs) d = std::min(d, SdCircle(x, y, p.x, p.y, p.r));
            float nz = Fbm((x - ox) * 0.2f + f * 3, (y - oy) * 0.2f, 3, 50 + f, 0, 0);
            d += (nz - 0.5f) * 5;
            if (f == 0) {  // the flash: a star of rays around the ball
                float a = std::atan2(y - oy, x - ox);
                float ray = std::pow(std::fabs(std::cos(a * 4)), 8.0f);
                d = std::min(d, std::hypot(x - ox, y - oy) - (radius * 0.7f + ray * 12));
            }
            float rr = std::hypot(x - ox, y - oy) / radius;
            float heat = Clamp01(1.3f - rr * 0.75f - cool + (nz - 0.5f) * 0.7f);
            Rgba col;
            if (heat > 0.8f)
                col = Mix(Hex(0xfff090), Hex(0xffffff), (heat - 0.8f) * 5);
            else if (heat > 0.55f)
                col = Mix(Hex(0xff8a18), Hex(0xfff090), (heat - 0.55f) / 0.25f);
            else if (heat > 0.3f)
                col = Mix(Hex(0xb02810), Hex(0xff8a18), (heat - 0.3f) / 0.25f);
            else
                col = Mix(Hex(0x3a3034), Hex(0xb02810), heat / 0.3f);
            // the later frames tear open into smoke with holes
            float holes = 1.0f;
            if (f >= 3) holes = Smooth(0.38f, 0.5f, nz + 0.12f * (4.5f - f) + (rr - 0.6f) * 0.1f);
            col.a = Coverage(d) * holes;
            return col;
        });
    }
    return c;
}

// ---- Bullet sheet: glowing orbs and the additive laser tile ----

void Orb(Canvas& c, int tile, unsigned rim, unsigned body, unsigned core) {
    const float ox = (tile % 2) * 32 + 16, oy = (tile / 2) * 32 + 16;
    ShadeOver(c, [&](float x, float y) {
        float r = std::hypot(x - ox, y - oy);
        if (r > 15.5f) return Rgba{0, 0, 0, 0};
        Rgba col;
        if (r > 12.5f)
            col = Mix(Hex(rim), Hex(body), Smooth(15, 12.5f, r) * 0.4f);
        else
            col = Mix(Hex(body), Hex(core), Smooth(12.5f, 4, r));
        // a little highlight up and to the left
        float hl = Smooth(4, 1, std::hypot(x - ox + 4, y - oy + 4));
        col = Mix(col, Hex(0xffffff), hl * 0.8f);
        col.a = Coverage(r - 15);
        return col;
    });
}

Canvas BulletSheet() {
    Canvas c = MakeCanvas(64, 96);
    Orb(c, 0, 0x6a2000, 0xff6a10, 0xfff0b0);  // chaser
    Orb(c, 1, 0x003a6a, 0x20b0ff, 0xe0ffff);  // fast column
    Orb(c, 2, 0x5a0040, 0xff30b0, 0xffe0f8);  // swoop and boss
    Orb(c, 4, 0x1e4a00, 0x80ff30, 0xf8ffd0);  // V and wave column
    Orb(c, 5, 0x30205a, 0x9a80ff, 0xf0e8ff);  // spare
    // Tile 3, the laser: drawn additively and stacked every 8 pixels, so it
    // stays dim on its own and builds up to a white-hot core in the column.
    const float ox = 48, oy = 48;
    ShadeOver(c, [&](float x, float y) {
        if (x < 32 || y < 32 || y >= 64) return Rgba{0, 0, 0, 0};
        float dx = std::fabs(x - ox);
        float core = Smooth(3.5f, 0.5f, dx);
        float glow = std::pow(Clamp01(1 - dx / 15.0f), 2.2f);
        float ripple = 0.85f + 0.15f * std::sin((y - oy) * kPi / 8);
        float r = (0.10f * glow + 0.32f * core) * ripple;
        float g = (0.18f * glow + 0.34f * core) * ripple;
        float b = (0.42f * glow + 0.36f * core) * ripple;
        return Rgba{Clamp01(r), Clamp01(g), Clamp01(b), 1.0f};
    });
    return c;
}

// ---- Digit sheets (13 tiles: 0-9, two unused, the decimal point) ----

const char kDigitChars[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ':', '-', '.'};

Canvas DigitSheet(const PictureFile& sheet, unsigned top, unsigned bottom, unsigned edge, float stroke) {
    const int tw = sheet.TileW, th = sheet.TileH;
    Canvas c = MakeCanvas(tw * sheet.Tiles, th);
    float mx = tw * 0.16f, my = th * 0.12f;
    for (int i = 0; i < sheet.Tiles && i < static_cast<int>(std::size(kDigitChars)); ++i) {
        float left = i * tw + mx, gw = tw - 2 * mx, gh = th - 2 * my;
        auto sd = [&](float x, float y) {
            if (x < i * tw || x >= (i + 1) * tw) return 1e30f;
            return SdGlyph(kDigitChars[i], x, y, left, my, gw, gh, stroke);
        };
        ShadeOver(c, [&](float x, float y) {
            Rgba e = Hex(edge);
            e.a = Coverage(sd(x, y) - std::max(1.0f, stroke * 0.7f));
            return e;
        });
        ShadeOver(c, [&](float x, float y) {
            Rgba col = Mix(Hex(top), Hex(bottom), Clamp01((y - my) / gh));
            float d = sd(x, y);
            // a bright seam along the middle of each stroke
            col = Mix(col, Hex(0xffffff), Smooth(-stroke * 0.4f, -stroke, d) * 0.45f);
            col.a = Coverage(d);
            return col;
        });
    }
    return c;
}

// ---- Background: a dark nebula that tiles vertically ----

Canvas Background() {
    const int w = 640, h = 480;
    Canvas c = MakeCanvas(w, h);
    const int period = 6;  // noise cells over the height at the base scale
    const float sc = period / static_cast<float>(h);
    ShadeOver(c, [&](float x, float y) {
        float u = x * sc, v = y * sc;
        // warp the clouds so they curl instead of looking like plain noise
        float wx = Fbm(u + 5.2f, v, 4, 11, 0, period);
        float wy = Fbm(u, v + 1.3f, 4, 23, 0, period);
        float n = Fbm(u + 1.6f * wx, v + 1.6f * wy, 6, 37, 0, period);
        float ridge = 1 - std::fabs(Fbm(u * 2 + 3, v * 2, 5, 53, 0, period * 2) * 2 - 1);
        float tint = Fbm(u * 0.5f, v * 0.5f, 3, 71, 0, period / 2);  // half scale, half period: still tiles
        float density = Smooth(0.46f, 0.78f, n) * (0.55f + 0.45f * ridge * ridge);
        Rgba deep = Hex(0x301060), mid = Hex(0xb03a8a), hot = Hex(0xffb0c8), teal = Hex(0x1f7a9a);
        Rgba col = Mix(deep, Mix(teal, mid, Smooth(0.35f, 0.65f, tint)), Clamp01(density * 1.6f));
        col = Mix(col, hot, Smooth(0.55f, 0.95f, density) * 0.7f);
        float lum = density;
        // the dark gaps must be true black, or they would hide the stars
        col.a = Smooth(0.08f, 0.16f, lum);
        col = Scale(col, 0.35f + 0.9f * lum);
        return col;
    });
    // a few bright stars embedded in the clouds, with glints
    Rng rng{99};
    for (int i = 0; i < 26; ++i) {
        float x = rng.Range(10, 630), y = rng.Range(0, 480);
        float s = rng.Range(0.5f, 1.0f);
        Rgba col = i % 3 ? Hex(0xc0d8ff) : Hex(0xffe0c0);
        for (int k = -1; k <= 1; ++k) {  // copies above and below keep it tiling
            float yy = y + k * h;
            Glow(c, x, yy, 4 * s + 2, Scale(col, 0.9f), 2.0f);
            ShadeAdd(c, [&](float px, float py) {
                float dx = std::fabs(px - x), dy = std::fabs(py - yy);
                float g =
                    std::max(Smooth(9 * s, 0, dx) * Smooth(1.2f, 0, dy), Smooth(9 * s, 0, dy) * Smooth(1.2f, 0, dx));
                return Rgba{col.r * g * 0.8f, col.g * g * 0.8f, col.b * g * 0.8f, g};
            });
        }
    }
    return c;
}

// ---- Key icons and the joypad icon ----

Canvas KeyCap(int w, int h, const char* label, float glyphW, float glyphH, float stroke) {
    Canvas c = MakeCanvas(w, h);
    std::vector<Part> cap = {
        MakePart(Box(w / 2.0f, h / 2.0f + 0.5f, w / 2.0f - 1.2f, h / 2.0f - 1.7f, 4.0f), 0x505868, 0xf4f6ff, 3.0f,
                 0.3f),
    };
    DrawParts(c, cap, Hex(0x101018), 1.0f);
    int n = 0;
    while (label[n]) ++n;
    float gap = glyphW * 0.35f;
    float total = n * glyphW + (n - 1) * gap;
    float left = (w - total) / 2, top = (h - glyphH) / 2 - 0.5f;
    ShadeOver(c, [&](float x, float y) {
        float d = 1e30f;
        for (int i = 0; i < n; ++i)
            d = std::min(d, SdGlyph(label[i], x, y, left + i * (glyphW + gap), top, glyphW, glyphH, stroke));
        Rgba col = Hex(0x202838);
        col.a = Coverage(d);
        return col;
    });
    return c;
}

Canvas ArrowsIcon() {
    const int s = 24;
    Canvas c = MakeCanvas(s, s);
    std::vector<Part> cap = {
        MakePart(Box(12, 12.5f, 10.8f, 10.3f, 4.0f), 0x505868, 0xf4f6ff, 3.0f, 0.3f),
    };
    DrawParts(c, cap, Hex(0x101018), 1.0f);
    ShadeOver(c, [&](float x, float y) {
        float d = 1e30f;
        for (int k = 0; k < 4; ++k) {
            float a = k * kPi / 2;
            float ca = std::cos(a), sa = std::sin(a);
            // a triangle pointing outward, 6 pixels from the centre
            float pts[6];
            const float tri[6] = {9, 0, 4.5f, -3.6f, 4.5f, 3.6f};
            for (int i = 0; i < 3; ++i) {
                pts[2 * i] = 12 + tri[2 * i] * ca - tri[2 * i + 1] * sa;
                pts[2 * i + 1] = 12.5f + tri[2 * i] * sa + tri[2 * i + 1] * ca;
            }
            d = std::min(d, SdPolygon(x, y, pts, 3));
        }
        d = std::min(d, SdCircle(x, y, 12, 12.5f, 1.6f));
        Rgba col = Hex(0x202838);
        col.a = Coverage(d);
        return col;
    });
    return c;
}

Canvas PadIcon(int s, bool bright) {
    Canvas c = MakeCanvas(s, s);
    float k = s / 32.0f;
    auto S = [k](float v) { return v * k; };
    std::vector<Part> body = {
        MakePart(Union(Capsule(S(9), S(14), S(5), S(25), S(5.5f)), Capsule(S(23), S(14), S(27), S(25), S(5.5f))),
                 0x283040, bright ? 0xb0c4e8 : 0x8090b0, S(3), 0.4f),
        MakePart(Box(S(16), S(15), S(11), S(6.5f), S(5)), 0x283040, bright ? 0xc8d8f8 : 0x90a0c0, S(3), 0.4f),
    };
    DrawParts(c, body, Hex(0x0c0c14), std::max(0.8f, S(1.2f)));
    std::vector<Part> bits = {
        MakePart(
            Union(Box(S(9.5f), S(15.5f), S(1.2f), S(3.6f), S(0.5f)), Box(S(9.5f), S(15.5f), S(3.6f), S(1.2f), S(0.5f))),
            0x101018, 0x404858, S(1), 0.2f),
        MakePart(Circle(S(22), S(13.5f), S(1.7f)), 0x601010, 0xff6060, S(1), 0.8f),
        MakePart(Circle(S(25), S(16.5f), S(1.7f)), 0x106010, 0x60ff60, S(1), 0.8f),
        MakePart(Circle(S(19), S(16.5f), S(1.7f)), 0x102060, 0x60a0ff, S(1), 0.8f),
        MakePart(Circle(S(22), S(19.5f), S(1.7f)), 0x605010, 0xffe060, S(1), 0.8f),
    };
    for (const Part& p : bits) DrawPart(c, p);
    return c;
}

}  // namespace

// ---- Window icons (also used for the C++ icon tables) ----

Canvas KorvelIcon(int s) {
    Canvas c = MakeCanvas(s, s);
    float k = s / 64.0f;
    std::vector<Part> disc = {
        MakePart(Circle(32 * k, 32 * k, 30 * k), 0x100830, 0x4030a0, 8 * k, 0.2f),
    };
    DrawParts(c, disc, Hex(0x04020a), std::max(0.7f, 1.5f * k));
    // a blade across the disc, from lower left to upper right
    float ax = 14 * k, ay = 50 * k, bx = 52 * k, by = 12 * k;
    float dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
    float ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
    auto P = [&](float along, float side, std::vector<float>& v) {
        v.push_back(ax + ux * along + nx * side);
        v.push_back(ay + uy * along + ny * side);
    };
    std::vector<float> blade;
    float bw = std::max(2.2f, 4.5f * k);
    P(len * 0.22f, -bw, blade);
    P(len * 0.86f, -bw, blade);
    P(len * 1.0f, 0, blade);
    P(len * 0.86f, bw, blade);
    P(len * 0.22f, bw, blade);
    std::vector<float> guard;
    P(len * 0.18f, -bw * 2.6f, guard);
    P(len * 0.24f, -bw * 2.6f, guard);
    P(len * 0.24f, bw * 2.6f, guard);
    P(len * 0.18f, bw * 2.6f, guard);
    Glow(c, 32 * k, 32 * k, 30 * k, MakeRgba(0.4f, 0.5f, 1.0f, 0.55f), 2.0f);
    std::vector<Part> parts = {
        MakePart(Polygon(blade), 0x4060c0, 0xf0f8ff, std::max(1.0f, 3 * k), 0.9f),
        MakePart(Polygon(guard), 0x805010, 0xffe080, std::max(1.0f, 2 * k), 0.8f),
        MakePart(Capsule(ax, ay, ax + ux * len * 0.18f, ay + uy * len * 0.18f, std::max(1.2f, 2.6f * k)), 0x805010,
                 0xffe080, std::max(1.0f, 2 * k), 0.8f),
    };
    DrawParts(c, parts, Hex(0x04020a), std::max(0.6f, 1.2f * k));
    return c;
}

Canvas ToolIcon(int s) { return PadIcon(s, true); }

namespace {

// What each picture of the list shows; index numbers the files of a series.
Canvas Draw(PictureId id, const PictureFile& file, int index) {
    Canvas (*const enemies[])() = {Enemy0, Enemy1, Enemy2, Enemy3, Enemy4, Enemy5};
    static_assert(std::size(enemies) == kPictureFiles[static_cast<int>(PictureId::Enemy)].Files);
    switch (id) {
    case PictureId::Player: return Player();
    case PictureId::Blade: return Blade();
    case PictureId::DigitSmall: return DigitSheet(file, 0xd0ffd0, 0x40e070, 0x06200c, 0.9f);
    case PictureId::DigitScore: return DigitSheet(file, 0xffffff, 0x60a8ff, 0x081838, 1.7f);
    case PictureId::DigitTime: return DigitSheet(file, 0xfff8c0, 0xff9a20, 0x301000, 1.7f);
    case PictureId::Chara: return CharaArt();
    case PictureId::Enemy: return enemies[index]();
    case PictureId::Burn: return BurstSheet();
    case PictureId::Bullet: return BulletSheet();
    case PictureId::Background: return Background();
    case PictureId::IconZ: return KeyCap(24, 24, "Z", 9, 11, 1.3f);
    case PictureId::IconX: return KeyCap(24, 24, "X", 9, 11, 1.3f);
    case PictureId::IconC: return KeyCap(24, 24, "C", 9, 11, 1.3f);
    case PictureId::IconArrows: return ArrowsIcon();
    case PictureId::IconEsc: return KeyCap(34, 24, "ESC", 6.5f, 10, 1.1f);
    case PictureId::PadIcon: return PadIcon(32, false);
    }
    return MakeCanvas(0, 0);
}

}  // namespace

bool WritePictures(const std::string& run) {
    bool ok = true;
    for (size_t r = 0; r < std::size(kPictureFiles); ++r) {
        const PictureFile& file = kPictureFiles[r];
        for (int i = 0; i < file.Files; ++i) {
            std::string path = run + "/" + InRunFolder(PicturePath(file, i));
            Canvas c = Draw(static_cast<PictureId>(r), file, i);
            bool written = IsBmp(path) ? WriteBmp(path, c) : WritePng(path, c);
            if (!written) std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ok &= written;
        }
    }
    return ok;
}
