// Lifecycle and window: opening the kit, the letterboxed screen, messages,
// the flip and its rate cap.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kit/kit_internal.h"

KitCore g_kit = {0, 0, 0, -1, "", nullptr, nullptr, nullptr, 0.0};
uint32_t g_kitScreen[KitScreenWidth * KitScreenHeight];
// A hash of the screen as the window last showed it. Tools redraw the same
// picture every frame, and showing it again costs far more than hashing it;
// the hash spares a second copy of the screen (1.2 MiB).
static uint64_t s_shownHash;
static int s_shownValid;  // 0 until shown, and after anything spoils the window

static const KitIconResource* FindIcon(int id) {
    for (int i = 0; i < g_kitIconResourceCount; i++) {
        if (g_kitIconResources[i].id == id) return &g_kitIconResources[i];
    }
    return nullptr;
}

static void ApplyIcon() {
    const KitIconResource* icon = FindIcon(g_kit.iconId);
    if (!g_kit.window || !icon || icon->imageCount <= 0 || !icon->images) return;
    // One picture goes to the window manager: the largest.
    const KitIconImage* best = nullptr;
    for (int i = 0; i < icon->imageCount; i++) {
        const KitIconImage* image = &icon->images[i];
        if (image->size <= 0 || image->size > 1024 || !image->rgba) continue;
        if (!best || image->size > best->size) best = image;
    }
    if (!best) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(best->rgba), best->size,
                                                              best->size, 32, best->size * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(g_kit.window, surface);
    SDL_FreeSurface(surface);
}

int SetWindowCaption(const char* utf8Text) {
    if (!utf8Text) return -1;
    snprintf(g_kit.caption, sizeof g_kit.caption, "%s", utf8Text);
    // A caption cut short must not end inside a character.
    size_t len = strlen(g_kit.caption);
    if (len < strlen(utf8Text)) {
        while (len > 0 && ((unsigned char)utf8Text[len] & 0xC0) == 0x80) len--;
        g_kit.caption[len] = '\0';
    }
    if (g_kit.window) SDL_SetWindowTitle(g_kit.window, g_kit.caption);
    return 0;
}

int SetWindowIcon(int resourceId) {
    if (!FindIcon(resourceId)) return -1;
    g_kit.iconId = resourceId;
    ApplyIcon();
    return 0;
}

// Full screen is a borderless window the size of the desktop, made that size
// by the kit itself so it fills the screen with or without a window manager.
static void DesktopSize(int* w, int* h) {
    SDL_DisplayMode mode;
    int display = g_kit.window ? SDL_GetWindowDisplayIndex(g_kit.window) : 0;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        *w = mode.w;
        *h = mode.h;
    } else {
        *w = KitScreenWidth;
        *h = KitScreenHeight;
    }
}

static void ApplyWindowMode() {
    if (!g_kit.window) return;
    if (g_kit.windowed) {
        SDL_SetWindowFullscreen(g_kit.window, 0);
        SDL_SetWindowSize(g_kit.window, KitScreenWidth, KitScreenHeight);
        SDL_SetWindowPosition(g_kit.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
        int w, h;
        DesktopSize(&w, &h);
        SDL_SetWindowPosition(g_kit.window, 0, 0);
        SDL_SetWindowSize(g_kit.window, w, h);
        SDL_SetWindowFullscreen(g_kit.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

int ChangeWindowMode(int windowed) {
    g_kit.windowed = windowed ? 1 : 0;
    ApplyWindowMode();
    return 0;
}

static SDL_Renderer* OpenRenderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer;
}

void KitPrintError(const char* format, ...) {
    fprintf(stderr, "%s: ", program_invocation_short_name);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
}

// Says why on stderr and, the kit's window gone, in a box where a screen
// shows one.
static int FailInitBecause(const char* reason) {
    KitPrintError("%s", reason);
    KitShutdown();
    ShowErrorMessage(reason);
    return -1;
}

static int FailInit(const char* what) {
    char reason[512];
    snprintf(reason, sizeof reason, "%s: %s", what, SDL_GetError());
    return FailInitBecause(reason);
}

// Drivers that draw into memory only: their windows show nothing.
static const char* const s_unseenDrivers[] = {"dummy", "offscreen", "evdev"};

int KitVideoShowsNothing() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return 1;
    for (const char* unseen : s_unseenDrivers) {
        if (SDL_strcasecmp(driver, unseen) == 0) return 1;
    }
    return 0;
}

// SDL tries no other driver than the ones SDL_VIDEODRIVER names.
static int DriverAskedForByName() {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked && *asked;
}

// SDL turns SIGINT and SIGTERM into a close; a hang-up (the terminal closed)
// is the same request. The handler passes it on as SIGTERM, which ends the
// program at once wherever SDL does not catch it. A SIGHUP that is ignored
// (nohup) stays ignored.
static void HangUpAsTermination(int) {
    const int saved = errno;
    raise(SIGTERM);
    errno = saved;
}

static void TakeHangUpAsTermination() {
    struct sigaction now;
    if (sigaction(SIGHUP, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) return;
    struct sigaction action = {};
    action.sa_handler = HangUpAsTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &action, nullptr);
}

static const char NoDisplay[] = "no display: set DISPLAY or run under X";
// The default face is IPAexGothic; any face for Japanese text stands in for it.
static const char NoFont[] = "no font for Japanese text found: install the package fonts-ipaexfont-gothic";

// The video starts once and stays until the program ends, shared by the
// question, the window and the error box: started again after a stop, SDL
// may land on a driver that shows nothing although the display is there.
int KitStartVideo() {
    TakeHangUpAsTermination();
    if (SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    return SDL_InitSubSystem(SDL_INIT_VIDEO);
}

static int s_inputStarted;  // the joypads and events KitInit started

int KitInit() {
    if (g_kit.running) return 0;
    if (KitStartVideo() != 0) {
        KitPrintError("%s (%s)", NoDisplay, SDL_GetError());
        SDL_Quit();
        return -1;
    }
    // With no display SDL lands on a driver that shows nothing, unless one
    // was asked for by name (tests and benchmarks do).
    if (KitVideoShowsNothing() && !DriverAskedForByName()) {
        KitPrintError("%s", NoDisplay);
        SDL_Quit();
        return -1;
    }
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS) != 0) return FailInit("cannot open the joypads");
    s_inputStarted = 1;
    // Before the window, which would only flash up without a font.
    if (KitFontsStart() != 0) return FailInitBecause(NoFont);
    // Nearest-pixel scaling keeps the 640x480 picture sharp at any size.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    int w = KitScreenWidth, h = KitScreenHeight;
    if (g_kit.windowed) {
        flags |= SDL_WINDOW_RESIZABLE;
    } else {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        DesktopSize(&w, &h);
    }
    // A window made for OpenGL from the start is not replaced by a new one
    // when the accelerated renderer opens; without OpenGL, a plain window.
    g_kit.window = SDL_CreateWindow(g_kit.caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    flags | SDL_WINDOW_OPENGL);
    if (!g_kit.window)
        g_kit.window = SDL_CreateWindow(g_kit.caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!g_kit.window) return FailInit("cannot open the window");
    g_kit.renderer = OpenRenderer(g_kit.window);
    if (!g_kit.renderer) return FailInit("no renderer");
    SDL_RenderSetLogicalSize(g_kit.renderer, KitScreenWidth, KitScreenHeight);
    g_kit.texture = SDL_CreateTexture(g_kit.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      KitScreenWidth, KitScreenHeight);
    if (!g_kit.texture) return FailInit("no screen texture");
    s_shownValid = 0;
    ApplyIcon();
    memset(g_kitScreen, 0, sizeof g_kitScreen);
    KitResetDrawState();
    g_kit.closed = 0;
    g_kit.nextFlipMs = 0.0;
    g_kit.running = 1;
    KitInputStart();
    KitSoundStart();
    return 0;
}

int KitShutdown() {
    int wasRunning = g_kit.running;
    g_kit.running = 0;
    KitSoundStop();
    KitInputStop();
    KitFontsStop();
    KitFreeImages();
    if (g_kit.texture) SDL_DestroyTexture(g_kit.texture);
    if (g_kit.renderer) SDL_DestroyRenderer(g_kit.renderer);
    if (g_kit.window) SDL_DestroyWindow(g_kit.window);
    g_kit.texture = nullptr;
    g_kit.renderer = nullptr;
    g_kit.window = nullptr;
    if (s_inputStarted) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS);
    s_inputStarted = 0;
    return wasRunning ? 0 : -1;
}

int ProcessMessages() {
    if (!g_kit.running) return -1;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) g_kit.closed = 1;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) g_kit.closed = 1;
        // Exposed, resized, moved or a lost renderer: show the picture anew.
        if (event.type == SDL_WINDOWEVENT || event.type == SDL_RENDER_TARGETS_RESET ||
            event.type == SDL_RENDER_DEVICE_RESET)
            s_shownValid = 0;
        KitInputEvent(&event);
    }
    KitInputPoll();
    return g_kit.closed;
}

int ClearScreen() {
    if (!g_kit.running) return -1;
    memset(g_kitScreen, 0, sizeof g_kitScreen);
    return 0;
}

int SetDrawTarget(int screen) {
    if (!g_kit.running || screen != KitBackBuffer) return -1;
    return 0;
}

static double NowMs() { return (double)SDL_GetPerformanceCounter() * 1000.0 / (double)SDL_GetPerformanceFrequency(); }

static void CapFlipRate() {
    int wait = KitFlipDelayMs(&g_kit.nextFlipMs, NowMs());
    if (wait > 0) SDL_Delay((Uint32)wait);
}

static uint64_t RotateLeft(uint64_t v, int bits) { return v << bits | v >> (64 - bits); }

// 64 bits of the screen in eight lanes of 8-byte words. Each step is
// one-to-one in its lane for a given word, so a change of one word always
// changes the hash; wider changes leave it alike about once in 2^64 flips.
// Such a miss is not worth a guard: it costs one picture, nothing else reads
// the hash, and the window shows the screen anew at the next flip that
// changes it or the next expose.
static uint64_t ScreenHash() {
    constexpr uint64_t Odd = 0x9E3779B97F4A7C15ull;
    constexpr int Lanes = 8;
    constexpr size_t Words = KitScreenWidth * KitScreenHeight / 2;  // two pixels a word
    static_assert(Words % Lanes == 0, "the screen fills whole steps");
    uint64_t lane[Lanes] = {1, 2, 3, 4, 5, 6, 7, 8};
    const unsigned char* bytes = (const unsigned char*)g_kitScreen;
    for (size_t i = 0; i < Words; i += Lanes) {
#pragma GCC unroll 8
        for (int k = 0; k < Lanes; k++) {
            uint64_t word;
            memcpy(&word, bytes + (i + k) * sizeof word, sizeof word);
            lane[k] = RotateLeft(lane[k] ^ word, 29) * Odd;
        }
    }
    uint64_t hash = 0;
    for (int k = 0; k < Lanes; k++) hash = RotateLeft(hash ^ lane[k], 23) * Odd;
    return hash;
}

void KitPresentScreen() {
    const uint64_t hash = ScreenHash();
    if (s_shownValid && hash == s_shownHash) return;
    SDL_UpdateTexture(g_kit.texture, nullptr, g_kitScreen, KitScreenWidth * 4);
    s_shownHash = hash;
    s_shownValid = 1;
    SDL_SetRenderDrawColor(g_kit.renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_kit.renderer);
    SDL_RenderCopy(g_kit.renderer, g_kit.texture, nullptr, nullptr);
    SDL_RenderPresent(g_kit.renderer);
}

int FlipScreen() {
    if (!g_kit.running) return -1;
    KitPresentScreen();
    CapFlipRate();
    return 0;
}
