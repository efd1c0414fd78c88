// The kit's drawing on SDL's software renderer, headless: a busy game frame,
// and alone the draws that korvel's frames spend on (the tinted background,
// the large soft character picture, texts, stretched sprites, a turned
// picture) and showing the screen. Google Benchmark times them; pass its
// flags, e.g. --benchmark_out=kit.json --benchmark_out_format=json.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/kit_internal.h"

namespace {

constexpr int Repetitions = 5;
constexpr double MinSeconds = 0.2;

struct Pictures {
    int sprite;      // 32x32 keyed disc, drawn at 20x20
    int big;         // 128x128 keyed disc, turned
    int background;  // 640x480, clouds on black (transparent), as korvel's
    int soft;        // 560x624, a solid figure before a see-through halo
    int font;
};
Pictures g_pictures;

std::string ScratchPath(const char* name) {
    const char* tmp = getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/korvel-kit-bench-" + std::to_string(getpid()) + "-" + name;
}

// Loads w x h ARGB pixels through a PNG file, as a game's picture comes.
int LoadPixels(const char* name, int w, int h, const std::vector<uint32_t>& argb) {
    png_image png;
    memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = w;
    png.height = h;
    png.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    std::string path = ScratchPath(name);
    if (!png_image_write_to_file(&png, path.c_str(), 0, argb.data(), 0, nullptr)) return -1;
    int handle = LoadImage(path.c_str());
    remove(path.c_str());
    return handle;
}

int Disc(const char* name, int size) {
    std::vector<uint32_t> p((size_t)size * size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            int dx = x - size / 2, dy = y - size / 2;
            p[(size_t)y * size + x] = dx * dx + dy * dy < size * size / 4 ? 0xFF40C0FF : 0;
        }
    return LoadPixels(name, size, size, p);
}

// Clouds of colour on black, as korvel's: black is transparent in a BMP.
int Background() {
    std::vector<uint32_t> p(640 * 480);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            double cloud = std::sin(x / 53.0) * std::sin(y / 41.0) + std::sin((x + y) / 97.0) * 0.5;
            uint32_t colour = 0xFF000000u | (uint32_t)(x * 255 / 640) << 16 | (uint32_t)(y * 255 / 480) << 8 | 0x90;
            p[(size_t)y * 640 + x] = cloud > 0.35 ? colour : 0;
        }
    return LoadPixels("background.png", 640, 480, p);
}

// A figure with a faint halo behind it: a quarter solid, a fifth see-through,
// the rest clear, as the title's character picture.
int Soft() {
    const int w = 560, h = 624;
    std::vector<uint32_t> p((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            double bx = (x - 300) / 110.0, by = (y - 330) / 270.0;
            double hx = (x - 300) / 175.0, hy = (y - 300) / 175.0;
            double halo = hx * hx + hy * hy;
            int a = bx * bx + by * by < 1.0 ? 255 : halo < 1.0 ? 20 + (int)(100 * halo) : 0;
            p[(size_t)y * w + x] =
                (uint32_t)a << 24 | (uint32_t)(x * 255 / w) << 16 | (uint32_t)(y * 255 / h) << 8 | 0x80;
        }
    return LoadPixels("soft.png", w, h, p);
}

// ---- The benchmarks ------------------------------------------------------------------
constexpr int Plots = 10000;
constexpr int Sprites = 1000;
constexpr int AdditiveSprites = 60;
constexpr int Texts = 40;

const char* TextOf(int i) {
    static char texts[Texts][32];
    if (!texts[0][0])
        for (int k = 0; k < Texts; k++) snprintf(texts[k], sizeof texts[k], "SCORE %d", k * 1000);
    return texts[i];
}

void DrawSprites(int frame) {
    for (int i = 0; i < Sprites; i++) {
        int x = (i * 37 + frame) % 620, y = (i * 53) % 460;
        int additive = i < AdditiveSprites;
        if (additive) SetBlendMode(KitBlendAdd, 255);
        DrawStretchedImage(x, y, x + 20, y + 20, g_pictures.sprite, 1);
        if (additive) SetBlendMode(KitBlendNone, 0);
    }
}

// A busy frame: 10000 pixels, 1000 stretched sprites (60 additive), a turned
// picture, 40 texts, then the screen shown.
void BusyFrame(benchmark::State& state) {
    int frame = 0;
    for (auto _ : state) {
        ClearScreen();
        for (int i = 0; i < Plots; i++)
            DrawPixel((i * 7919 + frame) % 640, (i * 104729) % 480, 0xFFFFFF - (uint32_t)(i & 3) * 0x202020);
        DrawSprites(frame);
        DrawRotatedImage(320, 240, 1.0, frame * 0.05, g_pictures.big, 1, 0);
        for (int i = 0; i < Texts; i++)
            DrawFontString(10 + (i % 4) * 150, 20 + (i / 4) * 40, TextOf(i), 0xFFFFFF, g_pictures.font, 0);
        KitPresentScreen();
        frame++;
    }
}

// korvel's background: the picture tinted red and scrolling, in two halves.
void TintedBackground(benchmark::State& state) {
    int frame = 0;
    for (auto _ : state) {
        int y = frame % 480;
        SetDrawBrightness(128 + frame % 128, 128, 128);
        DrawStretchedImage(0, y, 640, y + 480, g_pictures.background, 1);
        DrawStretchedImage(0, y - 480, 640, y, g_pictures.background, 1);
        SetDrawBrightness(255, 255, 255);
        frame++;
    }
}

// The title's character picture.
void SoftPicture(benchmark::State& state) {
    for (auto _ : state) DrawImage(0, -144, g_pictures.soft, 1);
}

// The same picture shrunk, as the end scenes show it.
void SoftPictureStretched(benchmark::State& state) {
    for (auto _ : state) DrawStretchedImage(280, 40, 560, 352, g_pictures.soft, 1);
}

void CachedTexts(benchmark::State& state) {
    for (auto _ : state)
        for (int i = 0; i < Texts; i++)
            DrawFontString(10 + (i % 4) * 150, 20 + (i / 4) * 40, TextOf(i), 0xFFFFFF, g_pictures.font, 0);
}

void StretchedSprites(benchmark::State& state) {
    int frame = 0;
    for (auto _ : state) DrawSprites(frame++);
}

void TurnedPicture(benchmark::State& state) {
    int frame = 0;
    for (auto _ : state) DrawRotatedImage(320, 240, 1.0, frame++ * 0.05, g_pictures.big, 1, 0);
}

// Showing a screen that changed: the upload and the renderer's copy.
void ShowScreen(benchmark::State& state) {
    uint32_t frame = 0;
    for (auto _ : state) {
        g_kitScreen[0] = ++frame & 0xFFFFFF;
        KitPresentScreen();
    }
}

// A flip of a screen that did not change, as the pad tools make at rest: the
// kit finds it unchanged and shows nothing.
void ShowUnchangedScreen(benchmark::State& state) {
    KitPresentScreen();
    for (auto _ : state) KitPresentScreen();
}

void Register(const char* name, void (*fn)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, fn)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(Repetitions)
        ->MinTime(MinSeconds)
        ->DisplayAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    benchmark::Initialize(&argc, argv);
    ChangeWindowMode(1);
    if (KitInit() != 0) return 1;
    g_pictures = Pictures{Disc("sprite.png", 32), Disc("big.png", 128), Background(), Soft(),
                          CreateFontToHandle("Impact", 24, 1, KitFontEdge, -1, -1, 0, -1)};
    if (g_pictures.sprite < 0 || g_pictures.big < 0 || g_pictures.background < 0 || g_pictures.soft < 0 ||
        g_pictures.font < 0) {
        fprintf(stderr, "kit_bench: cannot make its pictures or font\n");
        return 1;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(g_kit.renderer, &info);
    benchmark::AddCustomContext("renderer", info.name);
    Register("busy_frame", BusyFrame);
    Register("tinted_background", TintedBackground);
    Register("soft_picture", SoftPicture);
    Register("soft_picture_stretched", SoftPictureStretched);
    Register("cached_texts", CachedTexts);
    Register("stretched_sprites", StretchedSprites);
    Register("turned_picture", TurnedPicture);
    Register("show_screen", ShowScreen);
    Register("show_unchanged_screen", ShowUnchangedScreen);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    KitShutdown();
    return 0;
}
