// The kit's life: every call harmless before KitInit and on handle -1, the
// window's messages, and the icon table a program links.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <vector>

#include "tests/kit/kit_test_support.h"

// A program's icon table, overriding the kit's empty default.
static const unsigned char s_iconPixels[4 * 4 * 4] = {255, 0, 0, 255};
static const KitIconImage s_iconImages[] = {{4, s_iconPixels}};
extern const KitIconResource g_kitIconResources[] = {{333, 1, s_iconImages}};
extern const int g_kitIconResourceCount = 1;

namespace {

TEST(KitLifecycle, EveryCallFailsHarmlesslyBeforeInit) {
    UseHeadlessDrivers();
    int w = 7, h = 9, handles[3] = {5, 5, 5};
    uint8_t keys[256] = {42};
    PadDirectState pad;
    memset(&pad, 0x5A, sizeof pad);
    const int results[] = {
        ProcessMessages() != 0 ? -1 : 0,
        ClearScreen() != 0 ? -1 : 0,
        SetDrawTarget(KitBackBuffer),
        FlipScreen(),
        SetBlendMode(KitBlendAdd, 255),
        SetDrawBrightness(1, 2, 3),
        DrawPixel(1, 1, 0xFFFFFF),
        DrawBox(0, 0, 9, 9, 0xFFFFFF, 1),
        DrawCircle(5, 5, 5, 0xFFFFFF, 1, 1),
        DrawImage(0, 0, 0, 1),
        DrawStretchedImage(0, 0, 9, 9, 0, 1),
        DrawRotatedImage(0, 0, 1, 0, 0, 1, 0),
        LoadImage("x.png"),
        LoadImageTiles("x.png", 3, 3, 1, 8, 8, 0, 0, handles),
        GetImageSize(0, &w, &h),
        CreateFontToHandle("Impact", 20, 1, 1, -1, -1, 0, -1),
        DrawFontString(0, 0, "a", 0xFFFFFF, 0, 0),
        GetFontStringWidth("a", 0),
        DrawString(0, 0, "a", 0xFFFFFF),
        DrawFormatString(0, 0, 0xFFFFFF, "%d", 1),
        GetStringWidth("abc", 3),
        GetFormatStringWidth("%d", 1),
        LoadSound("x.wav", 3, -1),
        PlaySound(0, KitPlayBack, 1),
        StopSound(0),
        SetSoundVolume(100, 0),
        IsSoundPlaying(0),
        GetKeyState(keys),
        GetJoypadCount(),
        GetJoypadState(1, &pad),
    };
    for (size_t i = 0; i < sizeof results / sizeof results[0]; i++) EXPECT_EQ(results[i], -1) << "call " << i;
    EXPECT_EQ(GetJoypadBits(KitInputKeyPad1), 0);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
    for (int handle : handles) EXPECT_EQ(handle, -1);
    EXPECT_EQ(keys[0], 42);
    EXPECT_EQ(pad.X, 0x5A5A5A5A);
}

// KitInit in a child process with this environment (nullptr: unset), as a
// program started from a terminal would run it: its result and what it said.
struct ChildInit {
    int result;
    std::string said;
};
ChildInit InitInChild(const char* display, const char* driver) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 2);
        unsetenv("WAYLAND_DISPLAY");
        SetOrUnsetEnv("DISPLAY", display);
        SetOrUnsetEnv("SDL_VIDEODRIVER", driver);
        ChangeWindowMode(1);
        int result = KitInit();
        KitShutdown();
        _exit(result < 0 ? 1 : 0);  // _exit: the leaks of SDL's video libraries are not ours
    }
    close(fds[1]);
    ChildInit out = {-1, ""};
    char buffer[256];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.said.append(buffer, (size_t)n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    out.result = WIFEXITED(status) ? -WEXITSTATUS(status) : -99;
    return out;
}

// With no display SDL falls back to a driver that shows nothing: the kit
// refuses it unless it was asked for by name, as tests and benchmarks do.
TEST(KitLifecycle, InitFailsWithoutADisplayAndSaysWhy) {
    UseHeadlessDrivers();
    struct Case {
        const char* name;
        const char* display;
        const char* driver;
        bool starts;
    };
    const Case cases[] = {
        {"nothing set", nullptr, nullptr, false},
        {"an empty driver", nullptr, "", false},
        {"a display that does not answer", ":9999", nullptr, false},
        {"no such driver", nullptr, "no-such-driver", false},
        {"offscreen asked for", nullptr, "offscreen", true},
        {"dummy asked for", nullptr, "dummy", true},
        {"dummy asked for with a display", ":9999", "dummy", true},
    };
    const std::string reason = "kit_tests: no display: set DISPLAY or run under X";
    for (const Case& c : cases) {
        ChildInit run = InitInChild(c.display, c.driver);
        EXPECT_EQ(run.result, c.starts ? 0 : -1) << c.name << ": " << run.said;
        if (c.starts) continue;
        EXPECT_NE(run.said.find(reason), std::string::npos) << c.name << ": " << run.said;
    }
}

// SIGINT, SIGTERM or SIGHUP while a program loads, before it first processes
// the window's messages, closes it there: korvel ends at its first frame.
TEST(KitLifecycle, ATerminationRequestBeforeTheFirstMessagesCloses) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        pid_t pid = fork();
        if (pid == 0) {
            UseHeadlessDrivers();
            signal(sig, SIG_DFL);  // as a program started from a terminal has it
            ChangeWindowMode(1);
            if (KitInit() != 0) _exit(2);
            kill(getpid(), sig);
            _exit(ProcessMessages() != 0 ? 0 : 1);  // _exit: SDL's leaks are not ours
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << strsignal(sig) << ": status " << status;
    }
}

// A termination request that comes while requests are held waits for the
// release, then acts as it would have: here, with no handler, it ends the
// process. Nothing between the two calls is cut short.
TEST(KitLifecycle, AHeldTerminationRequestActsOnlyOnceReleased) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        pid_t pid = fork();
        if (pid == 0) {
            const struct rlimit noCore = {0, 0};
            setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT leaves no core behind
            signal(sig, SIG_DFL);
            if (HoldTerminationRequests() != 0) _exit(2);
            if (HoldTerminationRequests() == 0) _exit(3);  // holds do not nest
            kill(getpid(), sig);
            const char mark = 'x';
            if (write(done[1], &mark, 1) != 1) _exit(4);
            ReleaseTerminationRequests();
            _exit(0);
        }
        close(done[1]);
        char mark = 0;
        EXPECT_EQ(read(done[0], &mark, 1), 1) << strsignal(sig) << ": the held work was cut short";
        close(done[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << strsignal(sig) << ": status " << status;
    }
}

using KitRunningLifecycle = KitRunning;

TEST_F(KitRunningLifecycle, HandleMinusOneDoesNothing) {
    int w = 7, h = 9;
    EXPECT_EQ(DrawImage(0, 0, -1, 1), -1);
    EXPECT_EQ(DrawStretchedImage(0, 0, 9, 9, -1, 1), -1);
    EXPECT_EQ(DrawRotatedImage(9, 9, 1, 0, -1, 1, 0), -1);
    EXPECT_EQ(GetImageSize(-1, &w, &h), -1);
    EXPECT_EQ(DrawFontString(0, 0, "abc", 0xFFFFFF, -1, 0), -1);
    EXPECT_EQ(GetFontStringWidth("abc", -1), -1);
    EXPECT_EQ(PlaySound(-1, KitPlayBack, 1), -1);
    EXPECT_EQ(StopSound(-1), -1);
    EXPECT_EQ(SetSoundVolume(10, -1), -1);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
    EXPECT_EQ(CountInk(), 0);
}

TEST_F(KitRunningLifecycle, MessagesReportTheClosedWindow) {
    EXPECT_EQ(ProcessMessages(), 0);
    EXPECT_EQ(ProcessMessages(), 0);
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_NE(ProcessMessages(), 0);
    EXPECT_NE(ProcessMessages(), 0);  // stays closed
}

TEST_F(KitRunningLifecycle, ClearFlipAndDrawTarget) {
    // No accelerated renderer on the dummy driver: the software one stands in.
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(g_kit.renderer, &info), 0);
    EXPECT_STREQ(info.name, "software");
    DrawBox(0, 0, 640, 480, 0xFFFFFF, 1);
    EXPECT_EQ(FlipScreen(), 0);
    EXPECT_EQ(ClearScreen(), 0);
    EXPECT_EQ(CountInk(), 0);
    EXPECT_EQ(SetDrawTarget(5), -1);
}

TEST(KitIcon, IconIsLookedUpInTheProgramsTable) {
    UseHeadlessDrivers();
    EXPECT_EQ(SetWindowIcon(333), 0);  // before init: recorded
    EXPECT_EQ(SetWindowIcon(334), -1);
    EXPECT_EQ(SetWindowCaption("Project KORVEL"), 0);
    ChangeWindowMode(1);
    ASSERT_EQ(KitInit(), 0);
    EXPECT_STREQ(SDL_GetWindowTitle(g_kit.window), "Project KORVEL");
    EXPECT_EQ(SetWindowCaption("スクリーン設定"), 0);
    EXPECT_STREQ(SDL_GetWindowTitle(g_kit.window), "スクリーン設定");
    EXPECT_EQ(SetWindowIcon(333), 0);
    // A caption too long is cut before the character that does not fit.
    std::string longCaption(85, 'a');
    for (int i = 0; i < 100; i++) longCaption += "設";
    SetWindowCaption(longCaption.c_str());
    EXPECT_EQ(std::string(SDL_GetWindowTitle(g_kit.window)), longCaption.substr(0, 85 + 3 * 56));
    KitShutdown();
}

TEST(KitWindowMode, FullScreenByDefaultWindowAfterChangeWindowMode) {
    UseHeadlessDrivers();
    struct Case {
        int windowed;
        Uint32 flag;
    };
    const Case cases[] = {{0, SDL_WINDOW_FULLSCREEN_DESKTOP}, {1, SDL_WINDOW_RESIZABLE}};
    for (const Case& c : cases) {
        ChangeWindowMode(c.windowed);
        ASSERT_EQ(KitInit(), 0);
        EXPECT_TRUE(SDL_GetWindowFlags(g_kit.window) & c.flag) << c.windowed;
        KitShutdown();
    }
}

}  // namespace

namespace {

// The window's own pixels after a flip (the software renderer draws into
// the window surface).
uint32_t WindowPixel(int x, int y) {
    SDL_Surface* surface = SDL_GetWindowSurface(g_kit.window);
    if (!surface || x >= surface->w || y >= surface->h) return 0xDEADBEEF;
    uint32_t raw = *(uint32_t*)((uint8_t*)surface->pixels + y * surface->pitch + x * 4);
    Uint8 r, g, b;
    SDL_GetRGB(raw, surface->format, &r, &g, &b);
    return (uint32_t)r << 16 | (uint32_t)g << 8 | b;
}

TEST_F(KitRunningLifecycle, FlipShowsTheScreenLetterboxedInTheWindow) {
    struct Case {
        int w, h;
        int x, y;
        uint32_t expected;
    };
    // A red pixel at (10, 10) of the screen, white below the screen's middle row.
    DrawPixel(10, 10, 0xFF0000);
    DrawBox(0, 240, 640, 480, 0xFFFFFF, 1);
    const Case cases[] = {
        {640, 480, 10, 10, 0xFF0000},    {640, 480, 11, 10, 0x000000},
        {1280, 960, 20, 20, 0xFF0000},  // twice the size
        {1280, 960, 21, 21, 0xFF0000},   {1280, 960, 22, 20, 0x000000},
        {1280, 480, 330, 10, 0xFF0000},                                  // bars left and right
        {1280, 480, 100, 400, 0x000000},                                 // inside the bar
        {1280, 480, 400, 400, 0xFFFFFF}, {640, 960, 10, 250, 0xFF0000},  // bars above and below
        {640, 960, 10, 100, 0x000000},
    };
    for (const Case& c : cases) {
        SDL_SetWindowSize(g_kit.window, c.w, c.h);
        ProcessMessages();
        ASSERT_EQ(FlipScreen(), 0);
        EXPECT_EQ(WindowPixel(c.x, c.y), c.expected) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
    }
}

TEST_F(KitRunningLifecycle, EveryChangeOfTheScreenIsShownAtTheNextFlip) {
    // An unchanged screen is not shown again; any change, down to the last
    // pixel and back to an earlier picture, is.
    struct Case {
        int x, y;
        uint32_t colour;
    };
    const Case cases[] = {
        {10, 10, 0xFF0000}, {10, 10, 0x00FF00},   {10, 10, 0xFF0000},
        {10, 10, 0xFF0000}, {639, 479, 0xFFFFFF}, {0, 0, 0x0000FF},
    };
    for (const Case& c : cases) {
        DrawPixel(c.x, c.y, c.colour);
        ASSERT_EQ(FlipScreen(), 0);
        EXPECT_EQ(WindowPixel(c.x, c.y), c.colour) << c.x << "," << c.y;
    }
}

}  // namespace

namespace {

// Runs a program's flips through the cap on a simulated clock: work(k) is the
// time from flip k to the program's next flip (its own pacing included).
struct CapRun {
    std::vector<double> at;  // when each flip was shown
    int sleeps;              // flips the cap made wait
};
CapRun RunCap(int flips, double (*work)(int k, double now)) {
    double next = 0.0, now = 1000.0;
    CapRun run = {{}, 0};
    for (int k = 0; k < flips; k++) {
        int wait = KitFlipDelayMs(&next, now);
        if (wait > 0) run.sleeps++;
        now += wait;
        run.at.push_back(now);
        now += work(k, now);
    }
    return run;
}

constexpr int StallFrame = 130;  // early in korvel's third window
double g_stallMs;

// korvel's own pacing: frame k + 1 starts at floor(1000 (k + 1) / 60) ms
// after its window opened, and draws for a few ms; a frame that ends late
// does not sleep.
double KorvelFrame(int k, double now) {
    double windowStart = 1000.0 + 1000.0 * (k / 60);
    double due = windowStart + (1000 * (k % 60 + 1)) / 60;
    double work = 0.3 * (k % 7) + (k == StallFrame ? g_stallMs : 0.0);
    return work + (due > now + work ? due - now - work : 0.0);
}
double Spin(int k, double) { return 0.2 + (k == StallFrame ? g_stallMs : 0.0); }

TEST(KitFlipCap, NeverSlowsAProgramThatPacesItselfAndCapsOneThatDoesNot) {
    // A stall of up to a second is made up at once after it; what is longer
    // than a second is lost. korvel makes up only what its window can hold.
    struct Case {
        double stallMs;
        bool korvelMakesItUp;
        double spanMs;  // of flips 120 to 720 of a program that does not pace itself
    };
    const Case cases[] = {
        {0.0, true, 10000.0}, {300.0, true, 10000.0}, {700.0, true, 10000.0}, {2000.0, false, 11000.0}};
    for (const Case& c : cases) {
        g_stallMs = c.stallMs;
        if (c.korvelMakesItUp) {
            CapRun korvel = RunCap(600, KorvelFrame);
            EXPECT_EQ(korvel.sleeps, 0) << c.stallMs;
            EXPECT_NEAR(korvel.at[599] - korvel.at[0], 10000.0 - 1000.0 / 60, 3.0) << c.stallMs;
        }
        CapRun spin = RunCap(721, Spin);
        EXPECT_NEAR(spin.at[720] - spin.at[120], c.spanMs, 2 * 1000.0 / 60) << c.stallMs;
    }
}

}  // namespace
