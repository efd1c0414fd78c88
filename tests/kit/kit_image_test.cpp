// Image loading: BMP transparency, PNG (plain, palette, interlaced), tiles.
#include <png.h>

#include <vector>

#include "tests/kit/kit_test_support.h"

namespace {

using KitImages = KitRunning;

// Writes an RGBA PNG with the full libpng writer so it can interlace or
// use a palette (palette files carry only opaque colours here).
bool WritePng(const std::string& path, int w, int h, const std::vector<uint32_t>& argb, bool interlaced, bool palette) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return false;
    }
    png_init_io(png, file);
    std::vector<png_color> colours;
    std::vector<std::vector<png_byte>> rows(h);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            uint32_t p = argb[y * w + x];
            png_byte r = p >> 16, g = p >> 8, b = p, a = p >> 24;
            if (palette) {
                size_t i = 0;
                while (i < colours.size() && (colours[i].red != r || colours[i].green != g || colours[i].blue != b))
                    i++;
                if (i == colours.size()) colours.push_back({r, g, b});
                rows[y].push_back((png_byte)i);
            } else {
                rows[y].insert(rows[y].end(), {r, g, b, a});
            }
        }
    }
    png_set_IHDR(png, info, w, h, 8, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette) png_set_PLTE(png, info, colours.data(), (int)colours.size());
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(file);
    return true;
}

bool WriteBmp(const std::string& path, int w, int h, const std::vector<uint32_t>& rgb) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* p = (uint8_t*)s->pixels + y * s->pitch + x * 3;
            uint32_t c = rgb[y * w + x];
            p[0] = c >> 16;
            p[1] = c >> 8;
            p[2] = c;
        }
    bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// A pattern where every pixel differs: tells any misplaced pixel.
std::vector<uint32_t> Pattern(int w, int h, uint32_t alpha) {
    std::vector<uint32_t> p(w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            p[y * w + x] = alpha << 24 | (uint32_t)(x * 8 + 1) << 16 | (uint32_t)(y * 8 + 1) << 8 | 0x40;
    return p;
}

TEST_F(KitImages, BmpBlackIsTransparentOnlyWithTheFlag) {
    std::string path = ScratchPath("black.bmp");
    ASSERT_TRUE(WriteBmp(path, 2, 1, {0x000000, 0x123456}));
    int img = LoadImage(path.c_str());
    remove(path.c_str());
    ASSERT_GE(img, 0);
    DrawBox(0, 0, 10, 10, 0xFF0000, 1);
    DrawImage(0, 0, img, 1);
    EXPECT_EQ(ScreenAt(0, 0), 0xFF0000u);
    EXPECT_EQ(ScreenAt(1, 0), 0x123456u);
    DrawImage(0, 1, img, 0);
    EXPECT_EQ(ScreenAt(0, 1), 0u);
    EXPECT_EQ(ScreenAt(1, 1), 0x123456u);
}

TEST_F(KitImages, PngsOfEveryKindLoadPixelExact) {
    struct Case {
        const char* name;
        bool interlaced, palette;
    };
    const Case cases[] = {
        {"plain.png", false, false},
        {"interlaced.png", true, false},
        {"palette.png", false, true},
        {"palette-interlaced.png", true, true},
    };
    const int w = 13, h = 11;
    for (const Case& c : cases) {
        std::string path = ScratchPath(c.name);
        std::vector<uint32_t> pixels = Pattern(w, h, 0xFF);
        ASSERT_TRUE(WritePng(path, w, h, pixels, c.interlaced, c.palette));
        int img = LoadImage(path.c_str());
        remove(path.c_str());
        ASSERT_GE(img, 0) << c.name;
        int iw = 0, ih = 0;
        EXPECT_EQ(GetImageSize(img, &iw, &ih), 0);
        EXPECT_EQ(iw, w);
        EXPECT_EQ(ih, h);
        ClearScreen();
        DrawImage(3, 4, img, 1);
        int wrong = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) wrong += ScreenAt(3 + x, 4 + y) != (pixels[y * w + x] & 0xFFFFFF);
        EXPECT_EQ(wrong, 0) << c.name;
        EXPECT_EQ(CountInk(), w * h) << c.name;
    }
}

TEST_F(KitImages, PngAlphaIsHonoured) {
    std::string path = ScratchPath("alpha.png");
    ASSERT_TRUE(WritePng(path, 3, 1, {0x00FFFFFF, 0x80FFFFFF, 0xFF0000FF}, false, false));
    int img = LoadImage(path.c_str());
    remove(path.c_str());
    ASSERT_GE(img, 0);
    DrawImage(0, 0, img, 1);
    EXPECT_EQ(ScreenAt(0, 0), 0u);
    EXPECT_NEAR((int)(ScreenAt(1, 0) & 0xFF), 0x80, 2);
    EXPECT_EQ(ScreenAt(2, 0), 0x0000FFu);
}

TEST_F(KitImages, BadFilesGiveMinusOne) {
    std::string junk = ScratchPath("junk.png");
    FILE* f = fopen(junk.c_str(), "wb");
    fputs("\x89PNG\r\n\x1a\n but then nothing", f);
    fclose(f);
    const std::string paths[] = {junk, ScratchPath("missing.bmp"), "", "/"};
    for (const std::string& p : paths) EXPECT_EQ(LoadImage(p.c_str()), -1) << p;
    EXPECT_EQ(LoadImage(nullptr), -1);
    remove(junk.c_str());
}

// Damaged headers: sizes beyond the file or beyond any picture the kit takes.
TEST_F(KitImages, BmpHeadersClaimingMoreThanTheFileGiveMinusOne) {
    std::string path = ScratchPath("claims.bmp");
    ASSERT_TRUE(WriteBmp(path, 4, 4, std::vector<uint32_t>(16, 0x808080)));
    ASSERT_NE(LoadImage(path.c_str()), -1);
    struct Case {
        int offset, bytes;
        uint32_t value;
    } cases[] = {
        {22, 4, 3000000},      // millions of rows in a file of a few bytes
        {22, 4, 16385},        // taller than any picture the kit takes
        {18, 4, 0x7FFFFFFF},   // as wide as an int goes
        {18, 4, 0},            // no width
        {22, 4, 0x80000000u},  // the most negative height
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteBmp(path, 4, 4, std::vector<uint32_t>(16, 0x808080)));
        FILE* f = fopen(path.c_str(), "r+b");
        fseek(f, c.offset, SEEK_SET);
        for (int i = 0; i < c.bytes; i++) fputc((int)(c.value >> (8 * i)) & 0xFF, f);
        fclose(f);
        EXPECT_EQ(LoadImage(path.c_str()), -1) << "offset " << c.offset << " value " << c.value;
    }
    remove(path.c_str());
}

// The size limit at its edge, read from the header: one pixel beyond it on
// either side is refused as undecodable, in both formats, as image and as
// sheet.
TEST_F(KitImages, PicturesBeyondTheSizeLimitAreRefused) {
    struct Case {
        int w, h;
        bool loads;
    } const cases[] = {
        {KitMaxImageSide, 1, true},
        {1, KitMaxImageSide, true},
        {KitMaxImageSide + 1, 1, false},
        {1, KitMaxImageSide + 1, false},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> pixels(c.w * c.h, 0xFF336699);
        const std::string png = ScratchPath("edge.png"), bmp = ScratchPath("edge.bmp");
        ASSERT_TRUE(WritePng(png, c.w, c.h, pixels, false, false));
        ASSERT_TRUE(WriteBmp(bmp, c.w, c.h, pixels));
        for (const std::string& path : {png, bmp}) {
            SCOPED_TRACE(path + " of " + std::to_string(c.w) + "x" + std::to_string(c.h));
            int img = LoadImage(path.c_str());
            EXPECT_EQ(img >= 0, c.loads);
            int w = 0, h = 0;
            GetImageSize(img, &w, &h);
            EXPECT_EQ(w, c.loads ? c.w : 0);
            EXPECT_EQ(h, c.loads ? c.h : 0);
            int tile = 99;
            EXPECT_EQ(LoadImageTiles(path.c_str(), 1, 1, 1, 1, 1, 0, 0, &tile), c.loads ? 0 : -1);
            EXPECT_EQ(tile >= 0, c.loads);
        }
        remove(png.c_str());
        remove(bmp.c_str());
    }
}

// SDL's own allocations, passed on to its allocator, with the largest single
// request seen. Anything beyond the cap is refused, so a picture that would
// take gigabytes costs nothing here.
struct SdlAllocations {
    SDL_malloc_func malloc;
    SDL_calloc_func calloc;
    SDL_realloc_func realloc;
    SDL_free_func free;
    size_t largest;
};
SdlAllocations s_sdl;
constexpr size_t SdlAllocationCap = 64u << 20;

void* Refused(size_t bytes) {
    if (bytes > s_sdl.largest) s_sdl.largest = bytes;
    return nullptr;
}
void* WatchedMalloc(size_t bytes) { return bytes > SdlAllocationCap ? Refused(bytes) : s_sdl.malloc(bytes); }
void* WatchedCalloc(size_t count, size_t size) {
    const size_t bytes = size && count > SIZE_MAX / size ? SIZE_MAX : count * size;
    return bytes > SdlAllocationCap ? Refused(bytes) : s_sdl.calloc(count, size);
}
void* WatchedRealloc(void* p, size_t bytes) {
    return bytes > SdlAllocationCap ? Refused(bytes) : s_sdl.realloc(p, bytes);
}

// Watches SDL's allocations while it lives. Memory taken before or after is
// freed by the same allocator, since the watcher only passes requests on.
class WatchSdlAllocations {
public:
    WatchSdlAllocations() {
        SDL_GetMemoryFunctions(&s_sdl.malloc, &s_sdl.calloc, &s_sdl.realloc, &s_sdl.free);
        s_sdl.largest = 0;
        SDL_SetMemoryFunctions(WatchedMalloc, WatchedCalloc, WatchedRealloc, s_sdl.free);
    }
    ~WatchSdlAllocations() { SDL_SetMemoryFunctions(s_sdl.malloc, s_sdl.calloc, s_sdl.realloc, s_sdl.free); }
    size_t Refused() const { return s_sdl.largest; }
};

void Put(std::vector<uint8_t>* bytes, uint32_t value, int count) {
    for (int i = 0; i < count; i++) bytes->push_back((uint8_t)(value >> (8 * i)));
}

// An 8-bit run-length BMP of a few dozen bytes that claims w x h pixels and
// holds rows of w pixels of palette colour 1 (0x336699), as many as given.
std::vector<uint8_t> RleBmp(int32_t w, int32_t h, int rows) {
    std::vector<uint8_t> data;
    for (int y = 0; y < rows; y++) {
        for (int x = 0; x < w; x += 255) data.insert(data.end(), {(uint8_t)(w - x < 255 ? w - x : 255), 1});
        data.insert(data.end(), {0, 0});  // end of the row
    }
    data.insert(data.end(), {0, 1});  // end of the picture
    const uint32_t palette = 2 * 4, offset = 14 + 40 + palette;
    std::vector<uint8_t> bmp = {'B', 'M'};
    Put(&bmp, offset + (uint32_t)data.size(), 4);
    Put(&bmp, 0, 4);
    Put(&bmp, offset, 4);
    Put(&bmp, 40, 4);
    Put(&bmp, (uint32_t)w, 4);
    Put(&bmp, (uint32_t)h, 4);
    Put(&bmp, 1, 2);  // planes
    Put(&bmp, 8, 2);  // bits per pixel
    Put(&bmp, 1, 4);  // run-length encoded, 8 bits
    Put(&bmp, (uint32_t)data.size(), 4);
    Put(&bmp, 2835, 4);
    Put(&bmp, 2835, 4);
    Put(&bmp, 2, 4);  // colours used
    Put(&bmp, 0, 4);
    Put(&bmp, 0x000000, 4);
    Put(&bmp, 0x336699, 4);
    bmp.insert(bmp.end(), data.begin(), data.end());
    return bmp;
}

// Run-length pixels may fill a picture of any size from a few bytes, and SDL
// takes memory for the size the header claims before it reads one: a claim
// beyond the limit is refused before SDL sees the file.
TEST_F(KitImages, RunLengthBmpsClaimingMoreThanTheLimitTakeNoMemory) {
    struct Case {
        int32_t w, h;
        int rows;
        bool loads;
    } const cases[] = {
        {4, 2, 2, true},  // such files load
        {KitMaxImageSide + 1, KitMaxImageSide + 1, 0, false},
        {60000, 60000, 0, false},
        {1, 30000000, 0, false},
        {30000000, 1, 0, false},
    };
    const std::string path = ScratchPath("rle.bmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::vector<uint8_t> bmp = RleBmp(c.w, c.h, c.rows);
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        ASSERT_EQ(fwrite(bmp.data(), 1, bmp.size(), f), bmp.size());
        fclose(f);
        int img = -1;
        size_t refused = 0;
        {
            WatchSdlAllocations watch;
            img = LoadImage(path.c_str());
            refused = watch.Refused();
        }
        EXPECT_EQ(refused, 0u) << "SDL asked for that many bytes";
        EXPECT_EQ(img >= 0, c.loads);
        if (!c.loads) continue;
        ClearScreen();
        DrawImage(0, 0, img, 1);
        EXPECT_EQ(CountScreen(0x336699), c.w * c.h);
    }
    remove(path.c_str());
}

// Tile k of a sheet of across x down tiles, each filled with colour k + 1.
std::vector<uint32_t> Sheet(int across, int down, int tw, int th, int w, int h) {
    std::vector<uint32_t> p(w * h, 0xFF000000);
    for (int k = 0; k < across * down; k++)
        for (int y = 0; y < th; y++)
            for (int x = 0; x < tw; x++) {
                int px = (k % across) * tw + x, py = (k / across) * th + y;
                if (px < w && py < h) p[py * w + px] = 0xFF000000 | (uint32_t)(k + 1) * 0x10;
            }
    return p;
}

TEST_F(KitImages, TilesAreNumberedAlongRowsFromTheTop) {
    std::string path = ScratchPath("sheet.png");
    ASSERT_TRUE(WritePng(path, 64, 96, Sheet(2, 3, 32, 32, 64, 96), false, false));
    int handles[6];
    ASSERT_EQ(LoadImageTiles(path.c_str(), 6, 2, 3, 32, 32, 0, 0, handles), 0);
    remove(path.c_str());
    for (int k = 0; k < 6; k++) {
        ASSERT_GE(handles[k], 0);
        int w = 0, h = 0;
        GetImageSize(handles[k], &w, &h);
        EXPECT_EQ(w, 32);
        EXPECT_EQ(h, 32);
        ClearScreen();
        DrawImage(0, 0, handles[k], 1);
        EXPECT_EQ(ScreenAt(0, 0), (uint32_t)(k + 1) * 0x10) << "tile " << k;
        EXPECT_EQ(ScreenAt(31, 31), (uint32_t)(k + 1) * 0x10) << "tile " << k;
        EXPECT_EQ(CountInk(), 32 * 32);
    }
}

TEST_F(KitImages, StridesStepBetweenTiles) {
    // Tiles of 8 x 8 every 10 pixels across and 12 down.
    std::vector<uint32_t> p(30 * 24, 0xFF000000);
    for (int k = 0; k < 6; k++)
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) p[((k / 3) * 12 + y) * 30 + (k % 3) * 10 + x] = 0xFF000000 | (uint32_t)(k + 1);
    std::string path = ScratchPath("strides.png");
    ASSERT_TRUE(WritePng(path, 30, 24, p, false, false));
    int handles[6];
    ASSERT_EQ(LoadImageTiles(path.c_str(), 6, 3, 2, 8, 8, 10, 12, handles), 0);
    remove(path.c_str());
    for (int k = 0; k < 6; k++) {
        ClearScreen();
        DrawImage(0, 0, handles[k], 1);
        EXPECT_EQ(CountScreen((uint32_t)(k + 1)), 64) << k;
    }
}

TEST_F(KitImages, ASheetTooSmallForItsTilesYieldsNone) {
    struct Case {
        int w, h, count, across, down, tw, th;
    };
    const Case cases[] = {
        {80, 16, 13, 13, 1, 8, 16},   // ten digits where thirteen are asked
        {104, 15, 13, 13, 1, 8, 16},  // one row short
        {64, 64, 6, 2, 3, 32, 32},    // two rows of three
        {64, 96, 7, 2, 3, 32, 32},    // more tiles than across x down
    };
    for (const Case& c : cases) {
        std::string path = ScratchPath("small.png");
        ASSERT_TRUE(WritePng(path, c.w, c.h, std::vector<uint32_t>(c.w * c.h, 0xFFFFFFFF), false, false));
        int handles[16];
        for (int& h : handles) h = 99;
        EXPECT_EQ(LoadImageTiles(path.c_str(), c.count, c.across, c.down, c.tw, c.th, 0, 0, handles), -1);
        remove(path.c_str());
        for (int k = 0; k < c.count; k++) EXPECT_EQ(handles[k], -1) << c.w << "x" << c.h << " tile " << k;
        EXPECT_EQ(handles[c.count], 99);  // nothing past the count
    }
}

}  // namespace
