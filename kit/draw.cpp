// Drawing on the 640x480 screen: colours, blend mode, brightness, pixels,
// boxes, circles and the three image draws. Everything is clipped here, so
// coordinates far off the screen cost nothing and write nothing.
#include <cmath>
#include <cstdint>

#include "kit/kit_internal.h"

struct DrawState {
    int blendMode;   // KitBlendNone or KitBlendAdd
    int blendParam;  // 0..255, the strength of the additive blend
    int brightR, brightG, brightB;
};
static DrawState s_draw = {KitBlendNone, 255, 255, 255, 255};
// Each channel value times its brightness, so a tinted picture costs lookups.
static uint8_t s_brightLut[3][256];

static void FillBrightLut() {
    const int bright[3] = {s_draw.brightR, s_draw.brightG, s_draw.brightB};
    for (int c = 0; c < 3; c++)
        for (int v = 0; v < 256; v++) s_brightLut[c][v] = (uint8_t)(v * bright[c] / 255);
}

void KitResetDrawState() {
    s_draw = DrawState{KitBlendNone, 255, 255, 255, 255};
    FillBrightLut();
}

static int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

KitColour GetColour(int r, int g, int b) {
    return ((KitColour)Clamp255(r) << 16) | ((KitColour)Clamp255(g) << 8) | (KitColour)Clamp255(b);
}

int SetBlendMode(int mode, int param) {
    if (!g_kit.running) return -1;
    if (mode != KitBlendNone && mode != KitBlendAdd) return -1;
    s_draw.blendMode = mode;
    s_draw.blendParam = Clamp255(param);
    return 0;
}

int SetDrawBrightness(int r, int g, int b) {
    if (!g_kit.running) return -1;
    s_draw.brightR = Clamp255(r);
    s_draw.brightG = Clamp255(g);
    s_draw.brightB = Clamp255(b);
    FillBrightLut();
    return 0;
}

// ---- One pixel ------------------------------------------------------------------
// colour: 0x00RRGGBB after brightness; alpha: 0..255 coverage of the source.
static inline void PutPixel(uint32_t* dst, uint32_t colour, int alpha) {
    uint32_t d = *dst;
    int sr = (colour >> 16) & 0xFF, sg = (colour >> 8) & 0xFF, sb = colour & 0xFF;
    int dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
    if (s_draw.blendMode == KitBlendAdd) {
        int a = alpha * s_draw.blendParam;  // 0..65025
        dr += sr * a / 65025;
        dg += sg * a / 65025;
        db += sb * a / 65025;
        if (dr > 255) dr = 255;
        if (dg > 255) dg = 255;
        if (db > 255) db = 255;
    } else if (alpha >= 255) {
        *dst = colour & 0xFFFFFF;
        return;
    } else {
        dr += (sr - dr) * alpha / 255;
        dg += (sg - dg) * alpha / 255;
        db += (sb - db) * alpha / 255;
    }
    *dst = ((uint32_t)dr << 16) | ((uint32_t)dg << 8) | (uint32_t)db;
}

static void FillSpan(int x1, int x2, int y, KitColour colour) {
    // Fills [x1, x2] on row y, clipped.
    if (y < 0 || y >= KitScreenHeight) return;
    if (x1 < 0) x1 = 0;
    if (x2 >= KitScreenWidth) x2 = KitScreenWidth - 1;
    uint32_t* row = g_kitScreen + y * KitScreenWidth;
    for (int x = x1; x <= x2; x++) PutPixel(row + x, colour, 255);
}

int DrawPixel(int x, int y, KitColour colour) {
    if (!g_kit.running) return -1;
    if (x < 0 || y < 0 || x >= KitScreenWidth || y >= KitScreenHeight) return 0;
    PutPixel(g_kitScreen + y * KitScreenWidth + x, colour, 255);
    return 0;
}

// ---- Boxes and circles ------------------------------------------------------------
static int ClampCoord(int64_t v, int limit) { return (int)(v < -1 ? -1 : (v > limit ? limit : v)); }

int DrawBox(int x1, int y1, int x2, int y2, KitColour colour, int filled) {
    if (!g_kit.running) return -1;
    if (x2 <= x1 || y2 <= y1) return 0;
    // Edges of the box, clamped to just outside the screen so nothing overflows.
    int left = ClampCoord(x1, KitScreenWidth), right = ClampCoord((int64_t)x2 - 1, KitScreenWidth);
    int top = ClampCoord(y1, KitScreenHeight), bottom = ClampCoord((int64_t)y2 - 1, KitScreenHeight);
    if (filled) {
        for (int y = top; y <= bottom; y++) FillSpan(left, right, y, colour);
        return 0;
    }
    FillSpan(left, right, top, colour);
    if (bottom != top) FillSpan(left, right, bottom, colour);
    for (int y = top + 1; y < bottom; y++) {
        FillSpan(left, left, y, colour);
        if (right != left) FillSpan(right, right, y, colour);
    }
    return 0;
}

// Half width of a disc of radius r on the row dy away from its centre, or -1
// when the row misses it. A pixel is inside when dx^2 + dy^2 <= r^2 + r.
static int64_t HalfWidth(int64_t r, int64_t dy) {
    int64_t q = r * r + r - dy * dy;
    if (r < 0 || q < 0) return -1;
    int64_t a = (int64_t)std::sqrt((double)q);
    while (a * a > q) a--;
    while ((a + 1) * (a + 1) <= q) a++;
    return a;
}

int DrawCircle(int x, int y, int r, KitColour colour, int filled, int thickness) {
    if (!g_kit.running) return -1;
    if (r < 0) return 0;
    int64_t inner = filled ? -1 : (int64_t)r - (thickness < 1 ? 1 : thickness);
    int64_t top = (int64_t)y - r, bottom = (int64_t)y + r;
    if (top < 0) top = 0;
    if (bottom > KitScreenHeight - 1) bottom = KitScreenHeight - 1;
    for (int64_t row = top; row <= bottom; row++) {
        int64_t dy = row - y;
        int64_t a = HalfWidth(r, dy);
        if (a < 0) continue;
        int64_t b = HalfWidth(inner, dy);
        int64_t l1 = (int64_t)x - a, r2 = (int64_t)x + a;
        if (b < 0) {
            FillSpan(ClampCoord(l1, KitScreenWidth), ClampCoord(r2, KitScreenWidth), (int)row, colour);
        } else {
            FillSpan(ClampCoord(l1, KitScreenWidth), ClampCoord((int64_t)x - b - 1, KitScreenWidth), (int)row, colour);
            FillSpan(ClampCoord((int64_t)x + b + 1, KitScreenWidth), ClampCoord(r2, KitScreenWidth), (int)row, colour);
        }
    }
    return 0;
}

// ---- Pictures ------------------------------------------------------------------------
// Applies the brightness to a source colour.
static inline uint32_t Brighten(uint32_t c) {
    int r = ((c >> 16) & 0xFF) * s_draw.brightR / 255;
    int g = ((c >> 8) & 0xFF) * s_draw.brightG / 255;
    int b = (c & 0xFF) * s_draw.brightB / 255;
    return ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
}

// The same through the tables, keeping the alpha byte.
static inline uint32_t BrightenFast(uint32_t c) {
    return (c & 0xFF000000u) | ((uint32_t)s_brightLut[0][(c >> 16) & 0xFF] << 16) |
           ((uint32_t)s_brightLut[1][(c >> 8) & 0xFF] << 8) | s_brightLut[2][c & 0xFF];
}

static inline int IsPlainBrightness() {
    return s_draw.brightR == 255 && s_draw.brightG == 255 && s_draw.brightB == 255;
}

static inline void PutSource(uint32_t* dst, uint32_t src, int transparent, int bright) {
    int alpha = transparent ? (int)(src >> 24) : 255;
    if (alpha == 0) return;
    PutPixel(dst, bright ? Brighten(src) : src, alpha);
}

// The draw state as one span of a picture needs it, copied into locals so
// the compiler keeps it in registers while it writes the screen.
struct SpanParams {
    int add;       // additive blend
    int addParam;  // 0..255
    int bright;    // brightness other than 255, 255, 255 applies
    int br, bg, bb;
    int transparent;  // honour the picture's alpha
};

static inline uint32_t BlendOne(uint32_t d, uint32_t s, const SpanParams& p) {
    int alpha = p.transparent ? (int)(s >> 24) : 255;
    int sr = (s >> 16) & 0xFF, sg = (s >> 8) & 0xFF, sb = s & 0xFF;
    if (p.bright) {
        sr = sr * p.br / 255;
        sg = sg * p.bg / 255;
        sb = sb * p.bb / 255;
    }
    int dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
    if (p.add) {
        int a = alpha * p.addParam;
        dr += sr * a / 65025;
        dg += sg * a / 65025;
        db += sb * a / 65025;
        if (dr > 255) dr = 255;
        if (dg > 255) dg = 255;
        if (db > 255) db = 255;
    } else if (alpha == 255) {
        return ((uint32_t)sr << 16) | ((uint32_t)sg << 8) | (uint32_t)sb;
    } else {
        dr += (sr - dr) * alpha / 255;
        dg += (sg - dg) * alpha / 255;
        db += (sb - db) * alpha / 255;
    }
    return ((uint32_t)dr << 16) | ((uint32_t)dg << 8) | (uint32_t)db;
}

static void Span(uint32_t* dst, const uint32_t* src, const int* sxs, int n, const SpanParams& p) {
    if (!p.add && p.bright) {
        // A tinted picture: brighten through the tables, then as below.
        SpanParams plain = p;
        plain.bright = 0;
        for (int i = 0; i < n; i++) {
            uint32_t s = src[sxs[i]];
            uint32_t a = p.transparent ? s >> 24 : 255;
            if (a == 0) continue;
            uint32_t c = BrightenFast(s);
            dst[i] = a == 255 ? (c & 0xFFFFFF) : BlendOne(dst[i], c, plain);
        }
        return;
    }
    if (!p.add) {
        // The common cases: a plain copy, or one keyed by alpha.
        if (!p.transparent) {
            for (int i = 0; i < n; i++) dst[i] = src[sxs[i]] & 0xFFFFFF;
            return;
        }
        for (int i = 0; i < n; i++) {
            uint32_t s = src[sxs[i]];
            uint32_t a = s >> 24;
            if (a == 255)
                dst[i] = s & 0xFFFFFF;
            else if (a)
                dst[i] = BlendOne(dst[i], s, p);
        }
        return;
    }
    for (int i = 0; i < n; i++) {
        uint32_t s = src[sxs[i]];
        if (p.transparent && (s >> 24) == 0) continue;
        dst[i] = BlendOne(dst[i], s, p);
    }
}

// Destination rectangle [x1, x2) x [y1, y2) of a w x h picture, nearest
// sampling; clipped to the screen.
static void StretchPicture(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const uint32_t* pixels, int w, int h,
                           int pitch, int transparent, int useBrightness) {
    if (x2 <= x1 || y2 <= y1 || w <= 0 || h <= 0) return;
    int64_t dw = x2 - x1, dh = y2 - y1;
    int64_t cx1 = x1 < 0 ? 0 : x1, cy1 = y1 < 0 ? 0 : y1;
    int64_t cx2 = x2 > KitScreenWidth ? KitScreenWidth : x2;
    int64_t cy2 = y2 > KitScreenHeight ? KitScreenHeight : y2;
    if (cx1 >= cx2 || cy1 >= cy2) return;
    const SpanParams p = {s_draw.blendMode == KitBlendAdd,
                          s_draw.blendParam,
                          useBrightness && !IsPlainBrightness(),
                          s_draw.brightR,
                          s_draw.brightG,
                          s_draw.brightB,
                          transparent};
    int n = (int)(cx2 - cx1);
    int sxs[KitScreenWidth];
    for (int i = 0; i < n; i++) sxs[i] = (int)((cx1 + i - x1) * w / dw);
    for (int64_t y = cy1; y < cy2; y++) {
        int sy = (int)((y - y1) * h / dh);
        Span(g_kitScreen + y * KitScreenWidth + cx1, pixels + (int64_t)sy * pitch, sxs, n, p);
    }
}

void KitBlitPicture(int x, int y, const uint32_t* pixels, int w, int h, int pitch, int transparent, int useBrightness) {
    StretchPicture(x, y, (int64_t)x + w, (int64_t)y + h, pixels, w, h, pitch, transparent, useBrightness);
}

int DrawImage(int x, int y, int handle, int transparent) {
    const KitImage* image = KitFindImage(handle);
    if (!image) return -1;
    KitBlitPicture(x, y, image->pixels, image->w, image->h, image->pitch, transparent, 1);
    return 0;
}

int DrawStretchedImage(int x1, int y1, int x2, int y2, int handle, int transparent) {
    const KitImage* image = KitFindImage(handle);
    if (!image) return -1;
    StretchPicture(x1, y1, x2, y2, image->pixels, image->w, image->h, image->pitch, transparent, 1);
    return 0;
}

int DrawRotatedImage(int x, int y, double scale, double angle, int handle, int transparent, int mirror) {
    const KitImage* image = KitFindImage(handle);
    if (!image) return -1;
    if (!(scale > 0.0) || !std::isfinite(scale) || !std::isfinite(angle)) return 0;
    double halfW = image->w / 2.0, halfH = image->h / 2.0;
    double reach = std::sqrt(halfW * halfW + halfH * halfH) * scale + 1.0;
    if (reach > 100000.0) reach = 100000.0;
    int64_t left = (int64_t)std::floor(x - reach), right = (int64_t)std::ceil(x + reach);
    int64_t top = (int64_t)std::floor(y - reach), bottom = (int64_t)std::ceil(y + reach);
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > KitScreenWidth) right = KitScreenWidth;
    if (bottom > KitScreenHeight) bottom = KitScreenHeight;
    // Screen to picture: turn back by the angle (y grows downwards, so a
    // growing angle turns clockwise on the screen), then unscale.
    double c = std::cos(angle) / scale, s = std::sin(angle) / scale;
    int bright = !IsPlainBrightness();
    for (int64_t py = top; py < bottom; py++) {
        double dy = py + 0.5 - y;
        uint32_t* dst = g_kitScreen + py * KitScreenWidth;
        for (int64_t px = left; px < right; px++) {
            double dx = px + 0.5 - x;
            double u = dx * c + dy * s + halfW;
            double v = -dx * s + dy * c + halfH;
            if (u < 0.0 || v < 0.0 || u >= image->w || v >= image->h) continue;
            int sx = (int)u, sy = (int)v;
            if (mirror) sx = image->w - 1 - sx;
            PutSource(dst + px, image->pixels[(int64_t)sy * image->pitch + sx], transparent, bright);
        }
    }
    return 0;
}
