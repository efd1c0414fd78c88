// The floor: what any SDL2 program pays to show a 640x480 picture 60 times a
// second. A window, the renderer SDL picks, one streamed texture refilled and
// shown every frame, and sleep until the next frame is due. No game, no
// sound, no fonts: run.sh measures korvel against this.
//   korvel_floor [SECONDS]     (runs until closed when SECONDS is missing)
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

constexpr int Width = 640;
constexpr int Height = 480;
constexpr double FrameMs = 1000.0 / 60.0;

static uint32_t s_pixels[Width * Height];

static double NowMs() { return (double)SDL_GetPerformanceCounter() * 1000.0 / (double)SDL_GetPerformanceFrequency(); }

int main(int argc, char** argv) {
    double seconds = argc > 1 ? atof(argv[1]) : 0.0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "korvel_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("korvel floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Width, Height, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, Width, Height)
                 : nullptr;
    if (!texture) {
        fprintf(stderr, "korvel_floor: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    const double start = NowMs();
    for (long frame = 0;; frame++) {
        SDL_Event event;
        bool quit = false;
        while (SDL_PollEvent(&event)) quit = quit || event.type == SDL_QUIT;
        if (quit || (seconds > 0.0 && NowMs() - start >= seconds * 1000.0)) break;
        // A new picture every frame, as a game draws one.
        std::fill(s_pixels, s_pixels + Width * Height, (uint32_t)(frame * 0x010203) & 0xFFFFFF);
        SDL_UpdateTexture(texture, nullptr, s_pixels, Width * 4);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        double wait = start + (frame + 1) * FrameMs - NowMs();
        if (wait > 0) SDL_Delay((Uint32)wait);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
