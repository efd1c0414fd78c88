// Whole games on the test double: from the title through a new game played
// by the computer player to the boss, its death, the clear scene and back to
// the title; then a game lost to the enemies' bullets, the game-over scene
// and back. The bullet pool and the enemy groups keep their invariants in
// every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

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

namespace {

// One pass of the frame loop's body, without the pacing and the rate text.
void RunOneFrame() {
    UpdatePadInput();
    g_heldCopy = g_heldMask;
    switch (g_scene) {
    case SceneGameOver: RunGameOverScene(); break;
    case SceneTitle: RunTitleScene(); break;
    case SceneCredits: RunCreditsScene(); break;
    case ScenePlay: RunPlayScene(); break;
    case SceneClear: RunClearScene(); break;
    }
}

// The pool and group invariants, as they stand between frames.
::testing::AssertionResult InvariantsHold() {
    int live = 0;
    for (int i = 0; i < BulletPoolSize; ++i) {
        if (g_bullets[i].State == BulletFree) continue;
        ++live;
        if (i >= g_bulletCount) {
            return ::testing::AssertionFailure() << "live bullet " << i << " behind the count " << g_bulletCount;
        }
    }
    if (live != g_bulletCount) {
        return ::testing::AssertionFailure() << live << " live bullets, count " << g_bulletCount;
    }
    int active = 0;
    int formations = 0;
    for (int s = 0; s < GroupSlotCount; ++s) {
        const EnemyGroup& group = g_groups[s];
        int alive = 0;
        for (const Enemy& m : group.Members) alive += m.State != EnemyDead;
        if (!group.Active) {
            if (alive) return ::testing::AssertionFailure() << "inactive slot " << s << " has members";
            continue;
        }
        if (s != active) return ::testing::AssertionFailure() << "active slot " << s << " after a gap";
        ++active;
        if (group.Members[0].Think != ThinkBoss) ++formations;
        if (alive != group.AliveCount || alive == 0) {
            return ::testing::AssertionFailure()
                   << "slot " << s << " AliveCount " << group.AliveCount << " for " << alive << " members";
        }
    }
    if (active != g_groupCount) {
        return ::testing::AssertionFailure() << active << " active slots, count " << g_groupCount;
    }
    if (formations > 2) return ::testing::AssertionFailure() << formations << " random formations";
    return ::testing::AssertionSuccess();
}

void Hold(int key, bool down) { kd::g.keys[key] = down ? 1 : 0; }

void ReleaseAll() {
    for (unsigned char& k : kd::g.keys) k = 0;
}

// A fresh decide press on screens that count it in SpecialCount.
void PressDecideAfterRelease() { Hold(KeyZ, g_player.SpecialCount == 0 && !kd::g.keys[KeyZ]); }

class PlaythroughTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetToProgramStart();
        kd::g.recording = false;
        ASSERT_TRUE(EnterGameDir("playthrough", true)) << NoEnemyData;
        ASSERT_TRUE(InitGame());
    }
    void TearDown() override { LeaveGameDir(); }

    // Runs frames until the scene is reached or the limit passes; checks the
    // invariants after every frame. Returns the frames run, or -1.
    template <typename Autopilot>
    int RunUntil(Scene scene, int limit, Autopilot autopilot) {
        for (int frame = 1; frame <= limit; ++frame) {
            autopilot();
            RunOneFrame();
            EXPECT_TRUE(InvariantsHold()) << "frame " << frame << " scene " << g_scene;
            if (::testing::Test::HasFailure()) return -1;
            if (g_scene == scene) return frame;
        }
        return -1;
    }
};

TEST_F(PlaythroughTest, ToTheBossThroughTheClearAndBackThenAGameLost) {
    ASSERT_GT(RunUntil(ScenePlay, 10, PressDecideAfterRelease), 0);
    ReleaseAll();
    // The bullets still hit and shake the player but deal no damage: this run
    // is about the way through the stage, not about surviving it.
    g_player.Defence = 1.0e6;

    // Nothing else is set by hand: the computer player climbs to the boss
    // score, cutting the chasers down with the special attack, meets the boss
    // and kills it, which clears the stage. It takes under two minutes.
    const int PlayLimit = 60 * 60 * 5;
    int frames = 0;
    int bossFrame = 0;
    const int played = RunUntil(SceneClear, PlayLimit, [&] {
        if (!bossFrame && FindBoss()) bossFrame = frames;  // placed in the frame just run
        ++frames;
        HuntStep();
    });
    std::printf("boss met after %d frames (%.1f s), stage cleared after %d frames (%.1f s)\n", bossFrame,
                bossFrame / 60.0, played, played / 60.0);
    ASSERT_GT(played, 0) << "score " << g_player.Score << " phase " << g_background.Phase;
    EXPECT_GT(bossFrame, 0);
    EXPECT_GE(g_player.Score, 200000);
    EXPECT_EQ(g_background.Phase, PhaseCleared);

    ReleaseAll();
    const int cleared = RunUntil(SceneTitle, 300, [] { Hold(KeyZ, g_clearFrames >= 100); });
    EXPECT_EQ(cleared, 121);  // the decide counts from the 121st clear frame
    ReleaseAll();

    // A new game with nobody at the controls ends in the game-over scene.
    ASSERT_GT(RunUntil(ScenePlay, 10, PressDecideAfterRelease), 0);
    ReleaseAll();
    EXPECT_EQ(g_player.Defence, 128.0);
    const int lost = RunUntil(SceneGameOver, 60 * 60 * 30, [] {});
    ASSERT_GT(lost, 0) << "hp " << g_player.Hp;
    EXPECT_EQ(g_player.State, PlayerDead);
    ASSERT_GT(RunUntil(SceneTitle, 10, [] { Hold(KeyZ, true); }), 0);
}

}  // namespace
