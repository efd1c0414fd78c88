// The blade: target angles, quarter-turn timing, the 22 points, its draw and
// the cut against enemies.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/blade.h"
#include "game/enemies.h"
#include "game/graphics.h"
#include "game/player.h"
#include "game/sounds.h"
#include "tests/double/kit_double.h"
#include "tests/game/program_start.h"

namespace {

// Each test gets a 33 by 201 blade on an upright player at (320, 445) with 250 Sp, in the normal
// state and no special attack.
class BladeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWithLoadedAssets();
        g_blade.W = 33;
        g_blade.H = 201;
        g_blade.Graph = &g_bladeGraph;
        g_blade.Update = UpdateBlade;
        g_blade.Draw = DrawBlade;
        g_player.X = 320;
        g_player.Y = 445;
        g_player.Sp = 250;
        g_player.State = PlayerNormal;
        g_player.Special = SpecialNone;
    }

    // One frame with the blade controls' hold counters as given.
    void Frame(int left, int right) {
        g_player.BladeLeftCount = left;
        g_player.BladeRightCount = right;
        UpdateBlade(g_blade, g_player);
    }

    // Press one control for a frame, then release until the turn ends;
    // returns the number of frames the turn took.
    int Turn(bool right) {
        // The loop cap of 100 only guards against a turn that never ends. Normal turns finish in 5
        // or 6 frames.
        Frame(right ? 0 : 1, right ? 1 : 0);
        int frames = 1;
        while (g_blade.Turn != TurnIdle && frames < 100) {
            Frame(0, 0);
            ++frames;
        }
        return frames;
    }

    // The group is marked active with one living member, and the member is placed alive with the
    // given hit radius. The caller sets g_groupCount.
    Enemy& PlaceEnemy(int slot, int member, double x, double y, double r) {
        EnemyGroup& group = g_groups[slot];
        group.Active = 1;
        group.AliveCount = 1;
        Enemy& enemy = group.Members[member];
        enemy.State = EnemyAlive;
        enemy.X = x;
        enemy.Y = y;
        enemy.HitRNow = r;
        return enemy;
    }
};

TEST_F(BladeTest, TargetAnglesUseTheWrittenDecimals) {
    struct Case {
        int32_t step;
        double angle;
    };
    // Exact equality pins how the angle is built: whole turns of 6.283185308 plus 0, 1.570796327,
    // 3.141592654 or 4.712388981 for the remainder. So step 9 is two turns plus a quarter, and
    // negative steps mirror the positive ones.
    const Case cases[] = {
        {0, 0.0},
        {1, 1.570796327},
        {2, 3.141592654},
        {3, 4.712388981},
        {4, 6.283185308},
        {5, 6.283185308 + 1.570796327},
        {6, 6.283185308 + 3.141592654},
        {-1, -1.570796327},
        {-2, -3.141592654},
        {-5, -(6.283185308 + 1.570796327)},
        {9, 2 * 6.283185308 + 1.570796327},
    };
    for (const Case& c : cases) EXPECT_EQ(BladeTargetAngle(c.step), c.angle) << c.step;
    EXPECT_EQ(BladeTargetAngle(5), 7.853981635);
}

TEST_F(BladeTest, QuarterTurnFromZeroTakesFiveCalls) {
    // Each of the first four calls adds a quarter of the quarter-turn (0.39269908175). The fifth
    // call finds the target reached, snaps to it exactly and goes idle.
    const double want[] = {0.39269908175, 0.7853981635, 1.17809724525, 1.570796327, 1.570796327};
    const int32_t turn[] = {TurnPositive, TurnPositive, TurnPositive, TurnPositive, TurnIdle};
    for (int call = 0; call < 5; ++call) {
        // Only the first call is a fresh press. Holding afterwards neither starts a second turn
        // nor plays a second swing.
        Frame(0, call == 0 ? 1 : 2);
        EXPECT_DOUBLE_EQ(g_blade.Angle, want[call]) << call;
        EXPECT_EQ(g_blade.Turn, turn[call]) << call;
    }
    EXPECT_EQ(g_blade.Angle, 1.570796327);
    EXPECT_EQ(g_blade.Step, 1);
    const auto plays = kd::CallsOf(kd::Op::PlaySound);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].i[0], g_seSwing);
    EXPECT_EQ(plays[0].i[1], KitPlayBack);
    EXPECT_EQ(plays[0].i[2], 1);
}

TEST_F(BladeTest, TurnsBeyondStepFiveTakeSixCalls) {
    struct Case {
        int32_t from;
        bool right;
        int calls;
    };
    const Case cases[] = {
        {0, true, 5}, {0, false, 5}, {4, true, 5},   {-4, false, 5},
        {5, true, 6}, {6, false, 6}, {-5, false, 6}, {-6, true, 6},
    };
    for (const Case& c : cases) {
        SetUp();
        g_blade.Step = c.from;
        g_blade.Angle = BladeTargetAngle(c.from);
        EXPECT_EQ(Turn(c.right), c.calls) << c.from << (c.right ? " right" : " left");
        EXPECT_EQ(g_blade.Step, c.from + (c.right ? 1 : -1));
        EXPECT_EQ(g_blade.Angle, BladeTargetAngle(g_blade.Step));
    }

    // From 5 to 6 the fourth move falls a rounding error short of the target.
    SetUp();
    g_blade.Step = 5;
    g_blade.Angle = BladeTargetAngle(5);
    Frame(0, 1);
    for (int call = 2; call <= 4; ++call) Frame(0, 0);
    EXPECT_LT(g_blade.Angle, 9.424777962);
    EXPECT_EQ(g_blade.Turn, TurnPositive);
    Frame(0, 0);
    EXPECT_GT(g_blade.Angle, 9.8);
    Frame(0, 0);
    EXPECT_EQ(g_blade.Angle, 9.424777962);
    EXPECT_EQ(g_blade.Turn, TurnIdle);
}

TEST_F(BladeTest, FourPressesRightThenOneLeftTurnsBack) {
    // Four quarter-turns land exactly on one full turn, 6.283185308, and one left turn goes back
    // to the three-quarter angle.
    for (int press = 0; press < 4; ++press) Turn(true);
    EXPECT_EQ(g_blade.Step, 4);
    EXPECT_EQ(g_blade.Angle, 6.283185308);
    Turn(false);
    EXPECT_EQ(g_blade.Step, 3);
    EXPECT_EQ(g_blade.Angle, 4.712388981);
}

TEST_F(BladeTest, PressesThatCannotActAreLost) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> frames;
        int32_t step;
        int swings;
    };
    // A press is dropped, not queued, in each of these cases: both controls fresh together, a
    // control only held, a fresh press while the other control is held, and a fresh press during a
    // turn. A fresh press on the frame right after a turn goes idle is still accepted.
    const Case cases[] = {
        {"both together", {{1, 1}}, 0, 0},
        {"held, not fresh", {{2, 0}, {3, 0}}, 0, 0},
        {"left while right is held", {{0, 1}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {1, 2}}, 1, 1},
        {"fresh press during a turn", {{0, 1}, {1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, 1, 1},
        {"next turn right after the last", {{0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}}, 2, 2},
    };
    for (const Case& c : cases) {
        SetUp();
        for (const auto& f : c.frames) Frame(f.first, f.second);
        EXPECT_EQ(g_blade.Step, c.step) << c.name;
        EXPECT_EQ(kd::CountOf(kd::Op::PlaySound), c.swings) << c.name;
    }
}

TEST_F(BladeTest, PointsFollowTheAngleAndTheShake) {
    struct Case {
        int32_t step;
        double shake;
        double dirX, dirY;
    };
    // Step 0 points up the screen, step 1 right, step -1 left and step 2 down. The shake moves the
    // whole blade sideways.
    const Case cases[] = {
        {0, 0.0, 0, -1}, {1, 0.0, 1, 0}, {-1, 0.0, -1, 0}, {2, 0.0, 0, 1}, {1, 7.5, 1, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        g_blade.Step = c.step;
        g_blade.Angle = BladeTargetAngle(c.step);
        g_player.ShakeX = c.shake;
        Frame(0, 0);
        const double cx = 320 + c.shake;
        for (int i = 0; i < BladePointCount; ++i) {
            // The 22 points lie 8, 12, …, 92 pixels from the player's centre, each with radius 8.
            const double along = 8 + 4 * i;
            EXPECT_NEAR(g_blade.Points[i].X, cx + c.dirX * along, 1e-6) << c.step << " " << i;
            EXPECT_NEAR(g_blade.Points[i].Y, 445 + c.dirY * along, 1e-6) << c.step << " " << i;
            EXPECT_EQ(g_blade.Points[i].R, 8.0);
        }
        // These values fit W / 2 = 16 and H / 2 = 100 with integer division.
        EXPECT_EQ(g_blade.X, cx - 16);  // the image centred on the shaken player
        EXPECT_EQ(g_blade.Y, 445 - 100);
    }
}

TEST_F(BladeTest, DrawnTurnedAboutThePlayerWithItsCircles) {
    struct Case {
        int32_t state, special;
        uint8_t circles;
        bool image;
        int drawnCircles;
    };
    // The image is drawn in every state but dead, also during a special attack. Circles appear
    // only when g_showHitCircles is nonzero.
    const Case cases[] = {
        {PlayerNormal, SpecialNone, 1, true, BladePointCount},   {PlayerNormal, SpecialNone, 0, true, 0},
        {PlayerDying, SpecialNone, 1, true, BladePointCount},    {PlayerDead, SpecialNone, 1, false, 0},
        {PlayerNormal, SpecialDiving, 1, true, BladePointCount},
    };
    for (const Case& c : cases) {
        SetUp();
        g_player.State = c.state;
        g_player.Special = c.special;
        g_player.X = 100.9;
        g_showHitCircles = c.circles;
        g_blade.Angle = 0.5;
        Frame(0, 0);
        // The frame's own calls are cleared so that only the drawing is counted.
        kd::g.calls.clear();
        DrawBlade(g_blade);
        const auto images = kd::CallsOf(kd::Op::DrawRotatedImage);
        ASSERT_EQ(images.size(), c.image ? 1u : 0u) << c.state;
        if (c.image) {
            // (int)(100.9 - 16) + 16 and (int)(445 - 100) + 100
            EXPECT_EQ(images[0].i[0], 84 + 16);
            EXPECT_EQ(images[0].i[1], 445);
            EXPECT_EQ(images[0].i[2], g_bladeGraph);
            EXPECT_EQ(images[0].i[3], 1);
            EXPECT_EQ(images[0].i[4], 0);
            // d[1] carries the blade angle set above.
            EXPECT_EQ(images[0].d[0], 1.0);
            EXPECT_EQ(images[0].d[1], 0.5);
        }
        const auto circles = kd::CallsOf(kd::Op::DrawCircle);
        ASSERT_EQ(static_cast<int>(circles.size()), c.drawnCircles) << c.state;
        for (int i = 0; i < c.drawnCircles; ++i) {
            EXPECT_EQ(circles[i].i[0], static_cast<int>(g_blade.Points[i].X));
            EXPECT_EQ(circles[i].i[1], static_cast<int>(g_blade.Points[i].Y));
            EXPECT_EQ(circles[i].i[2], 8);  // the radius the cuts test, also in a special attack
            EXPECT_EQ(circles[i].i[3], 0xFF0000);
            EXPECT_EQ(circles[i].i[4], 0);
            EXPECT_EQ(circles[i].i[5], 1);
        }
    }
}

TEST_F(BladeTest, CutsEveryTouchedEnemyOnce) {
    // Upright at (320, 445): point 0 at (320, 437), point 21 at (320, 353).
    struct EnemyAt {
        int slot, member;
        double x, y, r;
        int32_t state;
        int32_t want;
    };
    struct Case {
        const char* name;
        int32_t groupCount;
        double sp;
        int32_t special;
        std::vector<EnemyAt> enemies;
        double wantSp;
        int cutSounds;
    };
    // Contact includes touching: an enemy of radius 4 at x 332 is exactly 8 + 4 from point 0 and
    // is cut, while one at 332.001 is not. Each cut enemy becomes hit once, however many points
    // touch it, and adds 0.15 Sp up to a cap of 500. Hit and exploding enemies are skipped. With
    // g_groupCount 1, an enemy in slot 2 is still cut, while a count of 0 cuts nothing, even in
    // slot 0.
    const Case cases[] = {
        {"just touching", 1, 100, SpecialNone, {{0, 0, 332, 437, 4, EnemyAlive, EnemyHit}}, 100.15, 1},
        {"just apart", 1, 100, SpecialNone, {{0, 0, 332.001, 437, 4, EnemyAlive, EnemyAlive}}, 100, 0},
        {"many points, one cut", 1, 100, SpecialNone, {{0, 3, 320, 400, 20, EnemyAlive, EnemyHit}}, 100.15, 1},
        {"two enemies",
         2,
         100,
         SpecialNone,
         {{0, 0, 320, 400, 5, EnemyAlive, EnemyHit}, {1, 8, 325, 360, 5, EnemyAlive, EnemyHit}},
         100.3,
         2},
        {"capped at 500", 1, 499.9, SpecialNone, {{0, 0, 320, 400, 5, EnemyAlive, EnemyHit}}, 500, 1},
        {"already hit", 1, 100, SpecialNone, {{0, 0, 320, 400, 5, EnemyHit, EnemyHit}}, 100, 0},
        {"exploding", 1, 100, SpecialNone, {{0, 0, 320, 400, 5, EnemyExploding, EnemyExploding}}, 100, 0},
        {"no groups: no test", 0, 100, SpecialNone, {{0, 0, 320, 400, 5, EnemyAlive, EnemyAlive}}, 100, 0},
        {"an inactive slot is tested too", 1, 100, SpecialNone, {{2, 0, 320, 400, 5, EnemyAlive, EnemyHit}}, 100.15, 1},
        {"special attack", 1, 100, SpecialRising, {{0, 0, 320, 400, 5, EnemyAlive, EnemyHit}}, 100.15, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        g_player.Sp = c.sp;
        g_player.Special = c.special;
        // One frame sets the points at the upright blade before the enemies are placed and cut.
        Frame(0, 0);
        g_groupCount = c.groupCount;
        for (const EnemyAt& e : c.enemies) {
            PlaceEnemy(e.slot, e.member, e.x, e.y, e.r).State = e.state;
        }
        kd::g.calls.clear();
        HitEnemiesWithBlade(g_blade);
        for (const EnemyAt& e : c.enemies) {
            EXPECT_EQ(g_groups[e.slot].Members[e.member].State, e.want) << c.name;
        }
        EXPECT_DOUBLE_EQ(g_player.Sp, c.wantSp) << c.name;
        // A cut plays the crash, or the lightning sound during a special attack, each time at
        // volume 196.
        const int sound = c.special != SpecialNone ? g_seLightning : g_seCrash;
        const auto plays = kd::CallsOf(kd::Op::PlaySound);
        const auto volumes = kd::CallsOf(kd::Op::SetSoundVolume);
        ASSERT_EQ(static_cast<int>(plays.size()), c.cutSounds) << c.name;
        ASSERT_EQ(static_cast<int>(volumes.size()), c.cutSounds) << c.name;
        for (int k = 0; k < c.cutSounds; ++k) {
            EXPECT_EQ(plays[k].i[0], sound) << c.name;
            EXPECT_EQ(plays[k].i[1], KitPlayBack);
            EXPECT_EQ(volumes[k].i[0], 196);
            EXPECT_EQ(volumes[k].i[1], sound);
        }
    }
}

TEST_F(BladeTest, GroupWithNoLivingMembersIsSkipped) {
    g_groupCount = 1;
    PlaceEnemy(0, 0, 320, 400, 5);
    // A group whose living count is 0 is skipped, even though its member is still alive.
    g_groups[0].AliveCount = 0;
    Frame(0, 0);
    HitEnemiesWithBlade(g_blade);
    EXPECT_EQ(g_groups[0].Members[0].State, EnemyAlive);
}

}  // namespace
