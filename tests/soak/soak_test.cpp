// The soak: korvel's real frame (RunFrame) on the kit's test double for an
// hour of play over several seeds, under random keys and joypads, steered
// through every scene: the title menu, play to the boss and the clear, play
// to the player's death and the game over, the credits, the quit entry. After
// every frame the bullet pool and the enemy groups keep their invariants,
// every position is finite, and the heap holds no more than it did after the
// warm-up.
//
// KORVEL_SOAK_FRAMES sets the total number of frames (default 216000).
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>

#include "game/background.h"
#include "game/blade.h"
#include "game/boss.h"
#include "game/bullets.h"
#include "game/endscenes.h"
#include "game/enemies.h"
#include "game/frame.h"
#include "game/init.h"
#include "game/player.h"
#include "game/title.h"
#include "input/padinput.h"
#include "tests/double/kit_double.h"
#include "tests/game/autopilot.h"
#include "tests/game/game_dir.h"
#include "tests/game/program_start.h"

#if defined(__SANITIZE_ADDRESS__)
#define SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_ASAN 1
#endif
#endif

#ifdef SOAK_ASAN
// From the sanitizer's runtime (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

// ---- heap watch ----------------------------------------------------------------
// Without AddressSanitizer the program counts the blocks that operator new
// hands out and gets back; with it, the sanitizer's own allocator does the
// counting and must keep its operator new.
namespace {
std::atomic<long> g_liveBlocks{0};
}  // namespace

#ifndef SOAK_ASAN
#if defined(__GNUC__) && !defined(__clang__)
// The pair below is matched; GCC cannot see that through the inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
#endif

namespace {

long HeapBytesInUse() {
#ifdef SOAK_ASAN
    return (long)__sanitizer_get_current_allocated_bytes();
#else
    return (long)mallinfo2().uordblks;
#endif
}

// Room for a buffer that the libraries may still enlarge once after the
// warm-up (the test double itself keeps nothing between calls while it does
// not record). Anything that grows with the frames passes this at once.
constexpr long HeapSlackBytes = 4096;

constexpr long DefaultTotalFrames = 216000;
constexpr int SeedCount = 4;
constexpr int WarmUpFrames = 600;
// A game meant to reach the clear is left after this long (the computer
// player alone clears in under two minutes).
constexpr long ClearGiveUpFrames = 60 * 60 * 5;

long TotalFrames() {
    const char* text = std::getenv("KORVEL_SOAK_FRAMES");
    if (!text || !*text) return DefaultTotalFrames;
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    return (*end == '\0' && n > 0) ? n : DefaultTotalFrames;
}

// ---- invariants ------------------------------------------------------------------

bool Finite(double v) { return std::isfinite(v); }

::testing::AssertionResult Fail() { return ::testing::AssertionFailure(); }

::testing::AssertionResult BulletPoolHolds() {
    if (g_bulletCount < 0 || g_bulletCount > BulletPoolSize) {
        return Fail() << "bullet count " << g_bulletCount;
    }
    int live = 0;
    for (int i = 0; i < BulletPoolSize; ++i) {
        const Bullet& b = g_bullets[i];
        if (b.State == BulletFree) continue;
        ++live;
        if (i >= g_bulletCount) return Fail() << "live bullet " << i << " behind " << g_bulletCount;
        if (b.State != BulletFlying && b.State != BulletBursting) {
            return Fail() << "bullet " << i << " state " << b.State;
        }
        if (!Finite(b.X) || !Finite(b.Y) || !Finite(b.Vx) || !Finite(b.Vy) || !Finite(b.R) || !Finite(b.BurstFrame)) {
            return Fail() << "bullet " << i << " at " << b.X << "," << b.Y << " speed " << b.Vx << "," << b.Vy;
        }
        if (!b.Graph) return Fail() << "bullet " << i << " has no picture";
    }
    if (live != g_bulletCount) return Fail() << live << " live bullets, count " << g_bulletCount;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EnemyGroupsHold() {
    if (g_groupCount < 0 || g_groupCount > GroupSlotCount) {
        return Fail() << "group count " << g_groupCount;
    }
    int active = 0;
    int formations = 0;
    for (int s = 0; s < GroupSlotCount; ++s) {
        const EnemyGroup& group = g_groups[s];
        int alive = 0;
        for (int k = 0; k < GroupMemberCount; ++k) {
            const Enemy& m = group.Members[k];
            if (m.State == EnemyDead) continue;
            ++alive;
            if (m.State != EnemyAlive && m.State != EnemyHit && m.State != EnemyExploding) {
                return Fail() << "slot " << s << " member " << k << " state " << m.State;
            }
            if (!Finite(m.X) || !Finite(m.Y) || !Finite(m.Hp) || !Finite(m.HitX) || !Finite(m.HitY) ||
                !Finite(m.ShakeX) || !Finite(m.Vx) || !Finite(m.BurstFrame)) {
                return Fail() << "slot " << s << " member " << k << " at " << m.X << "," << m.Y << " hp " << m.Hp;
            }
            if (!m.Think || !m.Draw || !m.Damage || !m.Graph) {
                return Fail() << "slot " << s << " member " << k << " lacks a function";
            }
        }
        if (!group.Active) {
            if (alive) return Fail() << "inactive slot " << s << " has members";
            continue;
        }
        if (s != active) return Fail() << "active slot " << s << " after a gap";
        ++active;
        if (group.Members[0].Think != ThinkBoss) ++formations;
        if (alive != group.AliveCount || alive == 0) {
            return Fail() << "slot " << s << " AliveCount " << group.AliveCount << " for " << alive;
        }
    }
    if (active != g_groupCount) return Fail() << active << " active slots, count " << g_groupCount;
    if (formations > 2) return Fail() << formations << " random formations";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ActorsHold() {
    const Player& p = g_player;
    if (!Finite(p.X) || !Finite(p.Y) || !Finite(p.Vx) || !Finite(p.Vy) || !Finite(p.ShakeX) || !Finite(p.HitX) ||
        !Finite(p.HitY) || !Finite(p.Hp) || !Finite(p.ElapsedFrames)) {
        return Fail() << "player at " << p.X << "," << p.Y << " hp " << p.Hp;
    }
    if (!(p.Sp >= 0.0 && p.Sp <= PlayerSpMax)) return Fail() << "SP " << p.Sp;
    if (!(p.Hp <= p.MaxHp)) return Fail() << "HP " << p.Hp << " over " << p.MaxHp;
    if (p.Score < 0) return Fail() << "score " << p.Score;
    if (p.State < PlayerDead || p.State > PlayerDying) return Fail() << "player state " << p.State;
    if (!(p.BurstFrame >= 0.0 && p.BurstFrame < 5.0)) return Fail() << "burst " << p.BurstFrame;
    if (!Finite(g_blade.Angle) || !Finite(g_blade.X) || !Finite(g_blade.Y)) {
        return Fail() << "blade angle " << g_blade.Angle;
    }
    for (const BladePoint& bp : g_blade.Points) {
        if (!Finite(bp.X) || !Finite(bp.Y)) return Fail() << "blade point " << bp.X << "," << bp.Y;
    }
    const Background& bg = g_background;
    if (!(bg.Y >= 0.0 && bg.Y < 480.0) || !Finite(bg.Volume)) {
        return Fail() << "background at " << bg.Y << " volume " << bg.Volume;
    }
    if (bg.Phase < PhaseNormal || bg.Phase > PhaseCleared) return Fail() << "phase " << bg.Phase;
    if (g_backgroundBrightness < 128 || g_backgroundBrightness > 255) {
        return Fail() << "tint " << g_backgroundBrightness;
    }
    if (g_scene < SceneGameOver || g_scene > SceneClear) return Fail() << "scene " << g_scene;
    if (g_menuSelection < 0 || g_menuSelection >= MenuItemCount) {
        return Fail() << "menu entry " << g_menuSelection;
    }
    if (g_heldMask < 0 || g_heldMask > 0xFF) return Fail() << "held set " << g_heldMask;
    return ::testing::AssertionSuccess();
}

// ---- the random player --------------------------------------------------------------

// Keys the game reads, and a few it does not. F12 stays out: the quit entry
// of the menu is how the soak ends a "process".
const int g_noiseKeys[] = {KeyLeft, KeyRight,  KeyUp,      KeyDown,    KeyZ,      KeyX,      KeyC, KeySpace,
                           KeyF2,   KeyReturn, KeyNumpad2, KeyNumpad8, KeyLShift, KeyRShift, 0x10, 0x1E};

enum Plan { PlanClear, PlanDie, PlanLeave, PlanWander };

struct Tally {
    long framesIn[5] = {};
    int entered[5] = {};
    int clears = 0;      // play to clear
    int deaths = 0;      // play or clear to game over
    int quits = 0;       // the menu's quit entry ended the loop
    int bossFights = 0;  // games in which the boss appeared
    int maxBullets = 0;
};

struct Soak {
    std::mt19937 rng;
    Plan plan = PlanWander;
    int gamesStarted = 0;
    long gameFrames = 0;
    long planMark = 0;  // frame of the plan's next step
    bool bossSeenThisGame = false;
    int titleTarget = 0;
    int titleVisits = 0;
    Tally tally;

    explicit Soak(unsigned seed) : rng(seed) {}

    int Below(int n) { return (int)(rng() % (unsigned)n); }
    bool Chance(int inN) { return Below(inN) == 0; }

    void Hold(int key, bool down) { kd::g.keys[key] = down ? 1 : 0; }
    void ReleaseAll() { std::memset(kd::g.keys, 0, sizeof kd::g.keys); }
    // A press that the game sees fresh: held one frame, released the next.
    void Tap(int key) { Hold(key, !kd::g.keys[key]); }

    // Keys flip now and then; held runs last a few frames.
    // With pads, the joypads move too (with the built-in assignment a pad
    // can also send the game back to the title).
    void Noise(int flipOneIn, bool pads = true) {
        for (int key : g_noiseKeys) {
            if (Chance(flipOneIn)) kd::g.keys[key] ^= 1;
        }
        if (!pads) return;
        if (Chance(flipOneIn * 4)) kd::g.joypadBits = (int)(rng() & 0xFFF);
        if (Chance(flipOneIn * 4)) kd::g.joypadBitsWithKeys = (int)(rng() & 0xFFF);
        if (Chance(flipOneIn * 8)) kd::g.joypadBits = kd::g.joypadBitsWithKeys = 0;
        if (Chance(flipOneIn * 4)) {
            PadDirectState& pad = kd::g.pads[Below(2)];
            int32_t* axes[] = {&pad.X, &pad.Y, &pad.Z, &pad.Rx, &pad.Ry, &pad.Rz};
            *axes[Below(6)] = Below(3) * 1000 - 1000;
            pad.POV[Below(4)] = Chance(2) ? 0xFFFFFFFFu : (uint32_t)(Below(8) * 4500);
            pad.Buttons[Below(32)] ^= 0x80;
        }
        if (Chance(2000)) kd::g.joypadCount = Below(4);
    }

    void StopPads() {
        kd::g.joypadBits = kd::g.joypadBitsWithKeys = 0;
        for (PadDirectState& pad : kd::g.pads) {
            pad = PadDirectState{};
            for (uint32_t& pov : pad.POV) pov = 0xFFFFFFFFu;
        }
    }

    // ---- title: walk the menu to a chosen entry and decide -------------------------
    void OnTitleEntered() {
        ++titleVisits;
        ReleaseAll();
        StopPads();
        // The first visit shows the credits; later ones mostly start a game.
        const int roll = Below(100);
        if (titleVisits == 1)
            titleTarget = 3;
        else if (roll < 72)
            titleTarget = 0;
        else if (roll < 82)
            titleTarget = 3;
        else if (roll < 90)
            titleTarget = 2;
        else if (roll < 96)
            titleTarget = 1;
        else
            titleTarget = 4;
        kd::g.dateTime.Minute = Below(60);
        kd::g.dateTime.Second = Below(60);
    }

    void SteerTitle() {
        if (Chance(8)) {
            Noise(6);
            return;
        }
        Hold(KeyUp, false);
        Hold(KeyEscape, false);
        if (g_menuSelection != titleTarget) {
            Hold(KeyZ, false);
            Hold(KeySpace, false);
            Tap(KeyDown);
            return;
        }
        Hold(KeyDown, false);
        Tap(Chance(2) ? KeyZ : KeySpace);
        // After the voice entry or the ranking, start a game next.
        if (titleTarget == 1 || titleTarget == 2) {
            if (g_player.SpecialCount == 1) titleTarget = 0;
        }
    }

    // ---- play: one of four plans per game ---------------------------------------------
    void OnGameStarted() {
        ++gamesStarted;
        gameFrames = 0;
        bossSeenThisGame = false;
        ReleaseAll();
        // The first two games of a seed clear the stage and lose it; then any.
        plan = gamesStarted == 1 ? PlanClear : gamesStarted == 2 ? PlanDie : (Plan)Below(4);
        switch (plan) {
        case PlanClear:
            g_player.Defence = 1.0e6;  // shaken by bullets, never hurt
            StopPads();
            planMark = ClearGiveUpFrames;
            break;
        case PlanDie: planMark = 300 + Below(2400); break;
        case PlanLeave: planMark = 60 + Below(3000); break;
        case PlanWander: planMark = 3000 + Below(9000); break;
        }
    }

    void SteerPlay() {
        ++gameFrames;
        if (FindBoss() && !bossSeenThisGame) {
            bossSeenThisGame = true;
            ++tally.bossFights;
        }
        Hold(KeyEscape, false);
        switch (plan) {
        case PlanClear:
            // The computer player, with a hand that slips now and then.
            if (Chance(4))
                Noise(3, false);
            else
                HuntStep();
            Hold(KeyEscape, gameFrames > planMark);  // give up
            break;
        case PlanDie:
            if (gameFrames < planMark) {
                Noise(5, false);
                Hold(KeyEscape, false);
            } else if (gameFrames == planMark) {
                ReleaseAll();
                StopPads();
                g_player.Defence = 0.0;
                if (g_player.Hp > 10.0) g_player.Hp = 10.0;
            } else if (gameFrames > planMark + 20000) {
                Hold(KeyEscape, true);
            }
            break;
        case PlanLeave:
            Noise(5);
            Hold(KeyEscape, gameFrames >= planMark);
            break;
        case PlanWander:
            Noise(4);
            Hold(KeyEscape, gameFrames >= planMark || Chance(20000));
            break;
        }
    }

    // ---- clear, game over, credits ---------------------------------------------------------
    void SteerEndScene() {
        Noise(10);
        Hold(KeyEscape, Chance(300));
        if (Chance(40)) Tap(KeyZ);
    }

    void BeforeFrame() {
        switch (g_scene) {
        case SceneTitle: SteerTitle(); break;
        case ScenePlay: SteerPlay(); break;
        default: SteerEndScene(); break;
        }
    }

    void AfterFrame(Scene before) {
        const Scene now = g_scene;
        ++tally.framesIn[now];
        if (g_bulletCount > tally.maxBullets) tally.maxBullets = g_bulletCount;
        if (now == before) return;
        ++tally.entered[now];
        if (now == SceneTitle) OnTitleEntered();
        if (now == ScenePlay && before == SceneTitle) OnGameStarted();
        if (now == SceneClear) ++tally.clears;
        if (now == SceneGameOver) ++tally.deaths;
    }
};

// ---- the test -----------------------------------------------------------------------

class SoakTest : public ::testing::TestWithParam<unsigned> {
protected:
    // As a fresh process would start, up to its first frame.
    void SetUp() override {
        ResetToProgramStart();
        kd::g.recording = false;
        kd::g.joypadCount = 1;
        kd::g.sleepAdvancesClock = true;
        kd::g.msPerClockRead = 1;
        // The run crosses the wrap of the kit's 31-bit clock.
        kd::g.nowMs = 0x7FFFFFFF - 1000000;
        ASSERT_TRUE(EnterGameDir("soak", true)) << NoEnemyData;
        ASSERT_TRUE(InitGame());
    }
    void TearDown() override { LeaveGameDir(); }
};

TEST_P(SoakTest, AnHourOfRandomPlayCrossesEveryScene) {
    const unsigned seed = GetParam();
    const long frames = TotalFrames() / SeedCount;
    std::srand(seed);  // one formation's drift comes from the runtime's rand
    Soak soak(seed);
    soak.OnTitleEntered();

    long heapBytes = 0;
    long heapBlocks = 0;
    long heapPeak = 0;
    for (long frame = 1; frame <= frames; ++frame) {
        soak.BeforeFrame();
        const Scene before = g_scene;
        if (!RunFrame()) {
            // The quit entry: the process would end here; the soak starts the
            // loop again where it stands.
            ++soak.tally.quits;
            g_run.quitRequested = 0;
        }
        soak.AfterFrame(before);

        ASSERT_TRUE(BulletPoolHolds()) << "seed " << seed << " frame " << frame;
        ASSERT_TRUE(EnemyGroupsHold()) << "seed " << seed << " frame " << frame;
        ASSERT_TRUE(ActorsHold()) << "seed " << seed << " frame " << frame;

        const long bytes = HeapBytesInUse();
        const long blocks = g_liveBlocks.load(std::memory_order_relaxed);
        if (frame == WarmUpFrames) {
            heapBytes = heapPeak = bytes;
            heapBlocks = blocks;
        } else if (frame > WarmUpFrames) {
            if (bytes > heapPeak) heapPeak = bytes;
            ASSERT_LE(bytes, heapBytes + HeapSlackBytes)
                << "seed " << seed << " frame " << frame << " scene " << g_scene;
            ASSERT_EQ(blocks, heapBlocks) << "seed " << seed << " frame " << frame << " scene " << g_scene;
        }
    }

    const Tally& t = soak.tally;
    std::printf(
        "seed %u: %ld frames; title %ld, play %ld, clear %ld, game over %ld, credits %ld;"
        " %d games, %d boss fights, %d clears, %d deaths, %d quits; at most %d bullets;"
        " heap %+ld bytes after the warm-up\n",
        seed, frames, t.framesIn[SceneTitle], t.framesIn[ScenePlay], t.framesIn[SceneClear], t.framesIn[SceneGameOver],
        t.framesIn[SceneCredits], soak.gamesStarted, t.bossFights, t.clears, t.deaths, t.quits, t.maxBullets,
        heapPeak - heapBytes);
    // A short soak (a sanitized build) need not reach every scene.
    if (frames >= 10000) {
        for (Scene s : {SceneTitle, ScenePlay, SceneClear, SceneGameOver, SceneCredits}) {
            EXPECT_GT(t.framesIn[s], 0) << "seed " << seed << " never in scene " << s;
        }
        EXPECT_GT(t.bossFights, 0) << "seed " << seed;
        EXPECT_GT(t.clears, 0) << "seed " << seed;
        EXPECT_GT(t.deaths, 0) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakTest, ::testing::Values(1u, 7u, 2024u, 90210u));

}  // namespace
