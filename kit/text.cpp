// Fonts and text: faces found through fontconfig under the names the programs
// use, rendered by SDL_ttf, and every rendered text kept in a cache so that
// drawing the same texts each frame costs a lookup and a blit.
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/kit_internal.h"

struct KitFont {
    int used;
    int edge;  // crisp glyphs with a one-pixel edge in the edge colour
    TTF_Font* ttf;
};
constexpr int MaxFonts = 64;
static KitFont s_fonts[MaxFonts];
static int s_defaultFont = -1;
constexpr int DefaultFontSize = 16;
constexpr int BoldThickness = 7;

// Windows face names the programs ask for, and what stands in for them.
struct FaceAlias {
    const char* name;
    const char* family;
    int bold;
    int japanese;  // drawn with Japanese texts, so only a face for them will do
};
// "Impact" draws only the Latin title, footer and banners.
static const FaceAlias s_aliases[] = {
    {"Impact", "Liberation Sans Narrow", 1, 0},
    {"ＭＳ 明朝", "IPAexMincho", 0, 1},
    {"MS Mincho", "IPAexMincho", 0, 1},
};
static const FaceAlias s_gothic = {"", "IPAexGothic", 0, 1};

// Whether fontconfig counts a matched face as one for Japanese text. A face
// without it would draw every kana and kanji as an empty box.
static bool CoversJapanese(FcPattern* match) {
    FcLangSet* langs = nullptr;
    return FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch && langs &&
           FcLangSetHasLang(langs, (const FcChar8*)"ja") != FcLangDifferentLang;
}

int KitResolveFace(const char* face, char* out, int size, int* bold) {
    const FaceAlias* alias = &s_gothic;
    for (const FaceAlias& a : s_aliases) {
        if (face && strcmp(face, a.name) == 0) alias = &a;
    }
    if (!FcInit()) return -1;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return -1;
    FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)alias->family);
    FcPatternAddInteger(pattern, FC_WEIGHT, alias->bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // Without the named family, any face for Japanese text will do.
    if (alias->japanese) FcPatternAddString(pattern, FC_LANG, (const FcChar8*)"ja");
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return -1;
    FcChar8* file = nullptr;
    int found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
                (int)strlen((const char*)file) < size && (!alias->japanese || CoversJapanese(match));
    if (found) snprintf(out, (size_t)size, "%s", (const char*)file);
    FcPatternDestroy(match);
    if (bold) *bold = alias->bold;
    return found ? 0 : -1;
}

static KitFont* FindFont(int handle) {
    if (!g_kit.running || handle < 0 || handle >= MaxFonts || !s_fonts[handle].used) return nullptr;
    return &s_fonts[handle];
}

static int OpenFont(const char* face, int size, int thickness, int fontType, int italic) {
    if (size <= 0 || size > 1024) return -1;
    int slot = -1;
    for (int i = 0; i < MaxFonts && slot < 0; i++) {
        if (!s_fonts[i].used) slot = i;
    }
    if (slot < 0) return -1;
    char path[1024];
    int faceBold = 0;
    if (KitResolveFace(face, path, sizeof path, &faceBold) != 0) return -1;
    TTF_Font* ttf = TTF_OpenFont(path, size);
    if (!ttf) return -1;
    int style = TTF_STYLE_NORMAL;
    // A face that is bold already is not thickened again.
    if (thickness >= BoldThickness && !faceBold) style |= TTF_STYLE_BOLD;
    if (italic) style |= TTF_STYLE_ITALIC;
    TTF_SetFontStyle(ttf, style);
    // Smoothed, the thin strokes of a small Mincho fade into the edge beneath
    // them; glyphs hinted for monochrome output draw every stroke solid.
    const int edge = fontType == KitFontEdge;
    if (edge) TTF_SetFontHinting(ttf, TTF_HINTING_MONO);
    s_fonts[slot] = KitFont{1, edge, ttf};
    return slot;
}

int CreateFontToHandle(const char* face, int size, int thickness, int fontType, int /*charSet*/, int /*edgeSize*/,
                       int italic, int /*handle*/) {
    if (!g_kit.running) return -1;
    return OpenFont(face, size, thickness, fontType, italic);
}

// ---- The cache of rendered texts ----------------------------------------------------
constexpr int CacheEntries = 256;
constexpr int CacheTextBytes = 256;
struct CachedText {
    int used;
    int font;
    KitColour colour, edgeColour;
    uint32_t hash;
    unsigned lastUse;
    int limit;  // widest picture allowed, NoLimit for a plain draw
    int w, h;
    uint32_t* pixels;
    char text[CacheTextBytes];
};
constexpr int NoLimit = INT_MAX;
static CachedText s_cache[CacheEntries];
static unsigned s_useClock;

static uint32_t HashText(const char* text, int font, KitColour colour, KitColour edge, int limit) {
    uint32_t h = 2166136261u;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) h = (h ^ *p) * 16777619u;
    h = (h ^ (uint32_t)font) * 16777619u;
    h = (h ^ (uint32_t)limit) * 16777619u;
    h = (h ^ colour) * 16777619u;
    return (h ^ edge) * 16777619u;
}

// ---- The cache of measured widths ---------------------------------------------------
// Programs measure the same texts every frame to place them, and measuring
// loads each glyph from the font file again.
constexpr int WidthEntries = 64;
struct CachedWidth {
    int used;
    int font;
    uint32_t hash;
    unsigned lastUse;
    int width;
    char text[CacheTextBytes];
};
static CachedWidth s_widths[WidthEntries];

// Both caches: the entry that match accepts, marked as just used; or null,
// with *fill pointing at the free or least recently used entry to replace.
template <typename Entry, int Count, typename Match>
static Entry* FindCached(Entry (&entries)[Count], Match match, Entry** fill) {
    s_useClock++;
    Entry* oldest = &entries[0];
    for (Entry& entry : entries) {
        if (entry.used && match(entry)) {
            entry.lastUse = s_useClock;
            return &entry;
        }
        if (!entry.used || (oldest->used && entry.lastUse < oldest->lastUse)) oldest = &entry;
    }
    *fill = oldest;
    return nullptr;
}

static void DropCache() {
    for (CachedText& entry : s_cache) {
        free(entry.pixels);
        entry = CachedText{};
    }
    for (CachedWidth& entry : s_widths) entry = CachedWidth{};
}

// The text in white: crisp for an edged font, as palette indices (0 the
// background); smoothed otherwise, as ARGB.
static SDL_Surface* RenderGlyphs(const KitFont* font, const char* text) {
    SDL_Color white = {255, 255, 255, 255};
    if (font->edge) return TTF_RenderUTF8_Solid(font->ttf, text, white);
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font->ttf, text, white);
    if (!rendered) return nullptr;
    SDL_Surface* glyphs = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    return glyphs;
}

// The text's coverage at a pixel of RenderGlyphs' surface, 0 to 255.
static int GlyphAlpha(const SDL_Surface* glyphs, bool crisp, int x, int y) {
    if (x < 0 || y < 0 || x >= glyphs->w || y >= glyphs->h) return 0;
    const uint8_t* row = (const uint8_t*)glyphs->pixels + (size_t)y * glyphs->pitch;
    if (crisp) return row[x] ? 255 : 0;
    return (int)(((const uint32_t*)row)[x] >> 24);
}

// The first of the w glyph columns that land in column x of the newW a line
// is narrowed to. Each lands where its middle falls, so every column, and
// with it every stroke and mark, lands in one.
static int FirstColumnIn(int x, int w, int newW) {
    const int64_t from = 2 * (int64_t)w * x - newW;
    return from <= 0 ? 0 : (int)((from + 2 * (int64_t)newW - 1) / (2 * (int64_t)newW));
}

// The crisp coverage at a pixel of the glyphs narrowed to newW columns: ink
// where any column landing there has ink, so only the text's two colours
// result.
static int NarrowedAlpha(const SDL_Surface* glyphs, int newW, int x, int y) {
    if (newW >= glyphs->w) return GlyphAlpha(glyphs, true, x, y);
    if (x < 0 || x >= newW) return 0;
    const int end = FirstColumnIn(x + 1, glyphs->w, newW);
    int a = 0;
    for (int i = FirstColumnIn(x, glyphs->w, newW); i < end && !a; i++) a = GlyphAlpha(glyphs, true, i, y);
    return a;
}

// The coverage at a pixel of the text as drawn: crisp glyphs narrowed to
// glyphW columns, smoothed ones as rendered.
static int TextAlpha(const SDL_Surface* glyphs, bool crisp, int glyphW, int x, int y) {
    return crisp ? NarrowedAlpha(glyphs, glyphW, x, y) : GlyphAlpha(glyphs, false, x, y);
}

// Renders text into a new straight-alpha ARGB picture no wider than limit;
// with an edge the picture is one pixel larger on every side. Crisp glyphs
// are narrowed before their edge is drawn, so the edge stays whole; smoothed
// ones are rendered whole and narrowed by NarrowPicture.
static uint32_t* RenderText(const KitFont* font, const char* text, KitColour colour, KitColour edgeColour, int limit,
                            int* outW, int* outH) {
    SDL_Surface* glyphs = RenderGlyphs(font, text);
    if (!glyphs) return nullptr;
    const bool crisp = font->edge;
    int pad = font->edge ? 1 : 0;
    int glyphW = glyphs->w;
    if (crisp && glyphW + 2 * pad > limit) glyphW = limit - 2 * pad;
    int w = glyphW + 2 * pad, h = glyphs->h + 2 * pad;
    uint32_t* pixels = glyphW > 0 ? (uint32_t*)calloc((size_t)w * (size_t)h, 4) : nullptr;
    if (!pixels) {
        SDL_FreeSurface(glyphs);
        return nullptr;
    }
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            int a = TextAlpha(glyphs, crisp, glyphW, x - pad, y - pad);
            int edgeA = 0;
            if (pad) {
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++) {
                        int n = TextAlpha(glyphs, crisp, glyphW, x - pad + dx, y - pad + dy);
                        if (n > edgeA) edgeA = n;
                    }
            }
            // The text over its edge, straight alpha.
            int outA = a + edgeA * (255 - a) / 255;
            if (outA == 0) continue;
            uint32_t rgb = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                int fc = (colour >> shift) & 0xFF, ec = (edgeColour >> shift) & 0xFF;
                int c = (fc * a + ec * edgeA * (255 - a) / 255) / outA;
                rgb |= (uint32_t)(c > 255 ? 255 : c) << shift;
            }
            pixels[(size_t)y * w + x] = ((uint32_t)outA << 24) | rgb;
        }
    }
    SDL_FreeSurface(glyphs);
    *outW = w;
    *outH = h;
    return pixels;
}

// Narrows a smoothed text's straight-alpha picture to newW columns, each the
// mean of the source columns it covers weighted by their overlap and alpha,
// so strokes keep their weight instead of dropping out.
static uint32_t* NarrowPicture(const uint32_t* src, int w, int h, int newW) {
    uint32_t* out = (uint32_t*)calloc((size_t)newW * (size_t)h, 4);
    if (!out) return nullptr;
    // Source column i covers [i * newW, (i + 1) * newW), output column j
    // covers [j * w, (j + 1) * w): both span w * newW units.
    for (int y = 0; y < h; y++) {
        const uint32_t* row = src + (size_t)y * w;
        for (int j = 0; j < newW; j++) {
            int64_t start = (int64_t)j * w, end = start + w;
            int64_t sumA = 0, sum[3] = {0, 0, 0};
            for (int i = (int)(start / newW); i < w && (int64_t)i * newW < end; i++) {
                int64_t lo = (int64_t)i * newW > start ? (int64_t)i * newW : start;
                int64_t hi = (int64_t)(i + 1) * newW < end ? (int64_t)(i + 1) * newW : end;
                int64_t a = (int64_t)(row[i] >> 24) * (hi - lo);
                sumA += a;
                for (int c = 0; c < 3; c++) sum[c] += a * ((row[i] >> (8 * c)) & 0xFF);
            }
            if (sumA == 0) continue;
            uint32_t pixel = (uint32_t)((sumA + w / 2) / w) << 24;
            for (int c = 0; c < 3; c++) pixel |= (uint32_t)((sum[c] + sumA / 2) / sumA) << (8 * c);
            out[(size_t)y * newW + j] = pixel;
        }
    }
    return out;
}

// Renders text, narrowed where it is wider than limit.
static uint32_t* RenderTextWithin(const KitFont* font, const char* text, KitColour colour, KitColour edgeColour,
                                  int limit, int* outW, int* outH) {
    uint32_t* pixels = RenderText(font, text, colour, edgeColour, limit, outW, outH);
    if (!pixels || *outW <= limit) return pixels;
    uint32_t* narrowed = NarrowPicture(pixels, *outW, *outH, limit);
    free(pixels);
    *outW = limit;
    return narrowed;
}

static const CachedText* CachedRender(int fontHandle, const char* text, KitColour colour, KitColour edgeColour,
                                      int limit) {
    const KitFont* font = FindFont(fontHandle);
    if (!font || !text || !*text || strlen(text) >= CacheTextBytes) return nullptr;
    if (!font->edge) edgeColour = 0;
    uint32_t hash = HashText(text, fontHandle, colour, edgeColour, limit);
    CachedText* oldest = nullptr;
    const CachedText* found = FindCached(
        s_cache,
        [&](const CachedText& entry) {
            return entry.hash == hash && entry.font == fontHandle && entry.colour == colour &&
                   entry.edgeColour == edgeColour && entry.limit == limit && strcmp(entry.text, text) == 0;
        },
        &oldest);
    if (found) return found;
    int w = 0, h = 0;
    uint32_t* pixels = RenderTextWithin(font, text, colour, edgeColour, limit, &w, &h);
    if (!pixels) return nullptr;
    free(oldest->pixels);
    *oldest = CachedText{1, fontHandle, colour, edgeColour, hash, s_useClock, limit, w, h, pixels, ""};
    snprintf(oldest->text, sizeof oldest->text, "%s", text);
    return oldest;
}

// limit: the widest the drawn picture may be, edge included.
static int DrawText(int x, int y, const char* text, KitColour colour, int fontHandle, KitColour edgeColour,
                    int limit = NoLimit) {
    const KitFont* font = FindFont(fontHandle);
    if (!font || !text) return -1;
    int pad = font->edge ? 1 : 0;
    // Not even one column of text fits inside its edge.
    if (!*text || limit < 1 + 2 * pad) return 0;
    const CachedText* cached = CachedRender(fontHandle, text, colour, edgeColour, limit);
    if (cached) {
        KitBlitPicture(x - pad, y - pad, cached->pixels, cached->w, cached->h, cached->w, 1, 0);
        return 0;
    }
    // Too long for the cache: render, draw, forget.
    int w = 0, h = 0;
    uint32_t* pixels = RenderTextWithin(font, text, colour, edgeColour, limit, &w, &h);
    if (!pixels) return -1;
    KitBlitPicture(x - pad, y - pad, pixels, w, h, w, 1, 0);
    free(pixels);
    return 0;
}

static int TextWidth(const char* text, int fontHandle) {
    const KitFont* font = FindFont(fontHandle);
    if (!font || !text) return -1;
    if (!*text) return 0;
    const bool cacheable = strlen(text) < CacheTextBytes;
    const uint32_t hash = HashText(text, fontHandle, 0, 0, 0);
    CachedWidth* oldest = nullptr;
    if (cacheable) {
        const CachedWidth* found = FindCached(
            s_widths,
            [&](const CachedWidth& entry) {
                return entry.hash == hash && entry.font == fontHandle && strcmp(entry.text, text) == 0;
            },
            &oldest);
        if (found) return found->width;
    }
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font->ttf, text, &w, &h) != 0) return -1;
    if (cacheable) {
        *oldest = CachedWidth{1, fontHandle, hash, s_useClock, w, ""};
        snprintf(oldest->text, sizeof oldest->text, "%s", text);
    }
    return w;
}

int DrawFontString(int x, int y, const char* utf8Text, KitColour colour, int font, KitColour edgeColour) {
    return DrawText(x, y, utf8Text, colour, font, edgeColour);
}

int DrawFontStringFitted(int x, int y, const char* utf8Text, KitColour colour, int font, KitColour edgeColour,
                         int maxWidth) {
    const KitFont* kitFont = FindFont(font);
    if (!kitFont) return -1;
    // The picture starts one edge pixel left of x.
    int pad = kitFont->edge ? 1 : 0;
    int limit = maxWidth < 1 ? 0 : (maxWidth > NoLimit - pad ? NoLimit : maxWidth + pad);
    return DrawText(x, y, utf8Text, colour, font, edgeColour, limit);
}

int GetFontStringWidth(const char* utf8Text, int font) { return TextWidth(utf8Text, font); }

int DrawString(int x, int y, const char* utf8Text, KitColour colour) {
    return DrawText(x, y, utf8Text, colour, s_defaultFont, 0);
}

constexpr int FormatBytes = 1024;

int DrawFormatString(int x, int y, KitColour colour, const char* format, ...) {
    if (!format) return -1;
    char text[FormatBytes];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return DrawText(x, y, text, colour, s_defaultFont, 0);
}

int GetStringWidth(const char* utf8Text, int charCount) {
    if (!utf8Text) return -1;
    // Copy the first charCount characters, never splitting one.
    char text[FormatBytes];
    int used = 0, chars = 0;
    const unsigned char* p = (const unsigned char*)utf8Text;
    while (*p && chars < charCount) {
        int len = 1;
        while ((p[len] & 0xC0) == 0x80) len++;
        if (used + len >= (int)sizeof text) break;
        memcpy(text + used, p, (size_t)len);
        used += len;
        p += len;
        chars++;
    }
    text[used] = '\0';
    return TextWidth(text, s_defaultFont);
}

int GetFormatStringWidth(const char* format, ...) {
    if (!format) return -1;
    char text[FormatBytes];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return TextWidth(text, s_defaultFont);
}

int KitFontsStart() {
    if (!TTF_WasInit() && TTF_Init() != 0) return -1;
    // The kit is not running yet, so open the default font directly.
    s_defaultFont = OpenFont("", DefaultFontSize, 0, 0, 0);
    return s_defaultFont >= 0 ? 0 : -1;
}

void KitFontsStop() {
    DropCache();
    for (KitFont& font : s_fonts) {
        if (font.used) TTF_CloseFont(font.ttf);
        font = KitFont{};
    }
    s_defaultFont = -1;
    if (TTF_WasInit()) TTF_Quit();
    FcFini();
}
