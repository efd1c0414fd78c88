/*
 * Builds sprites from shapes that are distance closures, combined with Union, Subtract and
 * MirrorX. A Part pairs a shape with dark and lit colours. DrawParts paints one outline around the
 * union of all parts, then paints the parts in order, so later parts cover earlier ones. DrawPart
 * shades each pixel with BevelLight, using a gradient taken from four extra shape samples. Glow
 * adds premultiplied light, and SdGlyph measures distance to a stroke font kept in a static table.
 */
#include "assets/gen/sprite.h"

#include <algorithm>
#include <cmath>

Part MakePart(Sdf shape, unsigned darkHex, unsigned litHex, float bevel, float shine) {
    return Part{std::move(shape), Hex(darkHex), Hex(litHex), bevel, shine};
}

void DrawPart(Canvas& c, const Part& p) {
    ShadeOver(c, [&](float x, float y) {
        float d = p.shape(x, y);
        // Beyond 1 px outside the shape the coverage is already zero, so the four gradient samples
        // are skipped there.
        if (d > 1.0f) return Rgba{0, 0, 0, 0};
        const float e = 0.5f;
        // A central difference with a 0.5 step; its length is irrelevant because BevelLight
        // normalises it.
        float gx = p.shape(x + e, y) - p.shape(x - e, y);
        float gy = p.shape(x, y + e) - p.shape(x, y - e);
        float l = BevelLight(d, gx, gy, p.bevel);
        Rgba col = Mix(p.dark, p.lit, l);
        // The high power keeps the spot where l is near its peak on the rim facing the light. The
        // flat interior's 0.62 gives only about 0.001.
        float highlight = std::pow(l, 14.0f) * p.shine;
        col.r = std::min(1.0f, col.r + highlight);
        col.g = std::min(1.0f, col.g + highlight);
        col.b = std::min(1.0f, col.b + highlight);
        // The colour stays straight and only alpha carries the coverage; Over premultiplies it.
        col.a = Coverage(d);
        return col;
    });
}

// The outline's alpha is scaled by the coverage of the union grown by width. It is drawn before
// the parts so they cover all of it except the rim. An empty parts list leaves the distance at
// 1e30, so nothing shows.
void DrawParts(Canvas& c, const std::vector<Part>& parts, Rgba outline, float width) {
    if (width > 0) {
        ShadeOver(c, [&](float x, float y) {
            float d = 1e30f;
            for (const Part& p : parts) d = std::min(d, p.shape(x, y));
            Rgba o = outline;
            o.a *= Coverage(d - width);
            return o;
        });
    }
    for (const Part& p : parts) DrawPart(c, p);
}

// The loop box is clamped to the canvas. Falloff is (1-r)^power times the colour's alpha, and the
// colour is premultiplied by that same k for Add. Example: power 2 at half the radius gives
// k=0.25·a.
void Glow(Canvas& c, float cx, float cy, float radius, Rgba colour, float power) {
    int x0 = std::max(0, static_cast<int>(cx - radius)), x1 = std::min(c.w - 1, static_cast<int>(cx + radius) + 1);
    int y0 = std::max(0, static_cast<int>(cy - radius)), y1 = std::min(c.h - 1, static_cast<int>(cy + radius) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float r = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            if (r >= 1) continue;
            float k = std::pow(1 - r, power) * colour.a;
            Add(c, x, y, Rgba{colour.r * k, colour.g * k, colour.b * k, k});
        }
}

namespace {
struct Stroke {
    std::vector<float> pts;
};
struct Glyph {
    char ch;
    std::vector<Stroke> strokes;
};

// Built once on first use. Each stroke is a flat list of xy pairs in the unit box, and dots are
// very short segments.
const std::vector<Glyph>& Glyphs() {
    static const std::vector<Glyph> g = {
        {'0', {{{0.3f, 0, 0.7f, 0, 1, 0.18f, 1, 0.82f, 0.7f, 1, 0.3f, 1, 0, 0.82f, 0, 0.18f, 0.3f, 0}}}},
        {'1', {{{0.2f, 0.22f, 0.55f, 0, 0.55f, 1}}, {{0.2f, 1, 0.9f, 1}}}},
        {'2', {{{0, 0.2f, 0.3f, 0, 0.7f, 0, 1, 0.2f, 1, 0.4f, 0, 1, 1, 1}}}},
        {'3', {{{0, 0, 1, 0, 0.45f, 0.42f, 0.7f, 0.42f, 1, 0.6f, 1, 0.85f, 0.7f, 1, 0.3f, 1, 0, 0.86f}}}},
        {'4', {{{0.72f, 1, 0.72f, 0, 0, 0.7f, 1, 0.7f}}}},
        {'5', {{{1, 0, 0.05f, 0, 0, 0.45f, 0.6f, 0.4f, 1, 0.6f, 1, 0.85f, 0.7f, 1, 0.25f, 1, 0, 0.88f}}}},
        {'6', {{{0.9f, 0.05f, 0.5f, 0,     0.1f, 0.2f,  0,    0.6f,  0,    0.85f, 0.3f, 1,
                 0.7f, 1,     1,    0.85f, 1,    0.62f, 0.7f, 0.45f, 0.3f, 0.45f, 0,    0.6f}}}},
        {'7', {{{0, 0.14f, 0, 0, 1, 0, 0.4f, 1}}}},
        {'8',
         {{{0.3f, 0, 0.7f, 0, 0.9f, 0.12f, 0.9f, 0.34f, 0.7f, 0.47f, 0.3f, 0.47f, 0.1f, 0.34f, 0.1f, 0.12f, 0.3f, 0}},
          {{0.3f, 0.47f, 0.7f, 0.47f, 1, 0.62f, 1, 0.85f, 0.7f, 1, 0.3f, 1, 0, 0.85f, 0, 0.62f, 0.3f, 0.47f}}}},
        {'9', {{{0.1f, 0.95f, 0.5f, 1,     0.9f, 0.8f,  1,    0.4f,  1,    0.15f, 0.7f, 0,
                 0.3f, 0,     0,    0.15f, 0,    0.38f, 0.3f, 0.55f, 0.7f, 0.55f, 1,    0.4f}}}},
        {':', {{{0.5f, 0.25f, 0.5f, 0.27f}}, {{0.5f, 0.75f, 0.5f, 0.77f}}}},
        {'-', {{{0.15f, 0.55f, 0.85f, 0.55f}}}},
        {'.', {{{0.5f, 0.9f, 0.5f, 0.92f}}}},
        {'Z', {{{0, 0, 1, 0, 0, 1, 1, 1}}}},
        {'X', {{{0, 0, 1, 1}}, {{1, 0, 0, 1}}}},
        {'C', {{{1, 0.15f, 0.7f, 0, 0.3f, 0, 0, 0.25f, 0, 0.75f, 0.3f, 1, 0.7f, 1, 1, 0.85f}}}},
        {'E', {{{1, 0, 0, 0, 0, 1, 1, 1}}, {{0, 0.5f, 0.8f, 0.5f}}}},
        {'S', {{{1,     0.12f, 0.75f, 0,     0.25f, 0,     0,     0.15f, 0,     0.35f, 0.25f, 0.48f,
                 0.75f, 0.52f, 1,     0.65f, 1,     0.85f, 0.75f, 1,     0.25f, 1,     0,     0.88f}}}},
        {'K', {{{0, 0, 0, 1}}, {{1, 0, 0, 0.62f}}, {{0.32f, 0.42f, 1, 1}}}},
    };
    return g;
}
}  // namespace

// Each consecutive pair of points forms a segment, and i+3 bounds the second point. A character
// missing from the table stays near 1e30 and draws nothing. halfWidth thickens the strokes as
// Capsule does.
float SdGlyph(char ch, float x, float y, float left, float top, float w, float h, float halfWidth) {
    float d = 1e30f;
    for (const Glyph& g : Glyphs()) {
        if (g.ch != ch) continue;
        for (const Stroke& s : g.strokes) {
            for (size_t i = 0; i + 3 < s.pts.size(); i += 2) {
                float ax = left + s.pts[i] * w, ay = top + s.pts[i + 1] * h;
                float bx = left + s.pts[i + 2] * w, by = top + s.pts[i + 3] * h;
                d = std::min(d, SdSegment(x, y, ax, ay, bx, by));
            }
        }
    }
    return d - halfWidth;
}

Sdf Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return SdCircle(x, y, cx, cy, r); };
}
Sdf Capsule(float ax, float ay, float bx, float by, float r) {
    return [=](float x, float y) { return SdSegment(x, y, ax, ay, bx, by) - r; };
}
Sdf Box(float cx, float cy, float hw, float hh, float round) {
    return [=](float x, float y) { return SdBox(x, y, cx, cy, hw, hh, round); };
}
Sdf Ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) { return SdEllipse(x, y, cx, cy, rx, ry); };
}
// The points are moved into the closure. round grows the polygon outward with rounded corners.
Sdf Polygon(std::vector<float> pts, float round) {
    return [pts = std::move(pts), round](float x, float y) {
        return SdPolygon(x, y, pts.data(), static_cast<int>(pts.size() / 2)) - round;
    };
}
Sdf Union(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
// Taking the larger of a and minus b keeps only the part of a outside b.
Sdf Subtract(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
// Reflects the shape about the vertical line x=axis and keeps both copies.
Sdf MirrorX(Sdf a, float axis) {
    return [=](float x, float y) { return std::min(a(x, y), a(2 * axis - x, y)); };
}
