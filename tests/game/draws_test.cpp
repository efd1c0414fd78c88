// Drawing changes nothing: every draw function leaves the game's whole state
// as it found it, and a play frame run without its draws leaves the game
// exactly where the whole frame does, with the same sounds and random draws.
// The state below is one in which every step that sits between two draws has
// work to do: a burst and an explosion at their last step, a group retiring
// with another behind it, bursting bullets and a laser, the music fade.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/background.h"
#include "game/blade.h"
#include "game/bullets.h"
#include "game/enemies.h"
#include "game/frame.h"
#include "game/init.h"
#include "game/player.h"
#include "game/state.h"
#include "game/title.h"
#include "tests/double/kit_double.h"
#include "tests/game/game_dir.h"
#include "tests/game/program_start.h"
#include "tests/game/state_digest.h"

namespace {

void PutGroup(int slot, int type, int members, double y) {
    EnemyGroup& group = g_groups[slot];
    group.Active = 1;
    group.MemberCount = group.AliveCount = members;
    for (int k = 0; k < members; ++k) {
        group.Members[k] = g_enemyTypes[type];
        group.Members[k].X = group.Members[k].HitX = 100.0 + 60.0 * k;
        group.Members[k].Y = group.Members[k].HitY = y;
    }
    g_groupCount += 1;
}

Bullet Shot(double x, double y, int32_t kind) {
    Bullet b{};
    b.X = x;
    b.Y = y;
    b.Vy = 1.0;
    b.Kind = kind;
    b.Power = 150.0;
    b.Graph = &g_bulletGraphs[kind == BulletLaser ? 3 : 4];
    b.R = kind == BulletLaser ? 16.0 : 8.0;
    return b;
}

// The kit calls that are not draws, in their order.
std::vector<std::string> Effects() {
    std::vector<std::string> out;
    for (const kd::Call& c : kd::g.calls) {
        switch (c.op) {
        case kd::Op::PlaySound:
        case kd::Op::StopSound:
        case kd::Op::SetSoundVolume:
        case kd::Op::GetRandom:
            out.push_back(std::to_string(static_cast<int>(c.op)) + " " + std::to_string(c.i[0]) + " " +
                          std::to_string(c.i[1]));
            break;
        default: break;
        }
    }
    return out;
}

class Draws : public ::testing::Test {
protected:
    void SetUp() override {
        ResetToProgramStart();
        ASSERT_TRUE(EnterGameDir("draws", true)) << NoEnemyData;
        ASSERT_TRUE(InitGame());
        StartNewGame();
        g_player.Score = 100000;  // the tint is full: the music fade begins
        g_player.State = PlayerDying;
        g_player.BurstFrame = 4.75;  // the burst's last step ends the game
        g_player.Special = SpecialDiving;
        PutGroup(0, 0, 1, 200.0);
        g_groups[0].Members[0].State = EnemyExploding;
        g_groups[0].Members[0].BurstFrame = 4.75;  // its group retires
        PutGroup(1, 1, 3, 150.0);
        const Bullet shots[] = {Shot(300.0, 200.0, BulletNormal), Shot(320.0, 220.0, BulletNormal),
                                Shot(340.0, 100.0, BulletLaser)};
        SpawnBullets(shots, 3);
        g_bullets[1].State = BulletBursting;
        g_bullets[1].BurstFrame = 4.5;
        kd::g.calls.clear();
    }
    void TearDown() override { LeaveGameDir(); }

    // The frame's start, kept here (the fixture lives on the heap).
    RunState run_;
    PlayState play_;
    BackdropState backdrop_;
};

TEST_F(Draws, EachDrawLeavesTheStateAsItFoundIt) {
    struct Case {
        const char* name;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"background", [] { DrawBackground(g_background); }},
        {"enemy", [] { DrawEnemy(g_groups[0].Members[0]); }},
        {"blade", [] { DrawBlade(g_blade); }},
        {"player", [] { DrawPlayer(g_player); }},
        {"score and time",
         [] {
             DrawScoreDisplay(g_player.Score);
             DrawTimeDisplay(g_player.ElapsedFrames);
         }},
    };
    for (const Case& c : cases) {
        kd::g.calls.clear();
        const uint64_t before = DigestGameState();
        c.draw();
        EXPECT_EQ(DigestGameState(), before) << c.name;
        EXPECT_FALSE(kd::g.calls.empty()) << c.name << " drew nothing";
    }
}

TEST_F(Draws, PlayFrameWithoutDrawsEndsWhereTheWholeFrameEnds) {
    run_ = g_run;
    play_ = g_play;
    backdrop_ = g_backdrop;
    const kd::State kit = kd::g;

    RunPlayFrame(true);
    const uint64_t drawn = DigestGameState();
    const std::vector<std::string> drawnEffects = Effects();
    EXPECT_EQ(g_scene, SceneGameOver);
    EXPECT_EQ(g_groupCount, 1);
    EXPECT_GT(kd::CountOf(kd::Op::DrawImage), 0);

    g_run = run_;
    g_play = play_;
    g_backdrop = backdrop_;
    kd::g = kit;
    RunPlayFrame(false);
    EXPECT_EQ(DigestGameState(), drawn);
    EXPECT_EQ(Effects(), drawnEffects);
    EXPECT_EQ(kd::CountOf(kd::Op::DrawImage) + kd::CountOf(kd::Op::DrawStretchedImage), 0);
}

}  // namespace
