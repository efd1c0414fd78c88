// The character art of the title and credits: a girl with her long blade in
// front of a glowing rune circle. 560x624 with alpha; the title shows it from
// row 144 down, the credits squeeze all of it into 430x480.
#include <algorithm>
#include <cmath>

#include "assets/gen/pictures.h"
#include "assets/gen/sprite.h"

namespace {

// π in single precision, used for the ring angles.
const float kPi = 3.14159265f;

struct Pt {
    float x, y;
};

// Cubic Bézier in Bernstein form: t = 0 gives a, and t = 1 gives d.
Pt Bezier(Pt a, Pt b, Pt c, Pt d, float t) {
    float u = 1 - t;
    return Pt{u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
              u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y};
}

// A tapering strand along a cubic curve.
Sdf Strand(Pt a, Pt b, Pt c, Pt d, float r0, float r1) {
    // The curve is sampled at 15 points, making 14 straight segments. The distance is the least
    // over the segments of the distance to the segment minus a radius. The radius runs from r0 at
    // a to r1 at d and is taken at each segment's midpoint, so the first segment uses t = 1/28.
    const int n = 14;
    std::vector<Pt> pts;
    for (int i = 0; i <= n; ++i) pts.push_back(Bezier(a, b, c, d, i / static_cast<float>(n)));
    // The points are captured by value, so the returned shape keeps working after this call
    // returns.
    return [pts, r0, r1](float x, float y) {
        float best = 1e30f;
        for (int i = 0; i < n; ++i) {
            float t = (i + 0.5f) / n;
            float r = r0 + (r1 - r0) * t;
            best = std::min(best, SdSegment(x, y, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y) - r);
        }
        return best;
    };
}

// Union of shapes; with blend > 0 they melt into each other (hair locks).
Sdf UnionAll(std::vector<Sdf> v, float blend = 0) {
    // With blend > 0 this is a smooth minimum. Where two distances lie within blend of each other,
    // the result dips by up to blend/4; for example, with blend 14 and equal distances it drops by
    // 3.5. Because d starts at 1e30, the first shape is taken as it is.
    return [v, blend](float x, float y) {
        float d = 1e30f;
        for (const Sdf& s : v) {
            float e = s(x, y);
            if (blend > 0) {
                float h = std::max(blend - std::fabs(d - e), 0.0f) / blend;
                d = std::min(d, e) - h * h * blend * 0.25f;
            } else {
                d = std::min(d, e);
            }
        }
        return d;
    };
}

// Two layers are painted over the canvas: a soft glow out to 1.15 r whose alpha falls as (1 -
// d)^1.6 · 0.55, then the line art.
void RuneCircle(Canvas& c, float cx, float cy, float r) {
    // soft glow behind everything
    ShadeOver(c, [&](float x, float y) {
        float d = std::hypot(x - cx, y - cy) / (r * 1.15f);
        if (d >= 1) return Rgba{0, 0, 0, 0};
        Rgba col = Mix(Hex(0x6040ff), Hex(0x20a0ff), d);
        col.a = std::pow(1 - d, 1.6f) * 0.55f;
        return col;
    });
    ShadeOver(c, [&](float x, float y) {
        float dx = x - cx, dy = y - cy;
        float rr = std::hypot(dx, dy);
        float a = std::atan2(dy, dx);
        float line = 1e30f;
        line = std::min(line, std::fabs(rr - r) - 1.6f);
        line = std::min(line, std::fabs(rr - r * 0.93f) - 0.8f);
        line = std::min(line, std::fabs(rr - r * 0.62f) - 1.2f);
        line = std::min(line, std::fabs(rr - r * 0.56f) - 0.6f);
        // ticks between the outer rings
        if (rr > r * 0.93f && rr < r) {
            // atan2 gives -π..π, so adding 4π keeps fmod's argument positive. The result is the
            // angle from the nearest tick, one tick every π/36 (5°). Multiplying by rr below turns
            // it roughly into an arc length in pixels.
            float seg = std::fmod(a + 4 * kPi, kPi / 36) - kPi / 72;
            line = std::min(line, std::fabs(seg) * rr - 0.7f);
        }
        // hexagram between the inner and outer rings
        for (int k = 0; k < 6; ++k) {
            // Starts at the top (-π/2) and joins each vertex to the one 120° on. The six lines
            // trace two triangles on the 0.93 r ring.
            float a0 = k * kPi / 3 - kPi / 2, a1 = a0 + 2 * kPi / 3;
            line = std::min(line, SdSegment(x, y, cx + std::cos(a0) * r * 0.93f, cy + std::sin(a0) * r * 0.93f,
                                            cx + std::cos(a1) * r * 0.93f, cy + std::sin(a1) * r * 0.93f) -
                                      0.9f);
        }
        // rune marks in the band between the inner rings
        if (rr > r * 0.66f && rr < r * 0.88f) {
            // 24 cells of 15° each. lx runs along the arc and ly across it from the band's middle
            // at 0.77 r, and the cell index cycles through four glyphs.
            float cell = kPi / 12;
            float ai = std::floor((a + kPi) / cell);
            float ac = -kPi + (ai + 0.5f) * cell;
            float lx = (a - ac) * rr, ly = rr - r * 0.77f;
            int kind = static_cast<int>(ai) % 4;
            float g = 1e30f;
            if (kind == 0) g = std::min(SdSegment(lx, ly, -6, -9, -6, 9), SdSegment(lx, ly, -6, 0, 6, -9));
            if (kind == 1) g = std::min(SdSegment(lx, ly, -6, 9, 0, -9), SdSegment(lx, ly, 0, -9, 6, 9));
            if (kind == 2) g = std::min(SdSegment(lx, ly, 0, -9, 0, 9), SdSegment(lx, ly, -6, -3, 6, 3));
            if (kind == 3) g = std::fabs(std::hypot(lx, ly) - 6);
            line = std::min(line, g - 0.9f);
        }
        // Full strength on the lines, plus a halo outside them that falls as exp(-d/3); at 3 px
        // out the halo is 0.45/e ≈ 0.17. The total alpha is scaled by 0.6.
        float core = Coverage(line);
        float halo = std::exp(-std::max(line, 0.0f) / 3.0f) * 0.45f;
        Rgba col = Mix(Hex(0x60c8ff), Hex(0xffffff), core * 0.7f);
        col.a = std::max(core, halo) * 0.6f;
        return col;
    });
}

}  // namespace

// Paints from back to front, so each later layer covers earlier ones: rune circle, back hair and
// its shine, body, blade light, sword, fuller, arms, face, eyes, brows, mouth, fringe, gem, then
// sparks. The circle is centred at (400, 330) with radius 190.
Canvas CharaArt() {
    const int w = 560, h = 624;
    Canvas c = MakeCanvas(w, h);
    RuneCircle(c, 400, 330, 190);

    const Rgba ink = Hex(0x14081c);
    // hair streaming behind her to the left in the wind: a full mass of
    // overlapping locks, each with a soft highlight along it
    const float hy = 14;  // the head sits this much lower than first drawn
    std::vector<Sdf> backHair;
    std::vector<Sdf> shineLines;
    // Twelve locks with k running from 0 to 1 start near the head and sweep down and to the left.
    // sin(i·2.3) shifts their lower control points by up to 14 px so the locks do not line up.
    // Their width tapers from 30 at the root for the first lock, down to 22 for the last, to 3 at
    // the end. Locks 1, 4, 7 and 10 each get a thin shine strand offset from them.
    for (int i = 0; i < 12; ++i) {
        float k = i / 11.0f;
        float wave = 14 * std::sin(i * 2.3f);
        Pt a{404 - 8 * k, 176 + hy + 16 * k};
        Pt b{356 - 12 * k, 170 + hy + 40 * k};
        Pt cc{322 - 16 * k + wave * 0.6f, 250 + hy + 60 * k};
        Pt d{296 - 14 * k + wave, 330 + hy + 110 * k};
        backHair.push_back(Strand(a, b, cc, d, 30 - 8 * k, 3.0f));
        if (i % 3 == 1)
            shineLines.push_back(
                Strand({a.x - 20, a.y - 6}, {b.x - 10, b.y - 4}, {cc.x, cc.y - 6}, {d.x + 40, d.y - 20}, 1.6f, 0.4f));
    }
    // The ellipse fills the back of the skull so the locks grow out of one mass.
    backHair.push_back(Ellipse(405, 196 + hy, 50, 54));
    backHair.push_back(Strand({370, 200 + hy}, {356, 250 + hy}, {360, 300 + hy}, {340, 350 + hy}, 16, 3));
    // A blend of 14 melts the locks into one outline.
    std::vector<Part> back = {MakePart(UnionAll(backHair, 14.0f), 0x6a1450, 0xff78b8, 16.0f, 0.3f)};
    DrawParts(c, back, ink, 2.5f);
    ShadeOver(c, [&](float x, float y) {
        float d = 1e30f;
        for (const Sdf& l : shineLines) d = std::min(d, l(x, y));
        Rgba col = Hex(0xffc0e0);
        // Shine shows only where a point is more than 3 px inside the back hair, so the highlights
        // stay off the outline and off the background.
        col.a = Coverage(d) * 0.55f * (back[0].shape(x, y) < -3 ? 1.0f : 0.0f);
        return col;
    });

    // legs and boots
    std::vector<Part> body = {
        MakePart(Capsule(392, 430, 372, 590, 12), 0x181a38, 0x5a5ea8, 8.0f),
        MakePart(Capsule(432, 430, 446, 585, 12), 0x181a38, 0x5a5ea8, 8.0f),
        MakePart(Polygon({356, 560, 384, 556, 392, 612, 350, 616}, 3), 0x201018, 0x8a6070, 6.0f, 0.5f),
        MakePart(Polygon({434, 556, 460, 556, 470, 610, 430, 612}, 3), 0x201018, 0x8a6070, 6.0f, 0.5f),
        // coat with flaring tails
        MakePart(Polygon({372, 262, 446, 262, 470, 380, 510, 500, 440, 470, 414, 520, 388, 470, 318, 496, 352, 380}, 4),
                 0x101a48, 0x4a78e8, 16.0f, 0.3f),
        // inner tunic
        MakePart(Polygon({392, 270, 428, 270, 436, 390, 412, 420, 386, 390}, 3), 0xa0a0b8, 0xffffff, 10.0f, 0.3f),
        // gold trims
        MakePart(Capsule(378, 268, 356, 384, 3.0f), 0x805010, 0xffe080, 3.0f, 0.8f),
        MakePart(Capsule(442, 268, 466, 384, 3.0f), 0x805010, 0xffe080, 3.0f, 0.8f),
        MakePart(Box(410, 392, 30, 7, 3), 0x5a1020, 0xe04060, 5.0f, 0.6f),  // sash
        // neck and collar
        MakePart(Capsule(409, 236, 409, 262, 10), 0xc08878, 0xfff0e6, 8.0f),
        MakePart(Polygon({380, 256, 409, 280, 438, 256, 446, 270, 409, 296, 372, 270}, 2), 0x805010, 0xffe080, 4.0f,
                 0.8f),
    };
    DrawParts(c, body, ink, 2.5f);

    // the blade, held up to the right
    Pt hands{470, 350};
    // The tip sits near the top-right corner. u is the unit vector from the hands to the tip, and
    // n is its normal.
    Pt tip{548, 22};
    float dx = tip.x - hands.x, dy = tip.y - hands.y, len = std::hypot(dx, dy);
    float ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
    // Appends the point lying 'along' px up the blade and 'side' px across it, as an x, y pair for
    // a polygon.
    auto P = [&](float along, float side, std::vector<float>& v) {
        v.push_back(hands.x + ux * along + nx * side);
        v.push_back(hands.y + uy * along + ny * side);
    };
    std::vector<float> blade, guard;
    // The blade is 18 px wide from 26 px above the hands, widens to 20 px until 40 px below the
    // tip, then narrows to the point.
    P(26, -9, blade);
    P(len - 40, -10, blade);
    P(len, 0, blade);
    P(len - 40, 10, blade);
    P(26, 9, blade);
    // The cross guard spans 18 to 28 px along the blade and 48 px across it.
    P(18, -24, guard);
    P(28, -24, guard);
    P(28, 24, guard);
    P(18, 24, guard);
    // light along the edge
    ShadeOver(c, [&](float x, float y) {
        float d = SdSegment(x, y, hands.x + ux * 30, hands.y + uy * 30, tip.x, tip.y);
        Rgba col = Hex(0x80d0ff);
        col.a = std::exp(-d / 10.0f) * 0.6f;
        return col;
    });
    std::vector<Part> sword = {
        MakePart(Polygon(blade), 0x3050a0, 0xf0f8ff, 7.0f, 0.9f),
        MakePart(Polygon(guard, 2), 0x805010, 0xffe080, 4.0f, 0.8f),
        MakePart(Capsule(hands.x - ux * 26, hands.y - uy * 26, hands.x + ux * 18, hands.y + uy * 18, 6), 0x2a1a10,
                 0x9a6a40, 4.0f),
    };
    DrawParts(c, sword, ink, 2.5f);
    // A 2 px half-width stripe from 34 px above the hands to 46 px below the tip, painted over the
    // drawn blade.
    ShadeOver(c, [&](float x, float y) {  // bright fuller
        float d = SdSegment(x, y, hands.x + ux * 34, hands.y + uy * 34, hands.x + ux * (len - 46),
                            hands.y + uy * (len - 46)) -
                  2.0f;
        Rgba col = Hex(0xb8f0ff);
        col.a = Coverage(d);
        return col;
    });

    // arms reaching for the grip
    std::vector<Part> arms = {
        MakePart(Capsule(384, 276, 420, 348, 13), 0x101a48, 0x4a78e8, 9.0f, 0.3f),
        MakePart(Capsule(420, 348, 462, 356, 11), 0x101a48, 0x4a78e8, 9.0f, 0.3f),
        MakePart(Capsule(440, 276, 476, 322, 13), 0x101a48, 0x4a78e8, 9.0f, 0.3f),
        MakePart(Capsule(476, 322, 476, 344, 11), 0x101a48, 0x4a78e8, 9.0f, 0.3f),
        MakePart(Circle(466, 356, 10), 0xc08878, 0xfff0e6, 6.0f),
        MakePart(Circle(478, 340, 10), 0xc08878, 0xfff0e6, 6.0f),
    };
    // The arms come after the sword so the hands lie over the grip.
    DrawParts(c, arms, ink, 2.5f);

    // head: face, eyes, then the fringe over the forehead
    std::vector<Part> head = {
        MakePart(Ellipse(409, 200 + hy, 36, 40), 0xd09888, 0xfff2ea, 16.0f, 0.1f),
    };
    DrawParts(c, head, ink, 2.5f);
    // side -1 is the left eye and +1 the right, at 409 ∓ 15. Each eye is built from a white, an
    // iris shaded from dark blue at the top to light at the bottom, a pupil, two highlights and a
    // lash line.
    for (int side = -1; side <= 1; side += 2) {
        float ex = 409 + side * 15, ey = 208 + hy;
        std::vector<Part> eye = {
            MakePart(Ellipse(ex, ey, 9, 11), 0xe8e8f0, 0xffffff, 3.0f, 0.0f),
        };
        DrawParts(c, eye, ink, 1.8f);
        ShadeOver(c, [&](float x, float y) {
            float d = SdEllipse(x, y, ex, ey + 1.5f, 6.5f, 9);
            Rgba col = Mix(Hex(0x1060a0), Hex(0x60f0ff), Clamp01((y - ey + 6) / 14));
            col.a = Coverage(d);
            return col;
        });
        ShadeOver(c, [&](float x, float y) {
            float d = SdEllipse(x, y, ex, ey + 1, 3, 4.5f);
            Rgba col = Hex(0x08182a);
            col.a = Coverage(d);
            return col;
        });
        ShadeOver(c, [&](float x, float y) {
            float d = std::min(SdCircle(x, y, ex - 2.5f, ey - 3.5f, 2.4f), SdCircle(x, y, ex + 2.5f, ey + 5, 1.2f));
            Rgba col = Hex(0xffffff);
            col.a = Coverage(d);
            return col;
        });
        // The lash line slopes by one pixel, in opposite directions on the two eyes, so the pair
        // mirror each other.
        ShadeOver(c, [&](float x, float y) {  // upper lash line
            float d =
                SdSegment(x, y, ex - 10, ey - 9 + (side > 0 ? 1 : 0), ex + 10, ey - 9 + (side > 0 ? 0 : 1)) - 1.8f;
            Rgba col = ink;
            col.a = Coverage(d);
            return col;
        });
    }
    ShadeOver(c, [&](float x, float y) {  // brows, half hidden by the fringe
        float d =
            std::min(SdSegment(x, y, 386, 190 + hy, 400, 188 + hy), SdSegment(x, y, 418, 188 + hy, 432, 190 + hy)) -
            1.3f;
        Rgba col = Hex(0x6a1450);
        col.a = Coverage(d);
        return col;
    });
    ShadeOver(c, [&](float x, float y) {  // a small mouth and blush
        float m = SdSegment(x, y, 404, 228 + hy, 414, 228 + hy) - 1.1f;
        Rgba col = Hex(0x803040);
        col.a = Coverage(m);
        // Where the mouth covers a point it wins, and the blush is not painted there.
        if (col.a > 0) return col;
        float b = std::min(SdEllipse(x, y, 388, 222 + hy, 7, 3), SdEllipse(x, y, 430, 222 + hy, 7, 3));
        Rgba blush = Hex(0xff8090);
        // The blush fades in over the first 3 px inside its ellipses and reaches at most 0.45.
        blush.a = Clamp01(-b / 3) * 0.45f;
        return blush;
    });
    // A jagged fringe across the forehead, two side locks and a crown ellipse, blended by 6 into
    // one shape.
    std::vector<Sdf> fringe = {
        Polygon({372, 196 + hy, 378, 160 + hy, 405, 148 + hy, 440, 156 + hy, 448, 196 + hy, 436, 178 + hy,
                 426, 196 + hy, 414, 176 + hy, 400, 196 + hy, 392, 176 + hy, 382, 200 + hy},
                2),
        Strand({374, 180 + hy}, {366, 214 + hy}, {370, 250 + hy}, {378, 284 + hy}, 9, 2),
        Strand({444, 180 + hy}, {452, 214 + hy}, {448, 250 + hy}, {440, 284 + hy}, 9, 2),
        Ellipse(409, 168 + hy, 40, 26),
    };
    std::vector<Part> hair = {MakePart(UnionAll(fringe, 6.0f), 0x6a1450, 0xff8ac4, 10.0f, 0.5f)};
    DrawParts(c, hair, ink, 2.5f);
    // hair ornament that glows like the blade
    std::vector<Part> gem = {MakePart(Circle(438, 160 + hy, 7), 0x1080a0, 0xd0ffff, 4.0f, 1.0f)};
    DrawParts(c, gem, ink, 1.5f);
    Glow(c, 438, 160 + hy, 22, MakeRgba(0.4f, 0.9f, 1.0f, 0.5f));

    // sparks drifting around her
    Rng rng{4242};
    // 70 sparks in x 230..556 and y 80..600 with sizes 2..7; every fourth one (i % 4 == 0) is pink
    // and the rest are blue.
    for (int i = 0; i < 70; ++i) {
        float x = rng.Range(230, 556), y = rng.Range(80, 600), s = rng.Range(2, 7);
        Glow(c, x, y, s, i % 4 ? MakeRgba(0.5f, 0.8f, 1.0f, 0.9f) : MakeRgba(1.0f, 0.6f, 0.9f, 0.9f), 1.5f);
    }
    // keep the colour values in range after the additive sparks
    for (Rgba& p : c.px) {
        p.a = std::min(p.a, 1.0f);
        p.r = std::min(p.r, p.a);
        p.g = std::min(p.g, p.a);
        p.b = std::min(p.b, p.a);
    }
    return c;
}
