// korvel's heaviest play frame: a full bullet pool holding a laser column, the
// boss firing its next column into it, three full enemy groups, every star
// and the HUD. Times the frame's logic alone (every update step of the play
// frame, in its order, without its draws) and the whole frame drawn on the
// software renderer, each on Google Benchmark with repetitions.
//
//   korvel_play_bench [benchmark flags] [RUN_DIR]
//
// Runs headless (dummy video and audio) in RUN_DIR, where the material and
// the enemy data lie. Every measured frame starts from the same saved state;
// only the frame itself is timed.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "game/background.h"
#include "game/blade.h"
#include "game/boss.h"
#include "game/bullets.h"
#include "game/enemies.h"
#include "game/formations.h"
#include "game/frame.h"
#include "game/graphics.h"
#include "game/player.h"
#include "game/state.h"
#include "game/title.h"
#include "kit/kit.h"

#ifndef KORVEL_DEFAULT_RUN_DIR
#define KORVEL_DEFAULT_RUN_DIR "."
#endif

namespace {

constexpr int Repetitions = 5;
constexpr double MinSeconds = 0.5;

// The game's whole changing state, as the owner keeps it.
RunState g_savedRun;
PlayState g_savedPlay;
BackdropState g_savedBackdrop;
ScreenState g_savedScreens;

void Save() {
    g_savedRun = g_run;
    g_savedPlay = g_play;
    g_savedBackdrop = g_backdrop;
    g_savedScreens = g_screens;
}

void Restore() {
    g_run = g_savedRun;
    g_play = g_savedPlay;
    g_backdrop = g_savedBackdrop;
    g_screens = g_savedScreens;
}

void PlaceGroup(int slot, int formation, double lift) {
    EnemyGroup& group = g_groups[slot];
    group.Active = 1;
    g_formationInits[formation](group);
    for (Enemy& m : group.Members) {
        m.Y += lift;
        m.HitY = m.Y;
    }
    g_groupCount += 1;
}

// Two nine-member formations on screen, the boss sweeping under its lasers,
// and a pool filled to the last record.
void BuildWorstFrame() {
    StartNewGame();
    g_player.Score = 150000;
    g_background.Phase = PhaseBossFight;
    PlaceGroup(0, 0, 250.0);
    PlaceGroup(1, 2, 300.0);
    PlaceGroup(2, BossType, 0.0);
    Enemy& boss = g_groups[2].Members[0];
    boss.Y = boss.H / 2 + 5;
    boss.HitY = boss.Y;
    boss.BossTimer = 700;
    boss.Mode = ModeLaser;
    FireLaserColumn(boss.X, boss.Y, -3.3, boss.Power, &g_bulletGraphs[3], 16.0);
    for (int i = 0; g_bulletCount < BulletPoolSize; ++i) {
        Bullet b{};
        b.X = (i * 37) % 640;
        b.Y = (i * 53) % 400;
        b.Vx = 0.5;
        b.Vy = 1.0;
        b.Kind = BulletNormal;
        b.Power = 150.0;
        b.Graph = &g_bulletGraphs[i % 6];
        b.R = 8.0;
        SpawnBullets(&b, 1);
    }
    g_player.Defence = 1.0e6;  // hit and shaken, never killed
}

// Each iteration restores the saved frame untimed, then times one frame.
template <typename F>
void TimeFrames(benchmark::State& state, F frame) {
    for (auto _ : state) {
        Restore();
        const auto start = std::chrono::steady_clock::now();
        frame();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void LogicAlone(benchmark::State& state) {
    TimeFrames(state, [] { RunPlayFrame(false); });
}

void Drawn(benchmark::State& state) {
    TimeFrames(state, [] {
        ClearScreen();
        RunPlayScene();
    });
}

void Register(const char* name, void (*fn)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, fn)
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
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
    const char* runDir = argc > 1 ? argv[1] : KORVEL_DEFAULT_RUN_DIR;
    if (chdir(runDir) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", runDir);
        return 1;
    }
    if (StartKorvel() != StartReady) return 1;
    BuildWorstFrame();
    Save();
    std::printf("worst play frame: %d live bullets, %d groups, %d stars\n", g_bulletCount, g_groupCount, StarCount);
    std::printf("goals: logic alone below 0.1 ms (100 us), drawn below 3 ms (3000 us)\n");
    Register("play_frame_logic_alone", LogicAlone);
    Register("play_frame_drawn", Drawn);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    KitShutdown();
    return 0;
}
