// Images: BMP through SDL (black is the transparent colour), PNG through
// libpng (interlaced and palette files included), and sheets cut into tiles.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/kit_internal.h"

static KitImage s_images[KitMaxImages];

// Larger pictures than this are refused so sizes never overflow.
constexpr int MaxImageSide = 16384;

const KitImage* KitFindImage(int handle) {
    if (!g_kit.running || handle < 0 || handle >= KitMaxImages) return nullptr;
    const KitImage* image = &s_images[handle];
    return image->used && image->drawable ? image : nullptr;
}

void KitFreeImages() {
    for (KitImage& image : s_images) {
        if (image.used && image.owner) free(image.pixels);
        image = KitImage{};
    }
}

KitAlpha KitAlphaOf(const uint32_t* pixels, int w, int h, int pitch) {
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

static int FreeSlots(int* slots, int count) {
    int found = 0;
    for (int i = 0; i < KitMaxImages && found < count; i++) {
        if (!s_images[i].used) slots[found++] = i;
    }
    return found == count;
}

static uint32_t* NewPixels(int w, int h) {
    if (w <= 0 || h <= 0 || w > MaxImageSide || h > MaxImageSide) return nullptr;
    return (uint32_t*)malloc((size_t)w * (size_t)h * 4);
}

static uint32_t LittleEndian(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = v << 8 | p[i];
    return v;
}

// SDL allocates whatever a BMP header claims before it reads a pixel, so a
// few damaged bytes could cost gigabytes: check the size first, and for
// uncompressed pixels that the file really holds them.
static bool BmpHeaderIsSane(const char* path) {
    uint8_t head[34] = {0};
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    size_t got = fread(head, 1, sizeof head, file);
    long fileSize = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    fclose(file);
    if (got < 26 || fileSize < 0) return false;
    uint32_t dibSize = LittleEndian(head + 14, 4);
    int64_t w, h, bpp;
    uint32_t compression = 0;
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
    if (h < 0) h = -h;
    if (w <= 0 || h <= 0 || w > MaxImageSide || h > MaxImageSide) return false;
    if (compression == 0) {
        int64_t rowBytes = (w * bpp + 31) / 32 * 4;
        int64_t dataOffset = LittleEndian(head + 10, 4);
        if (dataOffset + rowBytes * h > fileSize) return false;
    }
    return true;
}

static uint32_t* ReadBmp(const char* path, int* w, int* h) {
    if (!BmpHeaderIsSane(path)) return nullptr;
    SDL_Surface* loaded = SDL_LoadBMP(path);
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
                pixels[(size_t)y * argb->w + x] = rgb ? (rgb | 0xFF000000u) : 0;
            }
        }
    }
    SDL_FreeSurface(argb);
    return pixels;
}

static uint32_t* ReadPng(const char* path, int* w, int* h) {
    png_image png;
    memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path)) return nullptr;
    png.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    uint32_t* pixels = NewPixels((int)png.width, (int)png.height);
    if (!pixels || png.width > MaxImageSide || png.height > MaxImageSide) {
        free(pixels);
        png_image_free(&png);
        return nullptr;
    }
    if (!png_image_finish_read(&png, nullptr, pixels, 0, nullptr)) {
        free(pixels);
        png_image_free(&png);
        return nullptr;
    }
    *w = (int)png.width;
    *h = (int)png.height;
    return pixels;
}

static uint32_t* ReadPicture(const char* path, int* w, int* h) {
    if (!path) return nullptr;
    unsigned char magic[8] = {0};
    FILE* file = fopen(path, "rb");
    if (!file) return nullptr;
    size_t got = fread(magic, 1, sizeof magic, file);
    fclose(file);
    static const unsigned char pngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got == 8 && memcmp(magic, pngMagic, 8) == 0) return ReadPng(path, w, h);
    if (got >= 2 && magic[0] == 'B' && magic[1] == 'M') return ReadBmp(path, w, h);
    return nullptr;
}

int LoadImage(const char* path) {
    if (!g_kit.running) return -1;
    int slot;
    if (!FreeSlots(&slot, 1)) return -1;
    int w = 0, h = 0;
    uint32_t* pixels = ReadPicture(path, &w, &h);
    if (!pixels) return -1;
    s_images[slot] = KitImage{1, 1, 1, w, h, w, pixels, KitAlphaOf(pixels, w, h, w)};
    return slot;
}

static int FailTiles(int count, int* handles) {
    if (handles) {
        for (int i = 0; i < count; i++) handles[i] = -1;
    }
    return -1;
}

int LoadImageTiles(const char* path, int count, int across, int down, int tileW, int tileH, int strideX, int strideY,
                   int* handles) {
    if (!handles || count <= 0) return -1;
    if (count >= KitMaxImages) return FailTiles(count, handles);
    if (!g_kit.running || across <= 0 || down <= 0 || tileW <= 0 || tileH <= 0 || strideX < 0 || strideY < 0 ||
        (int64_t)across * down < count)
        return FailTiles(count, handles);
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
    s_images[slots[count]] = KitImage{1, 0, 1, w, h, w, pixels, KitAlphaMixed};
    for (int k = 0; k < count; k++) {
        int64_t x = (k % across) * stepX, y = (k / across) * stepY;
        uint32_t* tile = pixels + y * w + x;
        s_images[slots[k]] = KitImage{1, 1, 0, tileW, tileH, w, tile, KitAlphaOf(tile, tileW, tileH, w)};
        handles[k] = slots[k];
    }
    return 0;
}

int GetImageSize(int handle, int* w, int* h) {
    const KitImage* image = KitFindImage(handle);
    if (!image) return -1;
    if (w) *w = image->w;
    if (h) *h = image->h;
    return 0;
}
