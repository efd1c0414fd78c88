// The boss: its set-up, the shooting phase's volleys and moves, the laser
// phase's approach to its height, the sweeps and columns, and its death.
#include <gtest/gtest.h>

#include <cmath>

#include "game/boss.h"
#include "game/bullets.h"
#include "game/enemies.h"
#include "game/formations.h"
#include "game/graphics.h"
#include "game/player.h"
#include "game/sounds.h"
#include "tests/double/kit_double.h"
#include "tests/game/program_start.h"

namespace {

// The boss template is registered with 8000 HP, power 165, Vx -1 and placeholder positions of -1.
// Every member is set alive before InitBoss, so the set-up test can show that InitBoss marks all
// members but the first dead.
class BossTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWithLoadedAssets();
        g_player.State = PlayerNormal;
        g_player.X = 320.0;
        g_player.Y = 445.0;
        Enemy e{};
        e.Kind = KindNeverRemoved;
        e.Hp = e.MaxHp = 8000.0;
        e.Power = 165.0;
        e.X = e.Y = e.BaseX = e.HitX = e.HitY = e.Vx = -1.0;
        e.Graph = &g_enemyGraphs[BossType];
        e.W = 160;
        e.H = 200;
        e.State = EnemyAlive;
        e.Think = ThinkBoss;
        e.Damage = DamageEnemy;
        e.Draw = DrawEnemy;
        g_enemyTypes[BossType] = e;
        group = EnemyGroup{};
        for (Enemy& m : group.Members) m.State = EnemyAlive;
        InitBoss(group);
    }

    Enemy& Boss() { return group.Members[0]; }

    // Puts the boss into its laser phase at its target height.
    void AtLaserHeight(double x) {
        Boss().BossTimer = 600;
        Boss().X = x;
        Boss().Y = 105.0;
        Boss().Mode = ModeLaser;
    }

    int LaserCount() {
        int n = 0;
        for (const Bullet& b : g_bullets) n += b.State != BulletFree && b.Kind == BulletLaser;
        return n;
    }

    EnemyGroup group;
};

TEST_F(BossTest, SetUpPlacesItAboveTheScreen) {
    EXPECT_EQ(group.MemberCount, 1);
    EXPECT_EQ(group.AliveCount, 1);
    EXPECT_EQ(Boss().X, 320.0);
    EXPECT_EQ(Boss().Y, -333.0);
    EXPECT_EQ(Boss().HitX, 320.0);
    EXPECT_EQ(Boss().HitY, -333.0);
    EXPECT_EQ(Boss().Vx, -1.0);
    for (int k = 1; k < GroupMemberCount; ++k) EXPECT_EQ(group.Members[k].State, EnemyDead);
}

// The first volley is placed at y -333, beyond the -240 bound, so MoveBullets frees all four
// bullets before they can be drawn. Volleys then repeat every five frames.
TEST_F(BossTest, FirstVolleyOnTheFifthFrameIsFreedUnseen) {
    for (int frame = 1; frame <= 4; ++frame) ThinkBoss(Boss());
    EXPECT_EQ(g_bulletCount, 0);
    const double x = Boss().X;
    const double y = Boss().Y;
    ThinkBoss(Boss());
    ASSERT_EQ(g_bulletCount, 4);
    // Two aimed from its sides, then the angled pair (index 0: both along +x).
    EXPECT_EQ(g_bullets[0].X, x - 80);
    EXPECT_EQ(g_bullets[1].X, x + 80);
    EXPECT_EQ(g_bullets[0].Y, y);
    // At angle index 0 both angled shots travel along +x at the angled shot speed of 1.9.
    EXPECT_DOUBLE_EQ(g_bullets[2].Vx, 1.9);
    EXPECT_DOUBLE_EQ(g_bullets[3].Vx, 1.9);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_bullets[i].R, 10.0);
        EXPECT_EQ(g_bullets[i].Power, 165.0);
        EXPECT_EQ(g_bullets[i].Graph, &g_bulletGraphs[2]);
    }
    EXPECT_EQ(Boss().ShotIndex, 1.0);
    MoveBullets();
    EXPECT_EQ(g_bulletCount, 0);

    // The next volley's angled pair turns both ways.
    for (int frame = 6; frame <= 10; ++frame) ThinkBoss(Boss());
    EXPECT_DOUBLE_EQ(g_bullets[2].Vy, -g_bullets[3].Vy);
    EXPECT_LT(g_bullets[2].Vy, 0.0);
}

TEST_F(BossTest, ShootingPhaseMoves) {
    g_player.X = 0.0;
    g_player.Y = 0.0;
    struct Case {
        const char* what;
        double x;
        int mode;
        int playerState;
        double xAfter;
        int modeAfter;
    } cases[] = {
        {"turns: 1.2 in, 5.5 out", 150.0, ModeApproach, PlayerNormal, 150.0 - 1.2 + 5.5, ModeRetreat},
        {"exactly 200 away approaches", 200.0, ModeApproach, PlayerNormal, 198.8, ModeApproach},
        {"never flees a dead player", 150.0, ModeApproach, PlayerDead, 148.8, ModeApproach},
        {"exactly 450 away retreats on", 450.0, ModeRetreat, PlayerNormal, 455.5, ModeRetreat},
        {"beyond 450 closes in next", 451.0, ModeRetreat, PlayerNormal, 456.5, ModeApproach},
    };
    for (const Case& c : cases) {
        SetUp();
        g_player.X = 0.0;
        g_player.Y = 0.0;
        g_player.State = c.playerState;
        Boss().X = c.x;
        Boss().Y = 0.0;
        Boss().Mode = c.mode;
        ThinkBoss(Boss());
        EXPECT_DOUBLE_EQ(Boss().X, c.xAfter) << c.what;
        EXPECT_EQ(Boss().Mode, c.modeAfter) << c.what;
        EXPECT_EQ(Boss().HitX, Boss().X);
    }
}

TEST_F(BossTest, LaserPhaseGoesToItsHeightFirst) {
    struct Case {
        double y;
        int frames;
    } cases[] = {{300.0, 36}, {50.0, 10}, {-20.0, 23}};
    for (const Case& c : cases) {
        SetUp();
        Boss().BossTimer = 599;
        Boss().Y = c.y;
        int frames = 0;
        while (Boss().Y != 105.0 && frames < 100) {
            const double before = Boss().Y;
            ThinkBoss(Boss());
            ++frames;
            EXPECT_LE(std::abs(Boss().Y - before), 5.5);
            EXPECT_EQ(Boss().Mode, ModeLaser);
            EXPECT_EQ(LaserCount(), 0);
        }
        EXPECT_EQ(frames, c.frames) << c.y;
        ThinkBoss(Boss());  // the first laser frame
        EXPECT_EQ(LaserCount(), LaserColumnLength) << c.y;
    }
}

TEST_F(BossTest, AtItsHeightOutsideLaserModeItEntersLaserMode) {
    AtLaserHeight(320.0);
    Boss().Mode = ModeApproach;
    // The first call at the right height only switches the mode. The column comes on the next
    // call.
    ThinkBoss(Boss());
    EXPECT_EQ(Boss().Mode, ModeLaser);
    EXPECT_EQ(Boss().X, 320.0);
    ThinkBoss(Boss());
    EXPECT_EQ(LaserCount(), LaserColumnLength);
}

TEST_F(BossTest, FirstColumnTakesTheTemplateSpeedThenTheSweeps) {
    AtLaserHeight(320.0);
    ThinkBoss(Boss());
    ASSERT_EQ(LaserCount(), LaserColumnLength);
    // The first column takes the boss's Vx of -1 from the template, and only afterwards is the
    // sweep speed of -3.3 set.
    EXPECT_EQ(g_bullets[0].Vx, -1.0);
    EXPECT_EQ(g_bullets[0].X, 320.0);
    EXPECT_EQ(g_bullets[0].Graph, &g_bulletGraphs[3]);
    EXPECT_EQ(g_bullets[0].R, 16.0);
    EXPECT_EQ(Boss().Vx, -3.3);
    ThinkBoss(Boss());
    EXPECT_EQ(g_bullets[LaserColumnLength].Vx, -3.3);
    EXPECT_EQ(g_bullets[0].X, 320.0 - 3.3);  // pinned to the boss again
}

TEST_F(BossTest, FiveSweepsThenANewShootingPhase) {
    kd::g.recording = false;
    AtLaserHeight(320.0);
    // 97 moves of 3.3 take the boss from 320 to about -0.1, just past the left edge, which ends
    // the first sweep. 194 moves then take it to about 640.1, past the right edge, which ends the
    // second sweep.
    for (int step = 1; step < 97; ++step) ThinkBoss(Boss());
    EXPECT_EQ(Boss().SweepCount, 0);
    ThinkBoss(Boss());
    EXPECT_EQ(Boss().SweepCount, 1);
    EXPECT_LT(Boss().X, 0.0);
    EXPECT_GT(Boss().X, -0.2);
    for (int step = 1; step < 194; ++step) ThinkBoss(Boss());
    EXPECT_EQ(Boss().SweepCount, 1);
    ThinkBoss(Boss());
    EXPECT_EQ(Boss().SweepCount, 2);
    EXPECT_GT(Boss().X, 640.0);
    EXPECT_EQ(Boss().Vx, 3.3);
    int frames = 0;
    while (Boss().BossTimer != 0 && frames < 1000) {
        ThinkBoss(Boss());
        ++frames;
    }
    // Three more sweeps of 194 frames end the laser phase. The timer and the sweep count go back
    // to 0, and the boss resumes approaching.
    EXPECT_EQ(frames, 194 * 3);
    EXPECT_EQ(Boss().SweepCount, 0);
    EXPECT_EQ(Boss().Mode, ModeApproach);
    EXPECT_LT(Boss().X, 0.0);
    const int lasers = LaserCount();
    ThinkBoss(Boss());
    EXPECT_EQ(Boss().BossTimer, 1);
    EXPECT_EQ(LaserCount(), lasers);  // a shooting frame fires no column
}

TEST_F(BossTest, DeadBossBurstsEveryFlyingBulletIncludingItsOwn) {
    Bullet t{};
    t.X = 100.0;
    t.Y = 100.0;
    t.Kind = BulletNormal;
    t.Graph = &g_bulletGraphs[0];
    t.R = 8.0;
    // The two bullets spawned by the test plus the boss's four-bullet volley on this frame make
    // six. All of them are burst, and a bullet already bursting keeps its BurstFrame.
    SpawnBullets(&t, 1);
    SpawnBullets(&t, 1);
    g_bullets[1].State = BulletBursting;
    g_bullets[1].BurstFrame = 2.5;
    Boss().Hp = 0.0;
    Boss().State = EnemyExploding;
    Boss().Frame = 4;  // this frame fires a volley
    ThinkBoss(Boss());
    ASSERT_EQ(g_bulletCount, 6);
    for (int i = 0; i < g_bulletCount; ++i) EXPECT_EQ(g_bullets[i].State, BulletBursting) << i;
    EXPECT_EQ(g_bullets[1].BurstFrame, 2.5);
}

// Counters that run for as long as the boss lives stop at the int32 limit
// instead of overflowing.
TEST_F(BossTest, ItsCountersStopAtTheInt32Limit) {
    kd::g.recording = false;
    Boss().BossTimer = INT32_MAX;  // a laser phase that never ends
    AtLaserHeight(320.0);
    Boss().BossTimer = INT32_MAX;
    Boss().Frame = INT32_MAX;
    ThinkBoss(Boss());
    // The first call, at the timer limit, still fires lasers, and both counters stay at INT32_MAX
    // instead of wrapping.
    EXPECT_EQ(Boss().BossTimer, INT32_MAX);
    EXPECT_EQ(Boss().Frame, INT32_MAX);
    EXPECT_GT(LaserCount(), 0);

    SetUp();
    Boss().Frame = INT32_MAX;  // shooting phase
    ThinkBoss(Boss());
    EXPECT_EQ(Boss().Frame, INT32_MAX);
    // After InitBoss, one shooting frame raises the timer from 0 to 1.
    EXPECT_EQ(Boss().BossTimer, 1);
}

}  // namespace
