// Images: BMP through SDL (black is the transparent colour), PNG through
// libpng (interlaced and palette files included), and sheets cut into tiles.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/kit_internal.h"

// Every image lives in one of these slots; an unused slot is all zero, so its pointers are null.
static KitImage s_images[KitMaxImages];

const KitImage* KitFindImage(int handle) {
    // Handles are plain slot indices, so any int is checked against the table before use, and
    // nothing is found once the kit has stopped.
    if (!g_kit.running || handle < 0 || handle >= KitMaxImages) return nullptr;
    const KitImage* image = &s_images[handle];
    // A slot can be in use yet not drawable, such as the hidden whole sheet that tiles cut from;
    // it is never handed out.
    return image->used && image->drawable ? image : nullptr;
}

void KitFreeImages() {
    for (KitImage& image : s_images) {
        if (image.used && image.owner) free(image.pixels);
        // The ink table is a single block, so freeing inkFirst frees the spans too; for a slot
        // without one the pointer is null.
        free(image.inkFirst);
        image = KitImage{};
    }
}

// One partial alpha settles it as mixed at once; otherwise any zero alpha makes it keyed. Alphas
// {255, 0, 255} give keyed, {255, 128} give mixed.
static KitAlpha AlphaOf(const uint32_t* pixels, int w, int h, int pitch) {
    KitAlpha kind = KitAlphaOpaque;
    for (int y = 0; y < h; y++) {
        const uint32_t* row = pixels + (size_t)y * pitch;
        for (int x = 0; x < w; x++) {
            uint32_t a = row[x] >> 24;
            if (a != 0 && a != 255) return KitAlphaMixed;
            if (a == 0) kind = KitAlphaKeyed;
        }
    }
    return kind;
}

// Spans in a row of ink, or beyond which they are not worth keeping.
static int CountInk(const uint32_t* row, int w, uint16_t* spans) {
    int count = 0;
    // Records each run of nonzero alpha as a half-open pair [start, end) when spans is given; with
    // null it only counts, which sizes the table.
    for (int x = 0; x < w;) {
        while (x < w && (row[x] >> 24) == 0) x++;
        if (x == w) break;
        int start = x;
        while (x < w && (row[x] >> 24) != 0) x++;
        if (spans) {
            spans[2 * count] = (uint16_t)start;
            spans[2 * count + 1] = (uint16_t)x;
        }
        count++;
    }
    return count;
}

// A span costs a little to start, so ink shorter than this on average is
// drawn pixel by pixel instead.
constexpr int64_t MinInkPerSpan = 8;

void KitSurveyAlpha(KitImage* image) {
    image->alpha = AlphaOf(image->pixels, image->w, image->h, image->pitch);
    image->inkFirst = nullptr;
    image->inkSpans = nullptr;
    if (image->alpha == KitAlphaOpaque) return;
    int64_t spans = 0;
    for (int y = 0; y < image->h; y++) spans += CountInk(image->pixels + (size_t)y * image->pitch, image->w, nullptr);
    // Example: a 16 by 1 image with 4 spans gives 32 > 16, so no table is kept and drawing falls
    // back to single pixels.
    if (spans * MinInkPerSpan > (int64_t)image->w * image->h) return;
    // inkFirst has h + 1 entries so row y's spans are always inkFirst[y] up to inkFirst[y + 1],
    // with the total at the end.
    size_t firstBytes = ((size_t)image->h + 1) * sizeof(uint32_t);
    uint32_t* block = (uint32_t*)malloc(firstBytes + (size_t)spans * 2 * sizeof(uint16_t));
    if (!block) return;  // drawn without, just as right
    uint16_t* spanPairs = (uint16_t*)((uint8_t*)block + firstBytes);
    uint32_t at = 0;
    for (int y = 0; y < image->h; y++) {
        // at counts span pairs so far, so row y's pairs start at spanPairs + 2 * at.
        block[y] = at;
        at += (uint32_t)CountInk(image->pixels + (size_t)y * image->pitch, image->w, spanPairs + 2 * (size_t)at);
    }
    block[image->h] = at;
    image->inkFirst = block;
    image->inkSpans = spanPairs;
}

// Takes the lowest free indices but marks none used, so the caller must fill them before asking
// again; returns 1 only if all count were found.
static int FreeSlots(int* slots, int count) {
    int found = 0;
    for (int i = 0; i < KitMaxImages && found < count; i++) {
        if (!s_images[i].used) slots[found++] = i;
    }
    return found == count;
}

static uint32_t* NewPixels(int w, int h) {
    if (w <= 0 || h <= 0 || w > KitMaxImageSide || h > KitMaxImageSide) return nullptr;
    // The sides are bounded above, and the product is taken in size_t, so the byte count cannot
    // wrap an int.
    return (uint32_t*)malloc((size_t)w * (size_t)h * 4);
}

static uint32_t LittleEndian(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    // Builds the value from the last byte down: bytes {0x34, 0x12} give 0x1234.
    for (int i = bytes - 1; i >= 0; i--) v = v << 8 | p[i];
    return v;
}

// SDL allocates whatever a BMP header claims before it reads a pixel, so a
// few damaged bytes could cost gigabytes: check the size first, and for
// uncompressed pixels that the file really holds them. Leaves the file at its
// start.
static bool BmpHeaderIsSane(FILE* file) {
    uint8_t head[34] = {0};
    size_t got = fread(head, 1, sizeof head, file);
    long fileSize = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    // Fewer than 26 bytes cannot hold even the short header's fields read below.
    if (fseek(file, 0, SEEK_SET) != 0 || got < 26 || fileSize < 0) return false;
    uint32_t dibSize = LittleEndian(head + 14, 4);
    int64_t w, h, bpp;
    uint32_t compression = 0;
    // A 12-byte header stores 16-bit sides; longer headers store 32-bit sides and a compression
    // field at byte 30.
    if (dibSize == 12) {
        w = (int16_t)LittleEndian(head + 18, 2);
        h = (int16_t)LittleEndian(head + 20, 2);
        bpp = LittleEndian(head + 24, 2);
    } else {
        if (got < 34) return false;
        w = (int32_t)LittleEndian(head + 18, 4);
        h = (int32_t)LittleEndian(head + 22, 4);
        bpp = LittleEndian(head + 28, 2);
        compression = LittleEndian(head + 30, 4);
    }
    // A negative height marks rows stored top down; only its size matters here.
    if (h < 0) h = -h;
    if (w <= 0 || h <= 0 || w > KitMaxImageSide || h > KitMaxImageSide) return false;
    if (compression == 0) {
        // Rows are padded to 4 bytes: 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12 bytes.
        int64_t rowBytes = (w * bpp + 31) / 32 * 4;
        int64_t dataOffset = LittleEndian(head + 10, 4);
        if (dataOffset + rowBytes * h > fileSize) return false;
    }
    return true;
}

static uint32_t* ReadBmp(FILE* file, int* w, int* h) {
    if (!BmpHeaderIsSane(file)) return nullptr;
    // SDL_FALSE leaves the FILE to the caller, which closes it in ReadPicture; the 1 below has SDL
    // free the stream.
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_FALSE);
    SDL_Surface* loaded = stream ? SDL_LoadBMP_RW(stream, 1) : nullptr;
    if (!loaded) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return nullptr;
    uint32_t* pixels = NewPixels(argb->w, argb->h);
    if (pixels) {
        *w = argb->w;
        *h = argb->h;
        for (int y = 0; y < argb->h; y++) {
            const uint32_t* row = (const uint32_t*)((const uint8_t*)argb->pixels + (size_t)y * argb->pitch);
            for (int x = 0; x < argb->w; x++) {
                uint32_t rgb = row[x] & 0xFFFFFF;
                // Pure black becomes fully transparent and every other colour fully opaque, so a
                // BMP is never mixed, only opaque or keyed.
                pixels[(size_t)y * argb->w + x] = rgb ? (rgb | 0xFF000000u) : 0;
            }
        }
    }
    SDL_FreeSurface(argb);
    return pixels;
}

// The size comes from the header: a picture beyond the limit is refused
// before any memory is taken for its pixels.
static uint32_t* ReadPng(FILE* file, int* w, int* h) {
    png_image png;
    memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&png, file)) return nullptr;
    png.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    uint32_t* pixels = nullptr;
    // The check is made on the unsigned sizes before the casts to int.
    if (png.width <= KitMaxImageSide && png.height <= KitMaxImageSide)
        pixels = NewPixels((int)png.width, (int)png.height);
    // Row stride 0 lets libpng take rows as packed to the width, matching a pitch equal to w.
    if (!pixels || !png_image_finish_read(&png, nullptr, pixels, 0, nullptr)) {
        free(pixels);
        png_image_free(&png);
        return nullptr;
    }
    *w = (int)png.width;
    *h = (int)png.height;
    return pixels;
}

static uint32_t* ReadPicture(const char* path, int* w, int* h) {
    FILE* file = OpenRegularFile(path);
    if (!file) return nullptr;
    unsigned char magic[8] = {0};
    size_t got = fread(magic, 1, sizeof magic, file);
    static const unsigned char pngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Both readers expect the file at its start, and it is closed here on every path.
    bool rewound = fseek(file, 0, SEEK_SET) == 0;
    uint32_t* pixels = nullptr;
    if (rewound && got == 8 && memcmp(magic, pngMagic, 8) == 0)
        pixels = ReadPng(file, w, h);
    else if (rewound && got >= 2 && magic[0] == 'B' && magic[1] == 'M')
        pixels = ReadBmp(file, w, h);
    fclose(file);
    return pixels;
}

int LoadImage(const char* path) {
    if (!g_kit.running) return -1;
    int slot;
    // The slot is found first, so a full table fails without reading the file.
    if (!FreeSlots(&slot, 1)) return -1;
    int w = 0, h = 0;
    uint32_t* pixels = ReadPicture(path, &w, &h);
    if (!pixels) return -1;
    // The pitch is the width, since the pixels are packed.
    s_images[slot] = KitImage{1, 1, 1, w, h, w, pixels, KitAlphaMixed, nullptr, nullptr};
    KitSurveyAlpha(&s_images[slot]);
    return slot;
}

// Callers always get -1 in every handle on failure, never a stale one.
static int FailTiles(int count, int* handles) {
    if (handles) {
        for (int i = 0; i < count; i++) handles[i] = -1;
    }
    return -1;
}

int LoadImageTiles(const char* path, int count, int across, int down, int tileW, int tileH, int strideX, int strideY,
                   int* handles) {
    if (!handles || count <= 0) return -1;
    // One more slot than tiles is needed for the sheet itself, so count must stay below the table
    // size.
    if (count >= KitMaxImages) return FailTiles(count, handles);
    if (!g_kit.running || across <= 0 || down <= 0 || tileW <= 0 || tileH <= 0 || strideX < 0 || strideY < 0 ||
        (int64_t)across * down < count)
        return FailTiles(count, handles);
    // A zero stride means tiles abut: with across 4, tileW 16 and strideX 0, tile 5 starts at x =
    // (5 % 4) * 16 = 16 and y = 1 * stepY.
    int64_t stepX = strideX ? strideX : tileW, stepY = strideY ? strideY : tileH;
    static int slots[KitMaxImages];
    if (!FreeSlots(slots, count + 1)) return FailTiles(count, handles);
    int w = 0, h = 0;
    uint32_t* pixels = ReadPicture(path, &w, &h);
    if (!pixels) return FailTiles(count, handles);
    // Every tile must lie inside the sheet, or none is made.
    for (int k = 0; k < count; k++) {
        int64_t x = (k % across) * stepX, y = (k / across) * stepY;
        if (x + tileW > w || y + tileH > h) {
            free(pixels);
            return FailTiles(count, handles);
        }
    }
    // The sheet gets the extra slot and keeps the pixel block that every tile below points into.
    s_images[slots[count]] = KitImage{1, 0, 1, w, h, w, pixels, KitAlphaMixed, nullptr, nullptr};
    for (int k = 0; k < count; k++) {
        int64_t x = (k % across) * stepX, y = (k / across) * stepY;
        uint32_t* tile = pixels + y * w + x;
        // A tile's pitch is the sheet's width, so its rows step across the whole sheet while its
        // survey reads only tileW columns.
        s_images[slots[k]] = KitImage{1, 1, 0, tileW, tileH, w, tile, KitAlphaMixed, nullptr, nullptr};
        KitSurveyAlpha(&s_images[slots[k]]);
        handles[k] = slots[k];
    }
    return 0;
}

int GetImageSize(int handle, int* w, int* h) {
    const KitImage* image = KitFindImage(handle);
    if (!image) return -1;
    // Either pointer may be null to ask for one side only.
    if (w) *w = image->w;
    if (h) *h = image->h;
    return 0;
}
