// Small software rasteriser for the generated pictures: float RGBA canvases,
// signed-distance shapes with soft edges, shading helpers, noise and the BMP
// and PNG writers.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    float r, g, b, a;
};

inline Rgba MakeRgba(float r, float g, float b, float a = 1.0f) { return Rgba{r, g, b, a}; }
inline Rgba Hex(unsigned rgb, float a = 1.0f) {
    return Rgba{((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}
Rgba Mix(Rgba a, Rgba b, float t);
Rgba Scale(Rgba c, float k);  // colour channels only

// Premultiplied storage; Over() composites straight-alpha colour on top.
struct Canvas {
    int w = 0, h = 0;
    std::vector<Rgba> px;
};

Canvas MakeCanvas(int w, int h);
void Over(Canvas& c, int x, int y, Rgba straight);
void Add(Canvas& c, int x, int y, Rgba light);  // additive, alpha grows too
Rgba Straight(const Canvas& c, int x, int y);

// Calls f(px, py) at every pixel centre and composites the straight colour.
template <class F>
void ShadeOver(Canvas& c, F f) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            Rgba s = f(x + 0.5f, y + 0.5f);
            if (s.a > 0.0f) Over(c, x, y, s);
        }
}
template <class F>
void ShadeAdd(Canvas& c, F f) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) Add(c, x, y, f(x + 0.5f, y + 0.5f));
}

// ---- Distances (negative inside) ----
float Clamp01(float v);
float Smooth(float e0, float e1, float x);
float Coverage(float d);  // anti-aliased inside share of a pixel
float SdCircle(float x, float y, float cx, float cy, float r);
float SdSegment(float x, float y, float ax, float ay, float bx, float by);
float SdBox(float x, float y, float cx, float cy, float hw, float hh, float round);
float SdEllipse(float x, float y, float cx, float cy, float rx, float ry);
// Closed polygon of n points (xy pairs).
float SdPolygon(float x, float y, const float* pts, int n);

// ---- Shading ----
// Light from the upper left; a bevel of the given width rounds every shape.
// grad is the numerical gradient of the distance at the pixel.
float BevelLight(float d, float gx, float gy, float bevel);

// ---- Noise (deterministic) ----
struct Rng {
    uint64_t s;
    uint32_t Next();
    float Unit();                   // 0..1
    float Range(float a, float b);  // a..b
};
float ValueNoise(float x, float y, int seed, int periodX, int periodY);  // 0..1
float Fbm(float x, float y, int octaves, int seed, int periodX, int periodY);

// ---- Writers ----
// 24-bit BMP over black; pixels whose alpha is under the cut become exactly
// black (the transparent colour) and every kept pixel stays non-black.
bool WriteBmp(const std::string& path, const Canvas& c, float alphaCut = 0.5f);
bool WritePng(const std::string& path, const Canvas& c);
// Straight RGBA bytes, rows top to bottom.
std::vector<unsigned char> ToRgba8(const Canvas& c);
bool MakeParentDirs(const std::string& path);
