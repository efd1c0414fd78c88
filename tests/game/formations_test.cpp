// The five ordinary formations: their set-ups, shot cadences and shots, the
// chaser's turns and the swoop's two mirrored paths.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/bullets.h"
#include "game/enemies.h"
#include "game/formations.h"
#include "game/frame.h"
#include "game/graphics.h"
#include "game/player.h"
#include "game/sounds.h"
#include "game/trig.h"
#include "tests/double/kit_double.h"
#include "tests/game/program_start.h"

namespace {

// Each test starts from freshly loaded assets, a live player at (320, 445), an empty group and one
// template enemy per kind in g_enemyTypes, with its formation's behaviour taken from
// g_formationThinks by kind.
class FormationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWithLoadedAssets();
        g_player.State = PlayerNormal;
        g_player.X = 320.0;
        g_player.Y = 445.0;
        group = EnemyGroup{};
        for (int n = 0; n < EnemyTypeCount; ++n) {
            Enemy e{};
            e.Kind = n;
            e.Hp = e.MaxHp = 300.0;
            // The power differs by kind (150 to 154), so a bullet's Power shows which template its
            // shooter was built from.
            e.Power = 150.0 + n;
            // Setting every coordinate to -1 means any coordinate a set-up forgets to write stays
            // visibly wrong in ExpectPlaced.
            e.X = e.Y = e.BaseX = e.HitX = e.HitY = e.Vx = -1.0;
            e.Graph = &g_enemyGraphs[n];
            e.W = e.H = 32;
            e.State = EnemyAlive;
            e.Think = g_formationThinks[n];
            e.Damage = DamageEnemy;
            e.Draw = DrawEnemy;
            g_enemyTypes[n] = e;
        }
    }

    // Checks both the exact position and that the hit position was set to the same point, so hit
    // tests and drawing agree.
    void ExpectPlaced(int k, double x, double y) {
        const Enemy& m = group.Members[k];
        EXPECT_DOUBLE_EQ(m.X, x) << "member " << k;
        EXPECT_DOUBLE_EQ(m.Y, y) << "member " << k;
        EXPECT_EQ(m.HitX, m.X) << "member " << k;
        EXPECT_EQ(m.HitY, m.Y) << "member " << k;
    }

    EnemyGroup group;
};

// One draw of 100 from a range of 640 - 2*144 = 352 puts the point at x 244 and y -16. Each later
// pair sits one row of 32 further out and up: pair 0/1 at ±32 and y -48, pair 6/7 at ±128 and y
// -16 - 128 = -144.
TEST_F(FormationsTest, VFormationWithA32PixelImage) {
    kd::g.randomScript = {100};
    InitVFormation(group);
    // The first argument of the recorded random call is the range asked for.
    EXPECT_EQ(kd::CallsOf(kd::Op::GetRandom)[0].i[0], 640 - 2 * 144);
    EXPECT_EQ(group.MemberCount, 9);
    EXPECT_EQ(group.AliveCount, 9);
    const double l = 144 + 100;
    ExpectPlaced(8, l, -16.0);
    ExpectPlaced(0, l - 32, -48.0);
    ExpectPlaced(1, l + 32, -48.0);
    ExpectPlaced(6, l - 128, -144.0);
    ExpectPlaced(7, l + 128, -144.0);
    for (const Enemy& m : group.Members) EXPECT_EQ(m.Think, ThinkVFormation);
}

// Wave column: draw 200 is the base x. Each member's base is offset by 20 times the game sine of
// its index times the constant over 9, and members are spaced 32*1.4 = 44.8 apart upward from y 0.
TEST_F(FormationsTest, ColumnsAndChaser) {
    kd::g.randomScript = {200};
    InitWaveColumn(group);
    EXPECT_EQ(group.Members[0].BaseX, 200.0);
    EXPECT_DOUBLE_EQ(group.Members[1].BaseX, GameSin(12.566370616 / 9) * 20.0 + 200.0);
    for (int i = 0; i < 9; ++i) {
        const Enemy& m = group.Members[i];
        EXPECT_EQ(m.Y, (-32 * 1.4) * i) << i;
        EXPECT_EQ(m.HitX, m.X);
    }
    // The first behaviour call keeps the x the set-up gave.
    const double x1 = group.Members[1].X;
    ThinkWaveColumn(group.Members[1]);
    EXPECT_EQ(group.Members[1].X, x1);

    // Re-running SetUp between sub-cases gives each set-up fresh templates, a fresh player and an
    // empty group.
    SetUp();
    kd::g.randomScript = {640};
    InitFastColumn(group);
    // Fast column: all nine members share the drawn x 640 and are spaced 48 apart upward from y 0.
    for (int i = 0; i < 9; ++i) ExpectPlaced(i, 640.0, -48.0 * i);

    SetUp();
    group.Members[5].State = EnemyExploding;  // leftovers of an older group
    kd::g.randomScript = {33};
    InitChaser(group);
    EXPECT_EQ(group.MemberCount, 1);
    EXPECT_EQ(group.AliveCount, 1);
    ExpectPlaced(0, 33.0, -48.0);
    // Only member 0 is live; the other eight, including the one left exploding, are set to dead.
    for (int k = 1; k < 9; ++k) EXPECT_EQ(group.Members[k].State, EnemyDead) << k;
}

// The second draw, out of 10000, picks the side. 0 to 4999 gives Dir -1 starting at x 0, and 5000
// to 10000 gives Dir +1 starting at 640. The first draw, out of 128, is each member's y offset.
// Member 8 starts 256 further out and 307.2 lower.
TEST_F(FormationsTest, SwoopSideByItsDraw) {
    struct Case {
        int d;
        double dir;
    } cases[] = {{0, -1.0}, {4999, -1.0}, {5000, 1.0}, {10000, 1.0}};
    for (const Case& c : cases) {
        SetUp();
        kd::g.randomScript = {20, c.d};
        InitSwoop(group);
        const auto draws = kd::CallsOf(kd::Op::GetRandom);
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0].i[0], 128);
        EXPECT_EQ(draws[1].i[0], 10000);
        for (const Enemy& m : group.Members) {
            EXPECT_EQ(m.Dir, c.dir);
            EXPECT_EQ(m.BaseYOffset, 20.0);
        }
        if (c.dir < 0) {
            ExpectPlaced(0, 0.0, 20.0);
            ExpectPlaced(8, -256.0, 307.2 + 20.0);
        } else {
            ExpectPlaced(0, 640.0, 20.0);
            ExpectPlaced(8, 896.0, 307.2 + 20.0);
        }
    }
}

// Draws 0 and 10000 give the two sides. Stepping both groups in lock-step shows that each pair of
// positions mirrors about x 320 for 200 frames.
TEST_F(FormationsTest, SwoopPathsMirrorEachOther) {
    kd::g.randomScript = {20, 0};
    InitSwoop(group);
    EnemyGroup left = group;
    kd::g.randomScript = {20, 10000};
    kd::g.randomNext = 0;
    InitSwoop(group);
    for (int frame = 0; frame < 200; ++frame) {
        for (int i = 0; i < 9; ++i) {
            ThinkSwoop(left.Members[i]);
            ThinkSwoop(group.Members[i]);
            EXPECT_DOUBLE_EQ(left.Members[i].X + group.Members[i].X, 640.0);
            EXPECT_NEAR(left.Members[i].Y, group.Members[i].Y, 1e-9);
        }
    }
    // Member 0 has run 200 steps of 2.5 along its parabola.
    EXPECT_NEAR(left.Members[0].Y, 0.0046875 * 500.0 * 500.0 + 20.0, 1e-9);
}

// Calls the member's behaviour until the pool grows; returns the call count.
int CallsUntilShot(Enemy& m, int limit = 500) {
    // Returns on the first call that changes g_bulletCount, so a three-bullet volley counts as one
    // call. It returns -1 if nothing is fired within the limit.
    const int before = g_bulletCount;
    for (int call = 1; call <= limit; ++call) {
        m.Think(m);
        if (g_bulletCount != before) return call;
    }
    return -1;
}

// For each index of g_formationInits, the case gives the calls to the first shot, the calls from
// there to the second, and the pool size after the first. Index 3 fires three at once. First
// equals period in every case, so the shot counter starts fresh at set-up. The two draws cover the
// swoop, which needs both.
TEST_F(FormationsTest, FirstAndSecondShots) {
    struct Case {
        int formation, first, period, bullets;
    } cases[] = {
        {0, 31, 31, 1}, {1, 16, 16, 1}, {2, 16, 16, 1}, {3, 101, 101, 3}, {4, 5, 5, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        kd::g.randomScript = {100, 0};
        g_formationInits[c.formation](group);
        Enemy& m = group.Members[0];
        EXPECT_EQ(CallsUntilShot(m), c.first) << c.formation;
        EXPECT_EQ(g_bulletCount, c.bullets);
        EXPECT_EQ(CallsUntilShot(m), c.period) << c.formation;
        // Every bullet carries its shooter's Power.
        for (int i = 0; i < g_bulletCount; ++i) EXPECT_EQ(g_bullets[i].Power, m.Power);
    }
}

// A fast-column member still fires on call 16 while exploding. A swoop at 0 hp keeps counting
// frames to 150, past its period of 101, yet fires nothing.
TEST_F(FormationsTest, HitOrExplodingMembersFireOnButASwoopAtZeroHpDoesNot) {
    kd::g.randomScript = {100, 0};
    InitFastColumn(group);
    group.Members[0].State = EnemyExploding;
    EXPECT_EQ(CallsUntilShot(group.Members[0]), 16);

    SetUp();
    kd::g.randomScript = {100, 0};
    InitSwoop(group);
    Enemy& m = group.Members[0];
    m.Hp = 0.0;
    EXPECT_EQ(CallsUntilShot(m, 150), -1);
    EXPECT_EQ(m.Frame, 150);
}

TEST_F(FormationsTest, ShotsOfEachFormation) {
    // V: drifting by one of 21 values, falling 1.0, tile 4, radius 8.
    kd::g.randomScript = {100};
    InitVFormation(group);
    std::set<int> drifts;
    for (int shot = 0; shot < 200; ++shot) {
        // Emptying the pool each round keeps the new shot in slot 0 and lets the count change
        // again.
        for (Bullet& b : g_bullets) b = Bullet{};
        g_bulletCount = 0;
        Enemy& m = group.Members[8];
        CallsUntilShot(m);
        const Bullet& b = g_bullets[0];
        // Rounding to tenths and comparing back shows Vx is an exact tenth between -1.0 and 1.0.
        // More than ten distinct values over 200 shots shows the drift is drawn, not fixed.
        const int tenths = static_cast<int>(std::lround(b.Vx * 10.0));
        EXPECT_EQ(b.Vx, tenths / 10.0);
        EXPECT_GE(tenths, -10);
        EXPECT_LE(tenths, 10);
        drifts.insert(tenths);
        EXPECT_EQ(b.Vy, 1.0);
        EXPECT_EQ(b.Graph, &g_bulletGraphs[4]);
        EXPECT_EQ(b.R, 8.0);
        EXPECT_EQ(b.X, m.X);
        EXPECT_EQ(b.Y, m.Y);
    }
    EXPECT_GT(drifts.size(), 10u);

    // Columns: sideways toward the player's side.
    struct Column {
        int formation;
        double x;
        double vx;
        int tile;
    } columns[] = {{2, 320.0, 1.0, 1}, {2, 320.5, -1.0, 1}, {1, 0.0, 1.0, 4}};
    for (const Column& c : columns) {
        SetUp();
        // The draw becomes the column's x.
        kd::g.randomScript = {static_cast<int>(c.x)};
        g_formationInits[c.formation](group);
        Enemy& m = group.Members[0];
        // The fast column is moved by hand so x 320 (equal to the player's) and 320.5 test the
        // tie: equal x fires toward +x. The wave column keeps its drawn x of 0.
        if (c.formation == 2) m.X = c.x;
        CallsUntilShot(m);
        EXPECT_EQ(g_bullets[0].Vx, c.vx) << c.formation << " " << c.x;
        EXPECT_EQ(g_bullets[0].Vy, 0.0);
        EXPECT_EQ(g_bullets[0].Graph, &g_bulletGraphs[c.tile]);
    }

    // Swoop: three at 1 pixel a frame, aimed and 30 degrees either side.
    SetUp();
    kd::g.randomScript = {0, 0};
    InitSwoop(group);
    Enemy& s = group.Members[0];
    CallsUntilShot(s);
    // The centre bullet aims from the swoop at the player, and the other two are turned by
    // 0.5235987756666667 rad either way.
    const double a = GameAtan2(g_player.Y - s.Y, g_player.X - s.X);
    const double angles[] = {a, a - 0.5235987756666667, a + 0.5235987756666667};
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(g_bullets[k].Vx, GameCos(angles[k])) << k;
        EXPECT_DOUBLE_EQ(g_bullets[k].Vy, GameSin(angles[k])) << k;
        EXPECT_EQ(g_bullets[k].Graph, &g_bulletGraphs[2]);
    }

    // Chaser: from its right side, turning 24 degrees a shot.
    SetUp();
    kd::g.randomScript = {100};
    InitChaser(group);
    Enemy& c = group.Members[0];
    CallsUntilShot(c);
    // The chaser fires from 16 to the right of its centre, half its 32-pixel width, at 1.9 along
    // x. The second shot is turned by 0.41887902053333337 rad. ShotIndex holds the count of shots
    // fired.
    EXPECT_EQ(g_bullets[0].X, c.X + 16);
    EXPECT_DOUBLE_EQ(g_bullets[0].Vx, 1.9);
    EXPECT_EQ(g_bullets[0].Vy, 0.0);
    EXPECT_EQ(g_bullets[0].R, 10.0);
    EXPECT_EQ(g_bullets[0].Graph, &g_bulletGraphs[0]);
    CallsUntilShot(c);
    EXPECT_DOUBLE_EQ(g_bullets[1].Vx, GameCos(0.41887902053333337) * 1.9);
    EXPECT_EQ(c.ShotIndex, 2.0);
}

// With the player at the origin and the chaser on y 0, distance equals x. Approach moves 1.2 in
// and retreat 3.5 out. At 150 it does both in one call: 150 - 1.2 + 3.5 = 152.3. Turning away
// needs a distance strictly under 200 and a player who is not dead. Turning back happens only
// strictly beyond 450, after that call's retreat step.
TEST_F(FormationsTest, ChaserTurnsAndItsStrictLimits) {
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
        {"turns: 1.2 in, 3.5 out", 150.0, ModeApproach, PlayerNormal, 150.0 - 1.2 + 3.5, ModeRetreat},
        {"exactly 200 away approaches", 200.0, ModeApproach, PlayerNormal, 200.0 - 1.2, ModeApproach},
        {"dead player is not fled", 150.0, ModeApproach, PlayerDead, 150.0 - 1.2, ModeApproach},
        {"retreats", 300.0, ModeRetreat, PlayerNormal, 303.5, ModeRetreat},
        {"exactly 450 away retreats on", 450.0, ModeRetreat, PlayerNormal, 453.5, ModeRetreat},
        {"beyond 450 steps then approaches", 451.0, ModeRetreat, PlayerNormal, 454.5, ModeApproach},
    };
    for (const Case& c : cases) {
        // A copy of kind 4's template, so its behaviour is the chaser's.
        Enemy m = g_enemyTypes[4];
        m.X = c.x;
        m.Y = 0.0;
        m.Mode = c.mode;
        g_player.State = c.playerState;
        ThinkChaser(m);
        EXPECT_DOUBLE_EQ(m.X, c.xAfter) << c.what;
        EXPECT_EQ(m.Mode, c.modeAfter) << c.what;
        EXPECT_EQ(m.HitX, m.X);
    }
}

// The frame count saturates at INT32_MAX instead of overflowing.
TEST_F(FormationsTest, ChaserFrameCountStopsAtTheInt32Limit) {
    Enemy m = g_enemyTypes[4];
    m.X = m.Y = 100.0;
    m.Frame = INT32_MAX;
    ThinkChaser(m);
    EXPECT_EQ(m.Frame, INT32_MAX);
}

}  // namespace
