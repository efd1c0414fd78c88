// The bullet pool: spawning into a full pool, the bounds, the burst
// animation, hits on the player, cuts by the blade and the compaction.
#include <gtest/gtest.h>

#include "game/blade.h"
#include "game/bullets.h"
#include "game/graphics.h"
#include "game/player.h"
#include "game/sounds.h"
#include "game/title.h"
#include "tests/double/kit_double.h"
#include "tests/game/program_start.h"

namespace {

// Each test uses a player with 255 HP, 128 defence and 250 Sp, with a hit circle of radius 6 at
// (320, 453).
class BulletsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWithLoadedAssets();
        g_player.State = PlayerNormal;
        g_player.Special = SpecialNone;
        g_player.Hp = 255.0;
        g_player.Defence = 128.0;
        g_player.Sp = 250.0;
        g_player.HitX = 320.0;
        g_player.HitY = 453.0;
        g_player.HitR = 6.0;
        // Blade points out of everybody's way unless a test places them.
        for (BladePoint& p : g_blade.Points) p = BladePoint{-5000.0, -5000.0, 8.0};
    }

    // Template bullets move (1, 2) per frame with power 150 and radius 8.
    static Bullet Template(double x, double y, int kind = BulletNormal) {
        Bullet t{};
        t.X = x;
        t.Y = y;
        t.Vx = 1.0;
        t.Vy = 2.0;
        t.Kind = kind;
        t.Power = 150.0;
        t.Graph = &g_bulletGraphs[4];
        t.R = 8.0;
        return t;
    }

    static void Spawn(double x, double y, int kind = BulletNormal) {
        const Bullet t = Template(x, y, kind);
        SpawnBullets(&t, 1);
    }

    static int Plays(int handle) {
        int n = 0;
        for (const kd::Call& c : kd::CallsOf(kd::Op::PlaySound)) n += c.i[0] == handle;
        return n;
    }

    // Burst tiles drawn, as indexes into g_burnGraphs.
    static std::vector<int> BurnTilesDrawn() {
        std::vector<int> tiles;
        for (const kd::Call& c : kd::CallsOf(kd::Op::DrawStretchedImage)) {
            for (int k = 0; k < BurnTileCount; ++k) {
                // A draw counts as a burst tile when its image handle matches one of the burn
                // tiles.
                if (c.i[4] == g_burnGraphs[k]) tiles.push_back(k);
            }
        }
        return tiles;
    }
};

TEST_F(BulletsTest, FullPoolTakesNothing) {
    for (int i = 0; i < BulletPoolSize; ++i) Spawn(100.0, 100.0);
    ASSERT_EQ(g_bulletCount, BulletPoolSize);
    // A spawn into a full pool is dropped without touching any stored bullet.
    Spawn(5.0, 5.0);
    EXPECT_EQ(g_bulletCount, BulletPoolSize);
    for (const Bullet& b : g_bullets) EXPECT_EQ(b.X, 100.0);
}

TEST_F(BulletsTest, LaserColumnIntoAlmostFullPoolTakesItsTopAndStillSoundsSixtyTimes) {
    for (int i = 0; i < BulletPoolSize - 1; ++i) Spawn(100.0, 100.0);
    kd::g.calls.clear();
    // Only one slot is free, so only the column's top segment at y 50 is stored. The laser sound
    // is still played once for every segment of the column.
    FireLaserColumn(300.0, 50.0, -1.0, 165.0, &g_bulletGraphs[3], 16.0);

    EXPECT_EQ(g_bulletCount, BulletPoolSize);
    const Bullet& laser = g_bullets[BulletPoolSize - 1];
    EXPECT_EQ(laser.Kind, BulletLaser);
    EXPECT_EQ(laser.Y, 50.0);
    EXPECT_EQ(laser.Vx, -1.0);
    EXPECT_EQ(laser.Vy, 25.0);
    EXPECT_EQ(Plays(g_seLaser), LaserColumnLength);
}

TEST_F(BulletsTest, LaserColumnHangsDownAndPinsEveryOldLaserToTheNewX) {
    FireLaserColumn(300.0, 50.0, -1.0, 165.0, &g_bulletGraphs[3], 16.0);
    ASSERT_EQ(g_bulletCount, LaserColumnLength);
    // Segments hang 8 pixels apart below the column's top.
    EXPECT_EQ(g_bullets[59].Y, 50.0 + 8.0 * 59);
    Spawn(10.0, 10.0);  // a normal bullet is not pinned
    g_bullets[3].State = BulletBursting;
    // Every laser already in the pool, a bursting one included, moves to the new column's X. Each
    // keeps its own Vx, and bullets of other kinds are left alone.
    FireLaserColumn(120.0, 60.0, 3.3, 165.0, &g_bulletGraphs[3], 16.0);
    for (int i = 0; i < g_bulletCount; ++i) {
        if (g_bullets[i].Kind == BulletLaser) {
            EXPECT_EQ(g_bullets[i].X, 120.0) << i;
        }
    }
    EXPECT_EQ(g_bullets[60].X, 10.0);
    EXPECT_EQ(g_bullets[0].Vx, -1.0);  // the old ones keep their speed
}

TEST_F(BulletsTest, BoundsAreInsideAndHalfAPixelBeyondIsFreedWithoutMoving) {
    struct Case {
        double x, y;
        bool stays;
    } cases[] = {
        {-240.0, 100.0, true}, {-240.5, 100.0, false}, {880.0, 100.0, true}, {880.5, 100.0, false},
        {100.0, -240.0, true}, {100.0, -240.5, false}, {100.0, 720.0, true}, {100.0, 720.5, false},
    };
    for (const Case& c : cases) {
        SetUp();
        Spawn(c.x, c.y);
        MoveBullets();
        EXPECT_EQ(g_bulletCount, c.stays ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ(g_bullets[0].State, c.stays ? BulletFlying : BulletFree);
        EXPECT_EQ(g_bullets[0].X, c.stays ? c.x + 1.0 : c.x);
        EXPECT_EQ(g_bullets[0].Y, c.stays ? c.y + 2.0 : c.y);
    }
}

TEST_F(BulletsTest, BulletSpawnedAboveTheBoundIsNeverDrawn) {
    Spawn(300.0, -333.0);
    MoveBullets();
    ShowBullets(true);
    CompactBullets();
    EXPECT_EQ(g_bulletCount, 0);
    EXPECT_EQ(kd::CountOf(kd::Op::DrawStretchedImage), 0);
}

// The burst runs for ten shows, with each tile drawn on two frames, (frame - 1) / 2, and the
// bullet is freed on the tenth.
TEST_F(BulletsTest, BurstShowsEachTileInTwoFramesThenFrees) {
    Spawn(300.0, 200.0);
    g_bullets[0].State = BulletBursting;
    for (int frame = 1; frame <= 10; ++frame) {
        kd::g.calls.clear();
        ShowBullets(true);
        const int tile = (frame - 1) / 2;
        EXPECT_EQ(BurnTilesDrawn(), (std::vector<int>{tile, tile})) << "frame " << frame;
        // The bullet's own image lies under the second burst draw.
        EXPECT_EQ(kd::CountOf(kd::Op::DrawStretchedImage), 3);
        EXPECT_EQ(g_bulletCount, frame < 10 ? 1 : 0);
    }
    EXPECT_EQ(g_bullets[0].State, BulletFree);
}

TEST_F(BulletsTest, BurstIsTwiceTheBulletAndLaserBlendsAdditiveThenResets) {
    Spawn(300.0, 200.0, BulletLaser);
    g_bullets[0].R = 16.0;
    g_bullets[0].State = BulletBursting;
    ShowBullets(true);
    const auto draws = kd::CallsOf(kd::Op::DrawStretchedImage);
    ASSERT_EQ(draws.size(), 3u);
    // The burst square spans twice the radius around the bullet, ±32 for radius 16, while the
    // bullet image spans ±16.
    EXPECT_EQ(draws[0].i[0], 300 - 32);
    EXPECT_EQ(draws[0].i[3], 200 + 32);
    EXPECT_EQ(draws[1].i[0], 300 - 16);
    EXPECT_EQ(draws[1].i[4], g_bulletGraphs[4]);
    const auto blends = kd::CallsOf(kd::Op::SetBlendMode);
    ASSERT_EQ(blends.size(), 2u);
    // A laser burst is drawn with additive blending at 255, and the blend mode is then reset to
    // none.
    EXPECT_EQ(blends[0].i[0], KitBlendAdd);
    EXPECT_EQ(blends[0].i[1], 255);
    EXPECT_EQ(blends[1].i[0], KitBlendNone);
    EXPECT_EQ(blends[1].i[1], 0);
}

TEST_F(BulletsTest, CutsCountEveryBladePointTouched) {
    struct Case {
        int kind;
        int special;
        double gainPerPoint;
        int sound;
        int volume;
    } cases[] = {
        {BulletNormal, SpecialNone, 0.15, 3, 140},
        {BulletLaser, SpecialNone, 0.0035, 3, 140},
        {BulletNormal, SpecialDiving, 0.15, 2, 196},
    };
    for (const Case& c : cases) {
        SetUp();
        g_player.Special = c.special;
        Spawn(300.0, 200.0, c.kind);
        // Points 0, 5 and 10 sit at x 300, 308 and 316, each within 8 + 8 of the bullet.
        for (int p = 0; p < 3; ++p) g_blade.Points[p * 5] = BladePoint{300.0 + 8.0 * p, 200.0, 8.0};
        CollideBullets();
        EXPECT_EQ(g_bullets[0].State, BulletBursting);
        double sp = 250.0;
        // The expected Sp is built by repeated addition so that it rounds the same way as the
        // gains.
        for (int p = 0; p < 3; ++p) sp += c.gainPerPoint;
        EXPECT_DOUBLE_EQ(g_player.Sp, sp);
        EXPECT_EQ(Plays(g_seBurn[c.sound]), 3);
        for (const kd::Call& v : kd::CallsOf(kd::Op::SetSoundVolume)) {
            EXPECT_EQ(v.i[0], c.volume);
            EXPECT_EQ(v.i[1], g_seBurn[c.sound]);
        }
    }
}

TEST_F(BulletsTest, CutSpIsCappedAndDeadPlayerCutsNothing) {
    g_player.Sp = 499.9;
    Spawn(300.0, 200.0);
    g_blade.Points[0] = BladePoint{300.0, 200.0, 8.0};
    CollideBullets();
    // The gain is capped at 500.
    EXPECT_EQ(g_player.Sp, 500.0);

    SetUp();
    g_player.State = PlayerDead;
    Spawn(300.0, 200.0);
    g_blade.Points[0] = BladePoint{300.0, 200.0, 8.0};
    CollideBullets();
    EXPECT_EQ(g_bullets[0].State, BulletFlying);
}

TEST_F(BulletsTest, HitOnThePlayer) {
    struct Case {
        double hp, power;
        bool voices;
        double hpAfter;
        int stateAfter;
    } cases[] = {
        {255.0, 100.0, true, 255.0, PlayerHitShake},                                          // power under defence
        {255.0, 128.0, false, 255.0, PlayerHitShake},                                         // power equal to defence
        {100.0, 150.0, true, 78.0, PlayerHitShake},   {22.0, 150.0, true, 0.0, PlayerDying},  // exactly 0 dies
        {10.0, 150.0, false, -12.0, PlayerDying},
    };
    for (const Case& c : cases) {
        SetUp();
        g_voiceOn = c.voices;
        g_player.Hp = c.hp;
        Bullet t = Template(320.0, 439.0);  // touching: 8 + 6 = 14
        t.Power = c.power;
        SpawnBullets(&t, 1);
        kd::g.randomScript = {1};
        CollideBullets();
        EXPECT_EQ(g_player.Hp, c.hpAfter) << c.hp << " " << c.power;
        EXPECT_EQ(g_player.State, c.stateAfter);
        EXPECT_EQ(g_bullets[0].State, BulletFlying);  // it flies on
        if (c.stateAfter == PlayerHitShake) {
            EXPECT_EQ(Plays(g_seHurt), 1);
            EXPECT_EQ(Plays(g_voiceDamage[1]), c.voices ? 1 : 0);
        } else {
            EXPECT_EQ(Plays(g_seDeath), 1);
            EXPECT_EQ(Plays(g_voiceLose[1]), c.voices ? 1 : 0);
            const auto volumes = kd::CallsOf(kd::Op::SetSoundVolume);
            ASSERT_EQ(volumes.size(), 1u);
            EXPECT_EQ(volumes[0].i[0], 255);
            EXPECT_EQ(volumes[0].i[1], g_seCrash);
        }
        EXPECT_EQ(kd::CountOf(kd::Op::GetRandom), c.voices ? 1 : 0);
    }
}

TEST_F(BulletsTest, OnlyTheFirstOfTwoOverlappingBulletsHits) {
    Spawn(320.0, 453.0);
    Spawn(321.0, 453.0);
    // The first hit puts the player in the shaking state, which the next test shows makes the
    // player immune, so the second bullet does nothing.
    CollideBullets();
    EXPECT_EQ(g_player.Hp, 255.0 - (150.0 - 128.0));
    EXPECT_EQ(Plays(g_seHurt), 1);
}

TEST_F(BulletsTest, NoHitWhileOutOfNormalStateOrInTheSpecialAttack) {
    struct Case {
        int state, special;
    } cases[] = {
        {PlayerHitShake, SpecialNone},
        {PlayerDying, SpecialNone},
        {PlayerNormal, SpecialRising},
    };
    for (const Case& c : cases) {
        SetUp();
        g_player.State = c.state;
        g_player.Special = c.special;
        Spawn(320.0, 453.0);
        CollideBullets();
        EXPECT_EQ(g_player.Hp, 255.0);
        EXPECT_EQ(g_player.State, c.state);
    }
}

TEST_F(BulletsTest, CompactionKeepsOrderAndCount) {
    for (int i = 0; i < 8; ++i) Spawn(i, 0.0);
    // The count is set by hand to the number of bullets left alive. Compaction keeps the survivors
    // in order, a bursting one included, and marks every slot after them free.
    for (int i : {0, 1, 3, 4, 6}) g_bullets[i].State = BulletFree;
    g_bulletCount = 3;
    g_bullets[5].State = BulletBursting;
    CompactBullets();
    EXPECT_EQ(g_bulletCount, 3);
    EXPECT_EQ(g_bullets[0].X, 2.0);
    EXPECT_EQ(g_bullets[1].X, 5.0);
    EXPECT_EQ(g_bullets[1].State, BulletBursting);
    EXPECT_EQ(g_bullets[2].X, 7.0);
    for (int i = 3; i < 8; ++i) EXPECT_EQ(g_bullets[i].State, BulletFree) << i;
}

TEST_F(BulletsTest, AimedAndAngledShots) {
    g_player.X = 400.0;
    g_player.Y = 300.0;
    // An aimed shot from (100, 300) at the player at (400, 300) flies along +x at speed 5.5.
    FireAimedShot(100.0, 300.0, &g_bulletGraphs[2], 165.0, 10.0);
    EXPECT_DOUBLE_EQ(g_bullets[0].Vx, 5.5);
    EXPECT_NEAR(g_bullets[0].Vy, 0.0, 1e-12);
    EXPECT_EQ(g_bullets[0].R, 10.0);
    EXPECT_EQ(g_bullets[0].Power, 165.0);
    // Angled shots fly at speed 1.9, with the last argument counting steps of 24 degrees from +x.
    FireAngledShot(0.0, 0.0, &g_bulletGraphs[2], 165.0, 10.0, -3.75);
    FireAngledShot(0.0, 0.0, &g_bulletGraphs[2], 165.0, 10.0, 0.0);
    EXPECT_DOUBLE_EQ(g_bullets[2].Vx, 1.9);
    EXPECT_EQ(g_bullets[2].Vy, 0.0);
    // -3.75 steps of 24 degrees: -90 degrees, straight up the screen.
    EXPECT_NEAR(g_bullets[1].Vx, 0.0, 1e-9);
    EXPECT_NEAR(g_bullets[1].Vy, -1.9, 1e-9);
}

}  // namespace
