// Enemy types from the data files, the group passes, spawning, the boss slot,
// damage with its shake, and the enemy draw.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/background.h"
#include "game/boss.h"
#include "game/enemies.h"
#include "game/formations.h"
#include "game/graphics.h"
#include "game/player.h"
#include "game/sounds.h"
#include "tests/double/kit_double.h"
#include "tests/game/game_dir.h"
#include "tests/game/program_start.h"
#include "tests/input/pipe_guard.h"

namespace {

std::vector<Enemy*> g_thought;  // members whose Think ran, in order
double g_fall;                  // how far the test behaviour moves a member

// Records the member it was called for and moves it down by g_fall. This lets tests see which
// members the behaviour pass visited and push a member past the screen's bottom.
void TestThink(Enemy& enemy) {
    g_thought.push_back(&enemy);
    enemy.Y += g_fall;
}

class EnemiesTest : public ::testing::Test {
protected:
    // Each SetUp gives a living player with Attack 255 and Sp 250, turns hit circles off and
    // clears the TestThink log. It also fills every enemy type from Type, so the tests need no
    // data files.
    void SetUp() override {
        ResetWithLoadedAssets();
        g_player.State = PlayerNormal;
        g_player.Attack = 255.0;
        g_player.Sp = 250.0;
        g_showHitCircles = 0;
        g_thought.clear();
        g_fall = 0.0;
        for (int n = 0; n < EnemyTypeCount; ++n) g_enemyTypes[n] = Type(n);
    }

    // Builds a made-up type n with hp 300, power 150, defence 55 and every position at -1. The
    // boss type gets KindNeverRemoved instead of n, and the burn sound cycles through the
    // BurnSoundCount sounds.
    static Enemy Type(int n) {
        Enemy e{};
        e.Kind = n == BossType ? KindNeverRemoved : n;
        e.Hp = e.MaxHp = 300.0;
        e.Power = 150.0;
        e.Defence = 55.0;
        e.X = e.Y = e.BaseX = e.HitX = e.HitY = e.Vx = -1.0;
        e.Graph = &g_enemyGraphs[n];
        e.W = e.H = 32;
        e.BurnSound = g_seBurn[n % BurnSoundCount];
        e.State = EnemyAlive;
        e.HitR = e.HitRNow = 18.0;
        e.HitRSpecial = 28.0;
        e.SpReward = 1.5;
        e.ScoreValue = 500;
        e.Think = g_formationThinks[n];
        e.Damage = DamageEnemy;
        e.Draw = DrawEnemy;
        return e;
    }

    // Puts a group of count test members (behaviour TestThink) into slot s.
    static EnemyGroup& MakeGroup(int s, int count, int graph = 0) {
        EnemyGroup& group = g_groups[s];
        group.Active = 1;
        group.MemberCount = group.AliveCount = count;
        // Every member slot is written, and those past count are marked EnemyDead, so no earlier
        // test's members survive into the group. Three members sit at x 100, 140 and 180, all at y
        // 100.
        for (int k = 0; k < GroupMemberCount; ++k) {
            Enemy& m = group.Members[k];
            if (k < count) {
                m = Type(0);
                m.Graph = &g_enemyGraphs[graph];
                m.Think = TestThink;
                m.X = 100.0 + 40 * k;
                m.Y = 100.0;
            } else {
                m.State = EnemyDead;
            }
        }
        // The count grows per call, so callers fill slots 0, 1, 2 in order to keep g_groupCount
        // matching the active slots.
        g_groupCount += 1;
        return group;
    }

    // Counts DrawImage calls whose third int argument, the image handle, equals handle.
    static int ImageDraws(int handle) {
        int n = 0;
        for (const kd::Call& c : kd::CallsOf(kd::Op::DrawImage)) n += c.i[2] == handle;
        return n;
    }
};

// ---- The data files ------------------------------------------------------------

std::vector<std::string> GoodLines(int n) {
    return {
        "test enemy " + std::to_string(n),
        "KIND       :" + std::to_string(n),
        "HP         :300.0",
        "POWER      :150.0",
        "DEFENCE    :55.0",
        "BURNSOUND  :E_BURN" + std::to_string(n % 5),
        "HITR       :18.0",
        "HITR_SP    :28.0",
        "SP_REWARD  :1.5",
        "SCORE      :500",
    };
}

// Writes data/enemy/enemy<n>.txt under the current folder, with end after every line. Binary mode
// passes "\r\n" through unchanged. If the open fails, the ASSERT returns from this helper with
// nothing written.
void WriteFile(int n, const std::vector<std::string>& lines, const char* end = "\n") {
    char path[64];
    std::snprintf(path, sizeof path, "data/enemy/enemy%d.txt", n);
    FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    for (const std::string& line : lines) std::fprintf(f, "%s%s", line.c_str(), end);
    std::fclose(f);
}

class EnemyFilesTest : public EnemiesTest {
protected:
    // Each test starts in a fresh "enemy_files" game folder with a valid file for every type, so a
    // test breaks just the one file it cares about.
    void SetUp() override {
        EnemiesTest::SetUp();
        ASSERT_TRUE(EnterGameDir("enemy_files", false));
        std::filesystem::create_directories("data/enemy");
        for (int n = 0; n < EnemyTypeCount; ++n) WriteFile(n, GoodLines(n));
    }
    void TearDown() override { LeaveGameDir(); }
};

TEST_F(EnemyFilesTest, ReadsEveryValueAndSetsTheRest) {
    // The kit double reports 40 by 24 for this image, so the type's W and H must come from the
    // loaded picture rather than the default 32.
    kd::g.imageSizes.push_back({"./material/graph/enemy/enemy03.bmp", {40, 24}});
    LoadGraphics();
    std::vector<std::string> lines = GoodLines(3);
    // Spaces before the number and text after it are accepted, so "  -12xyz" reads as -12 and
    // "2.5e2 hit points" as 250.
    lines[1] = "KIND       :  -12xyz";
    lines[2] = "HP         : 2.5e2 hit points";
    lines[9] = "SCORE      :+700";
    WriteFile(3, lines, "\r\n");  // CRLF line ends are fine too
    ASSERT_TRUE(LoadEnemyTypes());

    const Enemy& t = g_enemyTypes[3];
    EXPECT_EQ(t.Kind, -12);
    EXPECT_EQ(t.Hp, 250.0);
    EXPECT_EQ(t.MaxHp, 250.0);
    EXPECT_EQ(t.Power, 150.0);
    EXPECT_EQ(t.Defence, 55.0);
    EXPECT_EQ(t.BurnSound, g_seBurn[3]);
    EXPECT_EQ(t.HitR, 18.0);
    EXPECT_EQ(t.HitRNow, 18.0);
    EXPECT_EQ(t.HitRSpecial, 28.0);
    EXPECT_EQ(t.SpReward, 1.5);
    EXPECT_EQ(t.ScoreValue, 700);
    EXPECT_EQ(t.Graph, &g_enemyGraphs[3]);
    EXPECT_EQ(t.W, 40);
    EXPECT_EQ(t.H, 24);
    // Values the file does not give keep the -1 placed by Type or their zero defaults.
    EXPECT_EQ(t.X, -1.0);
    EXPECT_EQ(t.Y, -1.0);
    EXPECT_EQ(t.BaseX, -1.0);
    EXPECT_EQ(t.Vx, -1.0);
    EXPECT_EQ(t.HitX, -1.0);
    EXPECT_EQ(t.Dir, 0.0);
    EXPECT_EQ(t.State, EnemyAlive);
    EXPECT_EQ(t.Mode, ModeApproach);
    EXPECT_EQ(t.Think, g_formationThinks[3]);
    EXPECT_EQ(t.Damage, DamageEnemy);
    EXPECT_EQ(t.Draw, DrawEnemy);
    // Type 5 is not rewritten by this test, but loading still gives it ThinkBoss.
    EXPECT_EQ(g_enemyTypes[5].Think, ThinkBoss);
}

TEST_F(EnemyFilesTest, BadFilesNameTheFileAndLine) {
    const std::string longLine(255, 'x');
    struct Case {
        const char* what;
        int line;          // 0 for the whole file
        const char* text;  // replaces that line; nullptr cuts the file there
        const char* expect;
    } cases[] = {
        {"missing line", 6, nullptr, "enemy2.txt line 6"},
        {"empty file", 1, nullptr, "enemy2.txt line 1"},
        {"label only", 3, "HP         :", "enemy2.txt line 3"},
        {"short line", 4, "POWER", "enemy2.txt line 4"},
        {"no number", 4, "POWER      :strong", "enemy2.txt line 4"},
        {"sign only", 5, "DEFENCE    :-", "enemy2.txt line 5"},
        {"infinity", 4, "POWER      :inf", "enemy2.txt line 4"},
        {"not a number", 7, "HITR       :nan", "enemy2.txt line 7"},
        {"overflow", 8, "HITR_SP    :1e999", "enemy2.txt line 8"},
        {"beyond any play", 4, "POWER      :2e9", "enemy2.txt line 4"},
        {"integer overflow", 10, "SCORE      :99999999999", "enemy2.txt line 10"},
        {"unknown sound", 6, "BURNSOUND  :E_BURN5", "enemy2.txt line 6"},
        {"sound with a tail", 6, "BURNSOUND  :E_BURN1 ", "enemy2.txt line 6"},
        {"sound in lower case", 6, "BURNSOUND  :e_burn1", "enemy2.txt line 6"},
        {"zero hit points", 3, "HP         :0", "enemy2.txt line 3"},
        {"negative hit points", 3, "HP         :-5", "enemy2.txt line 3"},
        {"negative reward", 9, "SP_REWARD  :-0.5", "enemy2.txt line 9"},
        {"negative score", 10, "SCORE      :-1", "enemy2.txt line 10"},
        {"over-long heading", 1, longLine.c_str(), "enemy2.txt line 1"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = GoodLines(2);
        if (c.text) {
            lines[c.line - 1] = c.text;
        } else {
            lines.resize(c.line - 1);
        }
        WriteFile(2, lines);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadEnemyTypes()) << c.what;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": " << err;
    }
}

TEST_F(EnemyFilesTest, MissingFileAndLongestLineAllowed) {
    std::remove("data/enemy/enemy4.txt");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadEnemyTypes());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("enemy4.txt"), std::string::npos);

    std::vector<std::string> lines = GoodLines(4);
    lines[0] = std::string(254, 'h');
    // 12 label characters plus 240 zeros plus "7" make 253. Paired with the 254-character heading,
    // this shows such long lines are read whole, and the leading zeros still parse to 7.
    lines[3] = "POWER      :" + std::string(240, '0') + "7";  // 253 characters
    WriteFile(4, lines);
    ASSERT_TRUE(LoadEnemyTypes());
    EXPECT_EQ(g_enemyTypes[4].Power, 7.0);
}

// Only a regular file is read: a folder, a named pipe (which must not hold
// the start-up) or a device in its place is a file that cannot be opened.
TEST_F(EnemyFilesTest, AnythingButAFileCannotBeOpened) {
    const char* const path = "data/enemy/enemy4.txt";
    struct Case {
        const char* what;
        // Each case plants something other than a regular file at the path. The lambdas capture
        // nothing, so they convert to this plain function pointer.
        int (*plant)(const char* path);
    } const cases[] = {
        {"a folder", [](const char* p) { return mkdir(p, 0755); }},
        {"a named pipe", [](const char* p) { return mkfifo(p, 0644); }},
        {"a link to a device", [](const char* p) { return symlink("/dev/zero", p); }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(path);
        ASSERT_EQ(c.plant(path), 0) << c.what;
        // The guard is given the path and a ten-second limit. A true result from Finish is read as
        // the load having waited on what was planted.
        inputtest::PipeGuard guard({path}, std::chrono::seconds(10));
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadEnemyTypes()) << c.what;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(guard.Finish()) << c.what << ": the load waited on it";
        EXPECT_NE(err.find("enemy4.txt: cannot be opened"), std::string::npos) << c.what << ": " << err;
    }
}

// ---- Spawning -------------------------------------------------------------------

TEST_F(EnemiesTest, SpawnChanceByThreshold) {
    struct Case {
        int active, r;
        bool starts;
    } cases[] = {
        {0, 499, false},
        {0, 500, true},
        {1, 2499, false},
        {1, 2500, true},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.active) MakeGroup(0, 1);
        // The first draw, in 0..9999, starts a group at 500 or more with no group active, and at
        // 2500 or more with one group. The scripted 2 then picks formation 2, whose set-up makes a
        // third draw.
        kd::g.randomScript = {c.r, 2};
        SpawnEnemyGroup();
        const auto draws = kd::CallsOf(kd::Op::GetRandom);
        ASSERT_GE(draws.size(), 1u);
        EXPECT_EQ(draws[0].i[0], 10000);
        // A start draws the formation, then the fast column's set-up its x.
        EXPECT_EQ(draws.size(), c.starts ? 3u : 1u) << c.active << " " << c.r;
        EXPECT_EQ(g_groupCount, c.active + (c.starts ? 1 : 0));
        if (c.starts) {
            const EnemyGroup& g = g_groups[c.active];
            EXPECT_EQ(g.Active, 1);
            EXPECT_EQ(g.Members[0].Think, ThinkFastColumn);  // formation 2
        }
    }
}

TEST_F(EnemiesTest, ChaserOnlyFromThreeHundredSp) {
    for (double sp : {299.99, 300.0}) {
        SetUp();
        g_player.Sp = sp;
        // 10000 passes the start threshold. At 300 Sp the formation draw's range grows from 3 to
        // 4, and the scripted 4 gives a one-member group rather than nine members.
        kd::g.randomScript = {10000, 4};
        SpawnEnemyGroup();
        const auto draws = kd::CallsOf(kd::Op::GetRandom);
        ASSERT_GE(draws.size(), 2u);
        EXPECT_EQ(draws[1].i[0], sp >= 300.0 ? 4 : 3);
        EXPECT_EQ(g_groups[0].MemberCount, sp >= 300.0 ? 1 : 9);
    }
}

TEST_F(EnemiesTest, NoRandomFormationWithTwoGroupsOrFromTheBossScore) {
    MakeGroup(0, 1);
    MakeGroup(1, 1);
    SpawnEnemyGroup();
    EXPECT_EQ(kd::CountOf(kd::Op::GetRandom), 0);

    SetUp();
    // With no group active, a score of 100000 still starts no random formation and draws nothing.
    g_player.Score = 100000;
    SpawnEnemyGroup();
    EXPECT_EQ(kd::CountOf(kd::Op::GetRandom), 0);
    EXPECT_EQ(g_groupCount, 0);
}

TEST_F(EnemiesTest, BossTakesTheThirdSlotBesideTwoFormations) {
    MakeGroup(0, 1);
    MakeGroup(1, 1);
    g_background.Phase = PhaseBossMusic;
    SpawnEnemyGroup();
    EXPECT_EQ(g_groupCount, 3);
    EXPECT_EQ(g_groups[2].Active, 1);
    EXPECT_EQ(g_groups[2].MemberCount, 1);
    EXPECT_EQ(g_groups[2].Members[0].Think, ThinkBoss);
    // The boss enters slot 2 at y -333, and the phase moves on to PhaseBossFight.
    EXPECT_EQ(g_groups[2].Members[0].Y, -333.0);
    EXPECT_EQ(g_background.Phase, PhaseBossFight);
}

TEST_F(EnemiesTest, BossWaitsWhileEverySlotIsTaken) {
    for (int s = 0; s < GroupSlotCount; ++s) MakeGroup(s, 1);
    g_background.Phase = PhaseBossMusic;
    SpawnEnemyGroup();
    EXPECT_EQ(g_groupCount, 3);
    for (const EnemyGroup& g : g_groups) EXPECT_EQ(g.Members[0].Think, TestThink);
    // With all GroupSlotCount slots taken, nothing is replaced and the phase stays at
    // PhaseBossMusic, so the boss waits.
    EXPECT_EQ(g_background.Phase, PhaseBossMusic);
}

// ---- Damage -----------------------------------------------------------------------

TEST_F(EnemiesTest, HitShakesEightFramesThenDamages) {
    EnemyGroup& group = MakeGroup(0, 1);
    Enemy& e = group.Members[0];
    e.State = EnemyHit;
    e.Hp = 1000.0;
    // These match 25.5 times the sine of steps of π/4 (25.5 × 0.7071 ≈ 18.03), within the 0.04
    // tolerance.
    const double offsets[] = {18.0, 25.5, 18.0, 0.0, -18.0, -25.5, -18.0};
    for (int frame = 0; frame < 7; ++frame) {
        ApplyEnemyDamage();
        EXPECT_NEAR(e.ShakeX, offsets[frame], 0.04) << frame;
        EXPECT_EQ(e.Hp, 1000.0) << frame;
        EXPECT_EQ(e.State, EnemyHit);
    }
    ApplyEnemyDamage();  // the eighth: damage, and the shake ends
    // The damage is 200, the player's Attack 255 less the Defence 55.
    EXPECT_EQ(e.Hp, 1000.0 - 200.0);
    EXPECT_EQ(e.State, EnemyAlive);
    EXPECT_EQ(e.ShakeX, 0.0);
    EXPECT_EQ(e.ShakePhase, 0.0);
    EXPECT_EQ(e.DamageStep, 0);
}

TEST_F(EnemiesTest, DamageStepOutcomes) {
    struct Case {
        const char* what;
        double hp, defence;
        int special;
        int state;
        double hpAfter;
    } cases[] = {
        {"kill at exactly 0", 200.0, 55.0, SpecialNone, EnemyExploding, 0.0},
        {"kill below 0", 100.0, 55.0, SpecialNone, EnemyExploding, 0.0},
        {"survives", 300.0, 55.0, SpecialNone, EnemyAlive, 100.0},
        {"no damage returns alive", 300.0, 255.0, SpecialNone, EnemyAlive, 300.0},
        {"special ignores defence", 255.0, 300.0, SpecialDiving, EnemyExploding, 0.0},
    };
    for (const Case& c : cases) {
        SetUp();
        // Damage is Attack 255 less defence, or 255 whole with a special. A kill adds SpReward 100
        // to 450 yet ends at 500, adds the 500 ScoreValue, plays one sound and leaves hp at 0 even
        // when it would go below.
        g_player.Sp = 450.0;
        g_player.Score = 1000;
        g_player.Special = c.special;
        Enemy e = Type(0);
        e.Hp = c.hp;
        e.Defence = c.defence;
        e.SpReward = 100.0;
        e.State = EnemyHit;
        // 0.7853981635 is π/4. Seven steps taken means the next call is the eighth frame, the one
        // that deals damage.
        e.ShakePhase = 7 * 0.7853981635;  // the eighth shake frame is next
        DamageEnemy(e);
        EXPECT_EQ(e.State, c.state) << c.what;
        EXPECT_EQ(e.Hp, c.hpAfter) << c.what;
        const bool killed = c.state == EnemyExploding;
        EXPECT_EQ(g_player.Sp, killed ? 500.0 : 450.0) << c.what;
        EXPECT_EQ(g_player.Score, killed ? 1500 : 1000) << c.what;
        EXPECT_EQ(kd::CountOf(kd::Op::PlaySound), killed ? 1 : 0) << c.what;
    }
}

TEST_F(EnemiesTest, DamageOnlyInTheHitState) {
    Enemy e = Type(0);
    e.State = EnemyExploding;
    DamageEnemy(e);
    EXPECT_EQ(e.ShakePhase, 0.0);
}

// ---- The passes ---------------------------------------------------------------------

TEST_F(EnemiesTest, BelowTheScreenIsRemovedExceptKindEleven) {
    EnemyGroup& group = MakeGroup(0, 3);
    // Member 1 is removed although it is in the hit state, and member 2's KindNeverRemoved keeps
    // it at y 900.
    group.Members[0].Y = 480.0;  // stays: not below 480
    group.Members[1].Y = 480.5;
    group.Members[2].Y = 900.0;
    group.Members[2].Kind = KindNeverRemoved;
    group.Members[1].State = EnemyHit;
    UpdateEnemyGroups();
    EXPECT_EQ(group.Members[0].State, EnemyAlive);
    EXPECT_EQ(group.Members[1].State, EnemyDead);
    EXPECT_EQ(group.Members[2].State, EnemyAlive);
    EXPECT_EQ(group.AliveCount, 2);

    // The removed member is neither damaged nor drawn.
    ApplyEnemyDamage();
    // The removed member's ShakePhase stays 0 although it had been hit, and only the two living
    // members are drawn.
    EXPECT_EQ(group.Members[1].ShakePhase, 0.0);
    kd::g.calls.clear();
    ShowEnemyGroups(true);
    EXPECT_EQ(kd::CountOf(kd::Op::DrawImage), 2);
}

TEST_F(EnemiesTest, GroupRetiringInTheBehaviourPassSkipsTheOneMovingIn) {
    EnemyGroup& first = MakeGroup(0, 1);
    first.Members[0].Y = 470.0;
    MakeGroup(1, 2, 1);
    // The first group's only member falls from 470 to 490, past 480, so its group retires during
    // the pass. Group 1 moves into slot 0 and gets no behaviour call this frame, since its members
    // keep y 100.
    g_fall = 20.0;
    UpdateEnemyGroups();
    EXPECT_EQ(g_groupCount, 1);
    EXPECT_EQ(g_thought.size(), 1u);  // the moved group got no call
    EXPECT_EQ(g_groups[0].MemberCount, 2);
    EXPECT_EQ(g_groups[0].Members[0].Y, 100.0);
    EXPECT_EQ(g_groups[1].Active, 0);
    for (const Enemy& m : g_groups[1].Members) EXPECT_EQ(m.State, EnemyDead);
}

TEST_F(EnemiesTest, GroupRetiringInTheDrawPassDrawsTheOneMovingInFromTheNextMember) {
    EnemyGroup& first = MakeGroup(0, 1, 0);
    first.Members[0].State = EnemyExploding;
    first.Members[0].Hp = 0.0;
    // The group retires while being drawn and group 1 moves into slot 0. Drawing carries on from
    // member index 1, so only members 1 and 2 of the moved group appear.
    first.Members[0].BurstFrame = 4.75;  // its last explosion frame
    MakeGroup(1, 3, 1);
    ShowEnemyGroups(true);
    EXPECT_EQ(g_groupCount, 1);
    EXPECT_EQ(g_groups[0].MemberCount, 3);
    EXPECT_EQ(ImageDraws(g_enemyGraphs[1]), 2);  // members 1 and 2 only
}

TEST_F(EnemiesTest, ExplosionLastsTwentyFramesOverTilesZeroToFour) {
    EnemyGroup& group = MakeGroup(0, 1);
    group.Members[0].State = EnemyExploding;
    std::vector<int> tiles;
    for (int frame = 0; frame < 20; ++frame) {
        kd::g.calls.clear();
        ShowEnemyGroups(true);
        for (const kd::Call& c : kd::CallsOf(kd::Op::DrawStretchedImage)) {
            for (int k = 0; k < BurnTileCount; ++k) {
                if (c.i[4] == g_burnGraphs[k]) tiles.push_back(k);
            }
        }
        EXPECT_EQ(g_groupCount, frame < 19 ? 1 : 0) << frame;
    }
    ASSERT_EQ(tiles.size(), 20u);
    // Each tile shows for four frames (tile = frame / 4), and the group is gone after the
    // twentieth call.
    for (int frame = 0; frame < 20; ++frame) EXPECT_EQ(tiles[frame], frame / 4);
}

TEST_F(EnemiesTest, HpBar) {
    struct Case {
        double hp, maxHp;
        int filled;
    } cases[] = {
        {0.0, 300.0, 0},  {300.0, 300.0, 32}, {150.0, 300.0, 16}, {10.0, 0.0, 0},  // no meaningful quotient: empty
        {1.0, 1e-320, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Enemy e = Type(0);
        e.X = 100.7;
        e.Y = 50.2;
        e.Hp = c.hp;
        e.MaxHp = c.maxHp;
        DrawEnemy(e);
        const auto boxes = kd::CallsOf(kd::Op::DrawBox);
        ASSERT_EQ(boxes.size(), 3u);
        // The bar spans the 32 px sprite width above it: 100.7 - 16 = 84.7 truncates to 84 and
        // ends at 116, while 50.2 - 16 - 3 = 31.2 gives a top of 31 and a bottom of 34.
        EXPECT_EQ(boxes[0].i[0], 84);
        EXPECT_EQ(boxes[0].i[1], 31);
        EXPECT_EQ(boxes[0].i[2], 116);
        EXPECT_EQ(boxes[0].i[3], 34);
        EXPECT_EQ(boxes[1].i[2] - boxes[1].i[0], c.filled) << c.hp << "/" << c.maxHp;
        EXPECT_EQ(boxes[2].i[5], 0);  // the outline
    }
}

TEST_F(EnemiesTest, DrawPassChoosesTheHitRadiusAndShowsTheCircle) {
    g_showHitCircles = 1;
    Enemy& e = MakeGroup(0, 1).Members[0];
    e.HitX = 101.9;
    e.HitY = 99.5;
    e.ShakeX = -18.4;
    g_player.Special = SpecialRising;
    ShowEnemyGroups(true);
    // With a special active, the draw pass sets HitRNow to HitRSpecial 28.
    EXPECT_EQ(e.HitRNow, 28.0);
    const auto images = kd::CallsOf(kd::Op::DrawImage);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].i[0], 65);  // 100 - 16 - 18.4, toward zero
    const auto circles = kd::CallsOf(kd::Op::DrawCircle);
    ASSERT_EQ(circles.size(), 1u);
    // The circle's centre and radius are truncated: 101.9 gives 101 and 28.0 gives 28.
    EXPECT_EQ(circles[0].i[0], 101);
    EXPECT_EQ(circles[0].i[2], 28);
    g_player.Special = SpecialNone;
    ShowEnemyGroups(false);  // the updates alone choose it too
    EXPECT_EQ(e.HitRNow, 18.0);
}

TEST_F(EnemiesTest, CompactionKeepsTheGroupsInOrder) {
    MakeGroup(0, 1, 0);
    MakeGroup(1, 2, 1);
    MakeGroup(2, 3, 2);
    g_groups[0].Active = 0;
    CompactEnemyGroups();
    // Slot 0 goes inactive, and compaction moves the 2- and 3-member groups down to slots 0 and 1
    // in their old order. The freed slot 2 is left inactive with every member dead.
    EXPECT_EQ(g_groups[0].MemberCount, 2);
    EXPECT_EQ(g_groups[1].MemberCount, 3);
    EXPECT_EQ(g_groups[2].Active, 0);
    for (const Enemy& m : g_groups[2].Members) EXPECT_EQ(m.State, EnemyDead);
}

}  // namespace
