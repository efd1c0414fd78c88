/*
 * Implements the rasteriser that raster.h declares. Canvases hold premultiplied colour: Over
 * blends a straight-alpha source into a pixel, Add sums light, and Straight divides the alpha back
 * out. The distance functions return negative values inside a shape, and Coverage turns that
 * distance into a soft edge. BevelLight turns the distance and its gradient into a brightness.
 * Hash2 feeds ValueNoise, which feeds Fbm. WritePng writes straight colour through ToRgba8, while
 * WriteBmp writes the premultiplied values as colour over black; both writers first create the
 * parent directories.
 */
#include "assets/gen/raster.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

// t is not clamped, so a t outside 0..1 extrapolates, and alpha is blended like the colour
// channels.
Rgba Mix(Rgba a, Rgba b, float t) {
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Rgba Scale(Rgba c, float k) { return Rgba{c.r * k, c.g * k, c.b * k, c.a}; }

Canvas MakeCanvas(int w, int h) {
    Canvas c;
    c.w = w;
    c.h = h;
    c.px.assign(static_cast<size_t>(w) * h, Rgba{0, 0, 0, 0});
    return c;
}

// Out-of-range coordinates are ignored, and only the source alpha is clamped. Example: an empty
// pixel with s=(1,0,0,0.5) becomes (0.5,0,0,0.5), which Straight reads back as (1,0,0,0.5).
void Over(Canvas& c, int x, int y, Rgba s) {
    if (x < 0 || y < 0 || x >= c.w || y >= c.h) return;
    float a = Clamp01(s.a);
    Rgba& d = c.px[static_cast<size_t>(y) * c.w + x];
    d.r = s.r * a + d.r * (1 - a);
    d.g = s.g * a + d.g * (1 - a);
    d.b = s.b * a + d.b * (1 - a);
    d.a = a + d.a * (1 - a);
}

// The light is added as it is, so it must already be premultiplied. Colour channels may exceed 1
// here; only alpha is capped.
void Add(Canvas& c, int x, int y, Rgba l) {
    if (x < 0 || y < 0 || x >= c.w || y >= c.h) return;
    Rgba& d = c.px[static_cast<size_t>(y) * c.w + x];
    d.r += l.r;
    d.g += l.g;
    d.b += l.b;
    d.a = std::min(1.0f, d.a + l.a);
}

// There is no bounds check, so the caller must pass coordinates inside the canvas. A near-zero
// alpha returns transparent black instead of dividing by it.
Rgba Straight(const Canvas& c, int x, int y) {
    Rgba p = c.px[static_cast<size_t>(y) * c.w + x];
    if (p.a <= 0.0001f) return Rgba{0, 0, 0, 0};
    return Rgba{p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// Hermite smoothstep. For example, e0=0, e1=2 and x=1 give t=0.5, which returns 0.5.
float Smooth(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
// A distance of -0.5 or less gives full coverage and 0.5 or more gives none, linear in between;
// d=0 gives 0.5.
float Coverage(float d) { return Clamp01(0.5f - d); }

float SdCircle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

// The point is projected onto the segment with t clamped, so the result is never negative; Capsule
// subtracts its radius to get a solid. A zero-length segment gives the distance to a.
float SdSegment(float x, float y, float ax, float ay, float bx, float by) {
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? Clamp01((px * dx + py * dy) / len2) : 0;
    return std::hypot(px - dx * t, py - dy * t);
}

// The box is shrunk by round, and round is subtracted again, so the corners become arcs of that
// radius. Example: hw=hh=10, round=0 and the point 15 right of the centre give qx=5, qy=-10 and a
// result of 5.
float SdBox(float x, float y, float cx, float cy, float hw, float hh, float round) {
    float qx = std::fabs(x - cx) - hw + round, qy = std::fabs(y - cy) - hh + round;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - round;
}

float SdEllipse(float x, float y, float cx, float cy, float rx, float ry) {
    // Good enough near the edge: scaled circle distance, corrected by the
    // local stretch.
    float nx = (x - cx) / rx, ny = (y - cy) / ry;
    // k is the normalised radius, 1 on the edge. Dividing by the gradient length g makes the
    // result exact for a circle: with rx=ry=r it reduces to the distance minus r.
    float k = std::hypot(nx, ny);
    if (k < 1e-6f) return -std::min(rx, ry);
    float gx = nx / rx, gy = ny / ry;
    float g = std::hypot(gx, gy);
    return (k - 1) * k / std::max(g, 1e-6f);
}

// The magnitude is the nearest distance to any edge, and the sign comes from an even-odd crossing
// test along +x.
float SdPolygon(float x, float y, const float* p, int n) {
    float d = 1e30f;
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        float xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
        d = std::min(d, SdSegment(x, y, xj, yj, xi, yi));
        // The straddle test guarantees yj differs from yi, so the intersection x never divides by
        // zero.
        if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi)) inside = !inside;
    }
    return inside ? -d : d;
}

// Tilt falls from 1 on the edge to 0 at depth bevel, so the normal turns along the gradient only
// near the rim. Deeper pixels see a flat normal and get l=0.62.
float BevelLight(float d, float gx, float gy, float bevel) {
    // Inside the bevel the surface tilts outward along the gradient.
    float h = Clamp01(-d / bevel);
    float tilt = 1.0f - h;
    float gl = std::hypot(gx, gy);
    float nx = 0, ny = 0;
    if (gl > 1e-6f) {
        nx = gx / gl * tilt;
        ny = gy / gl * tilt;
    }
    float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
    const float lx = -0.5f, ly = -0.6f, lz = 0.62f;
    float l = nx * lx + ny * ly + nz * lz;
    return Clamp01(l);
}

// A xorshift step with shifts 13, 7 and 17; bits 16 to 47 of the state are returned.
uint32_t Rng::Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 16);
}
// The low 24 bits over 2^24 give evenly spaced values in [0,1), so Range returns values in [a,b).
float Rng::Unit() { return (Next() & 0xFFFFFF) / 16777216.0f; }
float Rng::Range(float a, float b) { return a + (b - a) * Unit(); }

// The unsigned products wrap modulo 2^32; the low 24 bits become a value in [0,1).
static float Hash2(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777216.0f;
}

// C++ % keeps the sign of v, so negatives are shifted up: Wrap(-1,4) gives 3. A period of 0 or
// less leaves v unwrapped.
static int Wrap(int v, int period) {
    if (period <= 0) return v;
    v %= period;
    return v < 0 ? v + period : v;
}

// Four lattice hashes are interpolated with smoothstep weights. Wrapping the corner indices makes
// the noise tile every period cells. Example: x=2.25 gives x0=2, fx=0.25 and sx≈0.156.
float ValueNoise(float x, float y, int seed, int periodX, int periodY) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    int xa = Wrap(x0, periodX), xb = Wrap(x0 + 1, periodX);
    int ya = Wrap(y0, periodY), yb = Wrap(y0 + 1, periodY);
    float a = Hash2(xa, ya, seed), b = Hash2(xb, ya, seed);
    float c = Hash2(xa, yb, seed), d = Hash2(xb, yb, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Each octave halves the amplitude, doubles the frequency and the period so that tiling holds, and
// shifts the seed. Dividing by the sum of the amplitudes (0.875 for three octaves) keeps the
// result within 0..1.
float Fbm(float x, float y, int octaves, int seed, int periodX, int periodY) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * ValueNoise(x, y, seed + i * 101, periodX, periodY);
        norm += amp;
        amp *= 0.5f;
        x *= 2;
        y *= 2;
        if (periodX > 0) periodX *= 2;
        if (periodY > 0) periodY *= 2;
    }
    return sum / norm;
}

// Each prefix ending before a '/' is created; starting at index 1 skips the root of an absolute
// path. The last component is never created, and existing directories count as success.
bool MakeParentDirs(const std::string& path) {
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/') continue;
        std::string dir = path.substr(0, i);
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

static unsigned char ToByte(float v) { return static_cast<unsigned char>(std::lround(Clamp01(v) * 255.0f)); }

bool WriteBmp(const std::string& path, const Canvas& c, float alphaCut) {
    if (!MakeParentDirs(path)) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Each BMP row is padded to 4 bytes: a width of 5 needs 15 bytes, padded to 16.
    int rowBytes = (c.w * 3 + 3) & ~3;
    uint32_t imageSize = static_cast<uint32_t>(rowBytes) * c.h;
    unsigned char hdr[54] = {};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) hdr[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    hdr[0] = 'B';
    hdr[1] = 'M';
    put32(2, 54 + imageSize);
    // The pixel data starts after the 14-byte file header and the 40-byte info header.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(c.w));
    put32(22, static_cast<uint32_t>(c.h));
    hdr[26] = 1;
    hdr[28] = 24;
    put32(34, imageSize);
    // The resolution is given in pixels per metre.
    put32(38, 2835);
    put32(42, 2835);
    std::fwrite(hdr, 1, 54, f);
    std::vector<unsigned char> row(rowBytes, 0);
    // A positive height marks the rows as stored bottom-up, hence this loop starts at the last
    // row.
    for (int y = c.h - 1; y >= 0; --y) {
        for (int x = 0; x < c.w; ++x) {
            const Rgba& p = c.px[static_cast<size_t>(y) * c.w + x];
            unsigned char r = 0, g = 0, b = 0;
            if (p.a >= alphaCut) {
                // Premultiplied colour is the colour over black.
                r = ToByte(p.r);
                g = ToByte(p.g);
                b = ToByte(p.b);
                // Black marks transparency, so a kept pixel that rounds to black is nudged to
                // (1,1,1).
                if (r == 0 && g == 0 && b == 0) r = g = b = 1;
            }
            // The BMP stores each pixel's bytes in blue, green, red order.
            row[x * 3 + 0] = b;
            row[x * 3 + 1] = g;
            row[x * 3 + 2] = r;
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    return std::fclose(f) == 0;
}

std::vector<unsigned char> ToRgba8(const Canvas& c) {
    std::vector<unsigned char> out(static_cast<size_t>(c.w) * c.h * 4);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // PNG alpha is straight, so each pixel is unpremultiplied before conversion.
            Rgba s = Straight(c, x, y);
            size_t i = (static_cast<size_t>(y) * c.w + x) * 4;
            out[i + 0] = ToByte(s.r);
            out[i + 1] = ToByte(s.g);
            out[i + 2] = ToByte(s.b);
            out[i + 3] = ToByte(s.a);
        }
    return out;
}

bool WritePng(const std::string& path, const Canvas& c) {
    if (!MakeParentDirs(path)) return false;
    std::vector<unsigned char> rgba = ToRgba8(c);
    png_image img = {};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(c.w);
    img.height = static_cast<png_uint_32>(c.h);
    img.format = PNG_FORMAT_RGBA;
    // This is libpng's simplified API; a row stride of 0 means tightly packed rows.
    int ok = png_image_write_to_file(&img, path.c_str(), 0, rgba.data(), 0, nullptr);
    png_image_free(&img);
    return ok != 0;
}
