// Drawing on the 640x480 screen: colours, blend mode, brightness, pixels,
// boxes, circles and the three image draws. Everything is clipped here, so
// coordinates far off the screen cost nothing and write nothing.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kit/kit_internal.h"

struct DrawState {
    int blendMode;   // KitBlendNone or KitBlendAdd
    int blendParam;  // 0..255, the strength of the additive blend
    int brightR, brightG, brightB;
};
static DrawState s_draw = {KitBlendNone, 255, 255, 255, 255};
void KitResetDrawState() { s_draw = DrawState{KitBlendNone, 255, 255, 255, 255}; }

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
// A draw settles everything once: the clipped rectangle, which source column
// each screen column shows, and the one row kernel that fits the blend mode,
// the brightness and what the picture's alpha holds. The kernels divide by
// nothing but constants, which compile to multiplications, and all but the
// additive ones work on four pixels at once with no branch per pixel; the
// results are those of the plain formulas (colour * brightness / 255,
// d + (s - d) * alpha / 255, truncated) to the bit.

// v / 255 for v in [0, 65025], exact.
static inline uint32_t Div255(uint32_t v) { return (v + 1 + (v >> 8)) >> 8; }

enum PictureMode {
    ModeCopy,      // the result ignores the screen: opaque, or not transparent
    ModeKeyed,     // alpha 0 keeps the screen, 255 replaces it
    ModeMixed,     // alpha blending
    ModeAdd,       // additive, at full alpha
    ModeAddAlpha,  // additive, scaled by each pixel's alpha
};

// The draw state as a picture's pixels need it.
struct PictureParams {
    uint32_t br, bg, bb;  // brightness
    uint32_t add;         // blend parameter 0..255
};

// The source colour after brightness, alpha byte dropped.
template <bool Bright>
static inline uint32_t SourceColour(uint32_t s, uint32_t br, uint32_t bg, uint32_t bb) {
    if (!Bright) return s & 0xFFFFFF;
    return Div255(((s >> 16) & 0xFF) * br) << 16 | Div255(((s >> 8) & 0xFF) * bg) << 8 | Div255((s & 0xFF) * bb);
}

// d + (s - d) * a / 255 with the quotient truncated towards zero.
static inline uint32_t MixChannel(uint32_t d, uint32_t s, uint32_t a) {
    int32_t t = ((int32_t)s - (int32_t)d) * (int32_t)a;
    int32_t sign = t >> 31;
    int32_t q = (int32_t)Div255((uint32_t)((t ^ sign) - sign));
    return (uint32_t)((int32_t)d + ((q ^ sign) - sign));
}

static inline uint32_t Saturate(uint32_t v) { return v > 255 ? 255 : v; }

// One screen pixel d under source pixel s; every mode returns the new value.
template <int Mode, bool Bright>
static inline uint32_t PicturePixel(uint32_t d, uint32_t s, uint32_t br, uint32_t bg, uint32_t bb, uint32_t add) {
    uint32_t c = SourceColour<Bright>(s, br, bg, bb);
    uint32_t a = s >> 24;
    if (Mode == ModeCopy) return c;
    if (Mode == ModeKeyed) return a ? c : d;
    uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
    uint32_t cr = (c >> 16) & 0xFF, cg = (c >> 8) & 0xFF, cb = c & 0xFF;
    if (Mode == ModeMixed) return MixChannel(dr, cr, a) << 16 | MixChannel(dg, cg, a) << 8 | MixChannel(db, cb, a);
    if (Mode == ModeAdd)  // c * (255 * add) / 65025 is c * add / 255
        return Saturate(dr + Div255(cr * add)) << 16 | Saturate(dg + Div255(cg * add)) << 8 |
               Saturate(db + Div255(cb * add));
    uint32_t w = a * add;  // 0..65025
    return Saturate(dr + cr * w / 65025) << 16 | Saturate(dg + cg * w / 65025) << 8 | Saturate(db + cb * w / 65025);
}

// One row: n screen pixels from n source pixels.
typedef void (*PictureRow)(uint32_t* dst, const uint32_t* src, int n, const PictureParams& p);

// Four pixels at once in the compiler's generic vectors, which it turns into
// the machine's own (SSE2, NEON): each half of them widened to 16-bit lanes
// (blue, green, red, alpha per pixel), where every product of two bytes fits.
typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint16_t Lanes8 __attribute__((vector_size(16)));
typedef uint32_t Pixels4 __attribute__((vector_size(16)));
typedef uint64_t Longs2 __attribute__((vector_size(16)));

static inline Pixels4 LoadPixels(const uint32_t* p) {
    Pixels4 v;
    memcpy(&v, p, sizeof v);
    return v;
}
static inline void StorePixels(uint32_t* p, Pixels4 v) { memcpy(p, &v, sizeof v); }
static inline Lanes8 LowHalf(Pixels4 v) {
    const Bytes16 b = (Bytes16)v, zero = {};
    return (Lanes8)__builtin_shufflevector(b, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}
static inline Lanes8 HighHalf(Pixels4 v) {
    const Bytes16 b = (Bytes16)v, zero = {};
    return (Lanes8)__builtin_shufflevector(b, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
}
// Back to bytes; every lane holds 0..255.
static inline Pixels4 Join(Lanes8 low, Lanes8 high) {
    return (Pixels4)__builtin_shufflevector((Bytes16)low, (Bytes16)high, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24,
                                            26, 28, 30);
}
static inline Lanes8 Div255(Lanes8 v) { return (v + 1 + (v >> 8)) >> 8; }
static inline Lanes8 AlphaLanes(Lanes8 v) { return __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7); }

// Brightness per lane; 0 for alpha drops the alpha byte on the way.
static inline Lanes8 BrightLanes(const PictureParams& p) {
    const uint16_t b = (uint16_t)p.bb, g = (uint16_t)p.bg, r = (uint16_t)p.br;
    return Lanes8{b, g, r, 0, b, g, r, 0};
}

// Two source colours after brightness, alpha byte kept.
template <bool Bright>
static inline Lanes8 SourceLanes(Lanes8 s, Lanes8 bright) {
    return Bright ? Div255(s * bright) : s;
}

// d + (c - d) * a / 255 truncated: the difference is taken the way it is
// positive, and its share added or taken off.
static inline Lanes8 MixLanes(Lanes8 d, Lanes8 c, Lanes8 a) {
    const Lanes8 up = (Lanes8)(c > d);
    const Lanes8 q = Div255((((c - d) & up) | ((d - c) & ~up)) * a);
    return ((d + q) & up) | ((d - q) & ~up);
}

// PicturePixel for four pixels, in every mode but the additive ones.
template <int Mode, bool Bright>
static inline Pixels4 PicturePixels(Pixels4 d, Pixels4 s, Lanes8 bright) {
    const Pixels4 rgb = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    const Lanes8 sLow = LowHalf(s), sHigh = HighHalf(s);
    const Pixels4 c = Bright ? Join(SourceLanes<Bright>(sLow, bright), SourceLanes<Bright>(sHigh, bright)) : s & rgb;
    if (Mode == ModeCopy) return c;
    if (Mode == ModeKeyed) {
        const Pixels4 shown = (Pixels4)((s >> 24) != 0);
        return (c & shown) | (d & ~shown);
    }
    const Lanes8 low = MixLanes(LowHalf(d), SourceLanes<Bright>(sLow, bright), AlphaLanes(sLow));
    const Lanes8 high = MixLanes(HighHalf(d), SourceLanes<Bright>(sHigh, bright), AlphaLanes(sHigh));
    return Join(low, high) & rgb;
}

template <int Mode, bool Bright>
static void PictureRowOf(uint32_t* __restrict dst, const uint32_t* __restrict src, int n, const PictureParams& p) {
    int i = 0;
    if (Mode != ModeAdd && Mode != ModeAddAlpha && (Bright || Mode != ModeCopy)) {
        const Lanes8 bright = BrightLanes(p);
        for (; i + 4 <= n; i += 4) {
            // Clear and solid pixels come in runs: four clear ones change
            // nothing, four solid ones need no blending.
            const Pixels4 s = LoadPixels(src + i);
            const Longs2 alpha = (Longs2)(s & Pixels4{0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u});
            const uint64_t solid = 0xFF000000FF000000u;
            if (Mode != ModeCopy && (alpha[0] | alpha[1]) == 0) continue;
            if (Mode == ModeMixed && (alpha[0] & alpha[1]) == solid)
                StorePixels(dst + i, PicturePixels<ModeCopy, Bright>(s, s, bright));
            else
                StorePixels(dst + i, PicturePixels<Mode, Bright>(LoadPixels(dst + i), s, bright));
        }
    }
    const uint32_t br = p.br, bg = p.bg, bb = p.bb, add = p.add;
    for (; i < n; i++) dst[i] = PicturePixel<Mode, Bright>(dst[i], src[i], br, bg, bb, add);
}

template <int Mode>
static PictureRow RowFor(bool bright) {
    return bright ? PictureRowOf<Mode, true> : PictureRowOf<Mode, false>;
}

static int ModeFor(KitAlpha alpha, int transparent) {
    int honoured = transparent && alpha != KitAlphaOpaque;
    if (s_draw.blendMode == KitBlendAdd) return honoured ? ModeAddAlpha : ModeAdd;
    if (!honoured) return ModeCopy;
    return alpha == KitAlphaKeyed ? ModeKeyed : ModeMixed;
}

static PictureRow PictureRowFor(int mode, bool bright) {
    switch (mode) {
    case ModeCopy: return RowFor<ModeCopy>(bright);
    case ModeKeyed: return RowFor<ModeKeyed>(bright);
    case ModeMixed: return RowFor<ModeMixed>(bright);
    case ModeAdd: return RowFor<ModeAdd>(bright);
    default: return RowFor<ModeAddAlpha>(bright);
    }
}

static PictureParams ParamsFor(int useBrightness) {
    if (!useBrightness) return PictureParams{255, 255, 255, (uint32_t)s_draw.blendParam};
    return PictureParams{(uint32_t)s_draw.brightR, (uint32_t)s_draw.brightG, (uint32_t)s_draw.brightB,
                         (uint32_t)s_draw.blendParam};
}

static inline bool IsBright(const PictureParams& p) { return p.br != 255 || p.bg != 255 || p.bb != 255; }

// Walks i * size / span for i = start, start + 1, ... without dividing.
struct Stepper {
    int64_t q, r, stepQ, stepR, span;
};
static Stepper StepperFrom(int64_t start, int64_t size, int64_t span) {
    return Stepper{start * size / span, start * size % span, size / span, size % span, span};
}
static inline void Step(Stepper* s) {
    s->q += s->stepQ;
    s->r += s->stepR;
    if (s->r >= s->span) {
        s->r -= s->span;
        s->q++;
    }
}

// Destination rectangle [x1, x2) x [y1, y2) of a picture, nearest sampling;
// clipped to the screen.
static void StretchPicture(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const KitImage& image, int transparent,
                           int useBrightness) {
    const int w = image.w, h = image.h;
    if (x2 <= x1 || y2 <= y1 || w <= 0 || h <= 0) return;
    int64_t dw = x2 - x1, dh = y2 - y1;
    int64_t cx1 = x1 < 0 ? 0 : x1, cy1 = y1 < 0 ? 0 : y1;
    int64_t cx2 = x2 > KitScreenWidth ? KitScreenWidth : x2;
    int64_t cy2 = y2 > KitScreenHeight ? KitScreenHeight : y2;
    if (cx1 >= cx2 || cy1 >= cy2) return;
    const PictureParams p = ParamsFor(useBrightness);
    const bool bright = IsBright(p);
    const int mode = ModeFor(image.alpha, transparent);
    const int n = (int)(cx2 - cx1);
    const bool scaled = dw != w;
    Stepper sy = StepperFrom(cy1 - y1, h, dh);
    if (!scaled && image.inkFirst && mode != ModeCopy && mode != ModeAdd) {
        // Only the inked spans of each row, read straight; in a keyed
        // picture they are solid.
        const bool keyed = image.alpha == KitAlphaKeyed;
        const PictureRow row = PictureRowFor(!keyed ? mode : mode == ModeAddAlpha ? ModeAdd : ModeCopy, bright);
        const int64_t left = cx1 - x1, right = cx2 - x1;  // picture columns shown
        for (int64_t y = cy1; y < cy2; y++, Step(&sy)) {
            uint32_t* dst = g_kitScreen + y * KitScreenWidth + x1;
            const uint32_t* src = image.pixels + sy.q * image.pitch;
            const uint16_t* span = image.inkSpans + 2 * (size_t)image.inkFirst[sy.q];
            const uint16_t* end = image.inkSpans + 2 * (size_t)image.inkFirst[sy.q + 1];
            for (; span < end; span += 2) {
                int64_t a = span[0] > left ? span[0] : left, b = span[1] < right ? span[1] : right;
                if (a < b) row(dst + a, src + a, (int)(b - a), p);
            }
        }
        return;
    }
    const PictureRow row = PictureRowFor(mode, bright);
    // Scaled across, a source row is first read into a line through the
    // column map; unscaled, straight from its first column shown.
    int cols[KitScreenWidth];
    uint32_t line[KitScreenWidth];
    if (scaled) {
        Stepper sx = StepperFrom(cx1 - x1, w, dw);
        for (int i = 0; i < n; i++, Step(&sx)) cols[i] = (int)sx.q;
    }
    // A row that ignores the screen is the row above again when both show the
    // same source row.
    const bool reuse = mode == ModeCopy;
    int64_t lastRow = -1;
    for (int64_t y = cy1; y < cy2; y++, Step(&sy)) {
        uint32_t* dst = g_kitScreen + y * KitScreenWidth + cx1;
        const uint32_t* src = image.pixels + sy.q * image.pitch;
        if (sy.q == lastRow && reuse) {
            memcpy(dst, dst - KitScreenWidth, (size_t)n * sizeof *dst);
            continue;
        }
        if (scaled && sy.q != lastRow) {
            for (int i = 0; i < n; i++) line[i] = src[cols[i]];
        }
        row(dst, scaled ? line : src + (cx1 - x1), n, p);
        lastRow = sy.q;
    }
}

void KitBlitPicture(int x, int y, const uint32_t* pixels, int w, int h, int pitch, int transparent, int useBrightness) {
    const KitImage picture = {1, 1, 0, w, h, pitch, const_cast<uint32_t*>(pixels), KitAlphaMixed, nullptr, nullptr};
    StretchPicture(x, y, (int64_t)x + w, (int64_t)y + h, picture, transparent, useBrightness);
}

int DrawImage(int x, int y, int handle, int transparent) {
    const KitImage* image = KitFindImage(handle);
    if (!image) return -1;
    StretchPicture(x, y, (int64_t)x + image->w, (int64_t)y + image->h, *image, transparent, 1);
    return 0;
}

int DrawStretchedImage(int x1, int y1, int x2, int y2, int handle, int transparent) {
    const KitImage* image = KitFindImage(handle);
    if (!image) return -1;
    StretchPicture(x1, y1, x2, y2, *image, transparent, 1);
    return 0;
}

// Each screen pixel's centre turned back into the picture; those that land
// outside it are left alone.
template <int Mode, bool Bright>
static void RotatedPicture(const KitImage& image, int x, int y, double c, double s, int64_t left, int64_t top,
                           int64_t right, int64_t bottom, int mirror, const PictureParams& p) {
    const double halfW = image.w / 2.0, halfH = image.h / 2.0;
    const uint32_t br = p.br, bg = p.bg, bb = p.bb, add = p.add;
    for (int64_t py = top; py < bottom; py++) {
        const double dy = py + 0.5 - y, dys = dy * s, dyc = dy * c;
        uint32_t* dst = g_kitScreen + py * KitScreenWidth;
        for (int64_t px = left; px < right; px++) {
            double dx = px + 0.5 - x;
            double u = dx * c + dys + halfW;
            double v = -dx * s + dyc + halfH;
            if (u < 0.0 || v < 0.0 || u >= image.w || v >= image.h) continue;
            int sx = (int)u, sy = (int)v;
            if (mirror) sx = image.w - 1 - sx;
            dst[px] =
                PicturePixel<Mode, Bright>(dst[px], image.pixels[(int64_t)sy * image.pitch + sx], br, bg, bb, add);
        }
    }
}

typedef void (*RotatedFn)(const KitImage&, int, int, double, double, int64_t, int64_t, int64_t, int64_t, int,
                          const PictureParams&);

template <int Mode>
static RotatedFn RotatedFor(bool bright) {
    return bright ? RotatedPicture<Mode, true> : RotatedPicture<Mode, false>;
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
    const PictureParams p = ParamsFor(1);
    const bool bright = IsBright(p);
    RotatedFn draw;
    switch (ModeFor(image->alpha, transparent)) {
    case ModeCopy: draw = RotatedFor<ModeCopy>(bright); break;
    case ModeKeyed: draw = RotatedFor<ModeKeyed>(bright); break;
    case ModeMixed: draw = RotatedFor<ModeMixed>(bright); break;
    case ModeAdd: draw = RotatedFor<ModeAdd>(bright); break;
    default: draw = RotatedFor<ModeAddAlpha>(bright); break;
    }
    draw(*image, x, y, c, s, left, top, right, bottom, mirror, p);
    return 0;
}
