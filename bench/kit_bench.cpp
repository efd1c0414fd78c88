// A busy game frame on the software renderer: 10000 pixel plots, 1000
// stretched 20x20 images (60 of them additive), 40 cached texts and a
// rotated image, then the screen shown. Prints the median over many frames.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kit/kit.h"
#include "kit/kit_internal.h"

constexpr int Frames = 300;
constexpr int Plots = 10000;
constexpr int Sprites = 1000;
constexpr int AdditiveSprites = 60;
constexpr int Texts = 40;

static int MakeSprite(const char* path, int size) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            int dx = x - size / 2, dy = y - size / 2;
            uint32_t c = dx * dx + dy * dy < size * size / 4 ? 0xFF40C0FF : 0xFF000000;
            ((uint32_t*)((uint8_t*)s->pixels + y * s->pitch))[x] = c;
        }
    SDL_SaveBMP(s, path);
    SDL_FreeSurface(s);
    int handle = LoadImage(path);
    remove(path);
    return handle;
}

static void Frame(int sprite, int big, int font, const char (*texts)[32], int frame) {
    ClearScreen();
    for (int i = 0; i < Plots; i++)
        DrawPixel((i * 7919 + frame) % 640, (i * 104729) % 480, 0xFFFFFF - (uint32_t)(i & 3) * 0x202020);
    for (int i = 0; i < Sprites; i++) {
        int x = (i * 37 + frame) % 620, y = (i * 53) % 460;
        int additive = i < AdditiveSprites;
        if (additive) SetBlendMode(KitBlendAdd, 255);
        DrawStretchedImage(x, y, x + 20, y + 20, sprite, 1);
        if (additive) SetBlendMode(KitBlendNone, 0);
    }
    DrawRotatedImage(320, 240, 1.0, frame * 0.05, big, 1, 0);
    for (int i = 0; i < Texts; i++) DrawFontString(10 + (i % 4) * 150, 20 + (i / 4) * 40, texts[i], 0xFFFFFF, font, 0);
    KitPresentScreen();
}

int main() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    ChangeWindowMode(1);
    if (KitInit() != 0) return 1;
    SDL_RendererInfo info;
    SDL_GetRendererInfo(g_kit.renderer, &info);
    int sprite = MakeSprite("/tmp/korvel-bench-sprite.bmp", 32);
    int big = MakeSprite("/tmp/korvel-bench-big.bmp", 128);
    int font = CreateFontToHandle("Impact", 24, 1, KitFontEdge, -1, -1, 0, -1);
    if (sprite < 0 || big < 0 || font < 0) return 1;
    char texts[Texts][32];
    for (int i = 0; i < Texts; i++) snprintf(texts[i], sizeof texts[i], "SCORE %d", i * 1000);
    std::vector<double> ms;
    for (int f = 0; f < Frames; f++) {
        auto start = std::chrono::steady_clock::now();
        Frame(sprite, big, font, texts, f);
        auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    printf("kit frame on the %s renderer: median %.3f ms (fastest %.3f, slowest %.3f, %d frames)\n", info.name,
           ms[ms.size() / 2], ms.front(), ms.back(), Frames);
    KitShutdown();
    return 0;
}
