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
