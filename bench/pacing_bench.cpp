// korvel's frame pacing on a real X display (run it under Xvfb): the real
// frame loop, 600 frames of play after a second on the title, each frame
// timed where the loop hands over to the next. Prints the mean interval, the
// spread, the worst lateness against the 1000/60 ms slot, the peak resident
// memory of the process and the mixer's underruns (the music streams while
// it plays; the audio device is SDL's dummy one, which runs in real time).
//
//   korvel_pacing_bench [RUN_DIR]
//
// The full-screen question is skipped (it would wait for an answer): the
// game runs in its window, as after "No".
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/frame.h"
#include "game/init.h"
#include "game/player.h"
#include "game/title.h"
#include "kit/kit.h"
#include "kit/kit_internal.h"
#include "kit/mixer.h"

#ifndef KORVEL_DEFAULT_RUN_DIR
#define KORVEL_DEFAULT_RUN_DIR "."
#endif

namespace {

constexpr int TitleFrames = 60;
constexpr int Frames = 600;
constexpr double SlotMs = 1000.0 / 60.0;
constexpr int SkipExitCode = 77;

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Peak resident set of this process in KiB, from /proc.
long PeakResidentKiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atol(line + 6);
    }
    std::fclose(f);
    return kib;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "korvel_pacing_bench needs an X display: run it under Xvfb\n");
        return SkipExitCode;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const char* runDir = argc > 1 ? argv[1] : KORVEL_DEFAULT_RUN_DIR;
    if (chdir(runDir) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", runDir);
        return 1;
    }
    SetWindowCaption("Project KORVEL");
    ChangeWindowMode(1);
    if (KitInit() < 0) return 1;
    SetDrawTarget(KitBackBuffer);
    if (!InitGame()) return 1;
    SDL_RendererInfo info;
    SDL_GetRendererInfo(g_kit.renderer, &info);

    for (int i = 0; i < TitleFrames; ++i) RunFrame();
    StartNewGame();
    g_player.Defence = 1.0e6;  // nobody plays: keep the game in play, not over

    std::vector<double> ends(Frames + 1);
    ends[0] = NowMs();
    for (int k = 1; k <= Frames; ++k) {
        if (!RunFrame()) {
            std::fprintf(stderr, "the loop ended after %d frames\n", k - 1);
            return 1;
        }
        ends[k] = NowMs();
    }
    std::vector<double> intervals;
    for (int k = 1; k <= Frames; ++k) intervals.push_back(ends[k] - ends[k - 1]);
    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    const double mean = (ends[Frames] - ends[0]) / Frames;
    const double worst = sorted.back();
    const int worstFrame = (int)(std::max_element(intervals.begin(), intervals.end()) - intervals.begin()) + 1;
    int late = 0;
    for (double ms : intervals) late += ms > SlotMs + 1.0;

    std::printf("frame pacing, %d play frames on the %s renderer under X:\n", Frames, info.name);
    std::printf("  mean interval %.3f ms (slot %.3f ms), %.2f frames a second\n", mean, SlotMs, 1000.0 / mean);
    std::printf("  intervals: shortest %.3f, median %.3f, 99th percentile %.3f, longest %.3f ms\n", sorted.front(),
                sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100], worst);
    std::printf(
        "  worst lateness %.3f ms past the slot, frame %d (budget %.2f ms); %d frames"
        " more than 1 ms late\n",
        worst - SlotMs, worstFrame, SlotMs, late);
    std::printf("  the game's own rate display: fps:%.1f\n", (double)g_fps);
    std::printf("  peak resident memory of the process: %.1f MiB\n", PeakResidentKiB() / 1024.0);
    std::printf("  underruns of the streamed music: %ld (goal 0)\n", KitMixUnderruns());
    KitShutdown();
    return 0;
}
