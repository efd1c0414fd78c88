// The player: hold counters and direction flags, movement and its clamp, the
// special attack and its flight, and the draw with its HUD and death burst.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "game/background.h"
#include "game/frame.h"
#include "game/graphics.h"
#include "game/player.h"
#include "game/sounds.h"
#include "game/title.h"
#include "input/padinput.h"
#include "tests/double/kit_double.h"
#include "tests/game/program_start.h"

namespace {

class PlayerTest : public ::testing::Test {
protected:
    // Puts the player at 320,445 with a 33x48 image and the hit circle 8 pixels lower at 453. HP
    // is full at 255 and SP is 250. Tests call this again inside their case loops to reset the
    // globals and empty the call log.
    void SetUp() override {
        ResetWithLoadedAssets();
        Player& p = g_player;
        p.W = 33;
        p.H = 48;
        p.Graph = &g_playerGraph;
        p.X = 320;
        p.Y = 445;
        p.Hp = p.MaxHp = 255.0;
        p.Sp = 250.0;
        p.HitX = 320;
        p.HitY = 453;
        p.HitR = 6.0;
        p.State = PlayerNormal;
        p.Special = SpecialNone;
        p.Input = ReadPlayerInput;
        p.Move = MovePlayer;
        p.SpecialMove = MoveSpecialAttack;
        p.Draw = DrawPlayer;
        g_backgroundBrightness = 128;
        g_voiceOn = 1;
        g_scene = ScenePlay;
    }

    // One input frame with these sources active.
    void Input(std::vector<int> keys, int32_t held, int pad) {
        // Each call is a complete frame: keys from the previous call are cleared, so an empty list
        // means every control is released.
        std::memset(kd::g.keys, 0, sizeof kd::g.keys);
        for (int key : keys) kd::PressKey(key);
        g_heldCopy = held;
        kd::g.joypadBits = pad;
        // Every merged bit is set. If ReadPlayerInput read them, the release checks below would
        // see every control still held and fail.
        kd::g.joypadBitsWithKeys = 0xFFFF;  // the keyboard-merged bits are not ours
        ReadPlayerInput(g_player);
    }

    // Tiles drawn from a sheet, in order, with their positions.
    struct Tile {
        int tile, x, y;
    };
    // Walks the DrawImage calls in the order drawn and keeps those whose handle, i[2], is one of
    // the sheet's count handles. The tile number is that handle's index in the sheet. Draws of
    // other images are dropped.
    std::vector<Tile> TilesOf(const int32_t* sheet, int count) {
        std::vector<Tile> out;
        for (const kd::Call& c : kd::CallsOf(kd::Op::DrawImage)) {
            for (int t = 0; t < count; ++t) {
                if (c.i[2] == sheet[t]) out.push_back({t, c.i[0], c.i[1]});
            }
        }
        return out;
    }
    std::vector<int> TileNumbers(const int32_t* sheet, int count) {
        std::vector<int> out;
        for (const Tile& t : TilesOf(sheet, count)) out.push_back(t.tile);
        return out;
    }
};

// Each source by itself counts 1, then 2 while held, and a frame with nothing held sets the
// counter back to 0.
TEST_F(PlayerTest, HoldCountersCountEachSource) {
    struct Case {
        const char* name;
        int32_t Player::*counter;
        int key;
        int32_t held;
        int pad;
    };
    const Case cases[] = {
        {"blade left key", &Player::BladeLeftCount, KeyZ, 0, 0},
        {"blade left held", &Player::BladeLeftCount, -1, 1 << ItemBladeLeft, 0},
        {"blade left pad", &Player::BladeLeftCount, -1, 0, 0x400},
        {"blade right key", &Player::BladeRightCount, KeyC, 0, 0},
        {"blade right held", &Player::BladeRightCount, -1, 1 << ItemBladeRight, 0},
        {"blade right pad", &Player::BladeRightCount, -1, 0, 0x800},
        {"special key", &Player::SpecialCount, KeyX, 0, 0},
        {"special held", &Player::SpecialCount, -1, 1 << ItemDecide, 0},
        {"special pad", &Player::SpecialCount, -1, 0, 0x10},
    };
    for (const Case& c : cases) {
        // Fresh state for each case, so one source's count cannot carry into the next case.
        SetUp();
        std::vector<int> keys;
        if (c.key >= 0) keys.push_back(c.key);
        Input(keys, c.held, c.pad);
        EXPECT_EQ(g_player.*c.counter, 1) << c.name;
        Input(keys, c.held, c.pad);
        EXPECT_EQ(g_player.*c.counter, 2) << c.name;
        Input({}, 0, 0);
        EXPECT_EQ(g_player.*c.counter, 0) << c.name;
    }

    // A control held for ever stays held; it never wraps into a new press.
    SetUp();
    // With the counter already at its maximum, holding again leaves it there. The attack stays off
    // even with 500 SP, because this frame is not a fresh press.
    g_player.SpecialCount = INT32_MAX;
    g_player.Sp = 500.0;
    Input({KeyX}, 0, 0);
    EXPECT_EQ(g_player.SpecialCount, INT32_MAX);
    EXPECT_EQ(g_player.Special, SpecialNone);
}

// Up and left set -1, down and right set 1. A second held frame gives the same value, and a
// release clears it to 0.
TEST_F(PlayerTest, DirectionFlagsFromEachSource) {
    struct Case {
        const char* name;
        int32_t Player::*flag;
        int value;
        int key;
        int32_t held;
        int pad;
    };
    const Case cases[] = {
        {"up key", &Player::MoveUp, -1, KeyUp, 0, 0},
        {"up held", &Player::MoveUp, -1, -1, 1 << ItemUp, 0},
        {"up pad", &Player::MoveUp, -1, -1, 0, 0x8},
        {"down key", &Player::MoveDown, 1, KeyDown, 0, 0},
        {"down held", &Player::MoveDown, 1, -1, 1 << ItemDown, 0},
        {"down pad", &Player::MoveDown, 1, -1, 0, 0x1},
        {"left key", &Player::MoveLeft, -1, KeyLeft, 0, 0},
        {"left held", &Player::MoveLeft, -1, -1, 1 << ItemLeft, 0},
        {"left pad", &Player::MoveLeft, -1, -1, 0, 0x2},
        {"right key", &Player::MoveRight, 1, KeyRight, 0, 0},
        {"right held", &Player::MoveRight, 1, -1, 1 << ItemRight, 0},
        {"right pad", &Player::MoveRight, 1, -1, 0, 0x4},
    };
    for (const Case& c : cases) {
        SetUp();
        std::vector<int> keys;
        if (c.key >= 0) keys.push_back(c.key);
        Input(keys, c.held, c.pad);
        EXPECT_EQ(g_player.*c.flag, c.value) << c.name;
        Input(keys, c.held, c.pad);
        EXPECT_EQ(g_player.*c.flag, c.value) << c.name;  // a flag, not a counter
        Input({}, 0, 0);
        EXPECT_EQ(g_player.*c.flag, 0) << c.name;
    }
}

TEST_F(PlayerTest, EightWaySpeeds) {
    // Equals 7 divided by the square root of 2, so a diagonal keeps the straight speed of 7. For
    // example, right plus down gives d on both axes. Opposite directions cancel: left, right, up
    // and down together give 0,0. Left with both up and down gives -7,0, a full straight speed.
    const double d = 4.949747468305833;
    struct Case {
        int left, right, up, down;
        double vx, vy;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},     {0, 0, 0, 1, 0, 7},   {0, 0, -1, 0, 0, -7}, {0, 1, 0, 0, 7, 0},
        {0, 1, 0, 1, d, d},     {0, 1, -1, 0, d, -d}, {-1, 0, 0, 0, -7, 0}, {-1, 0, 0, 1, -d, d},
        {-1, 0, -1, 0, -d, -d}, {-1, 1, -1, 1, 0, 0}, {-1, 1, 0, 1, 0, 7},  {-1, 0, -1, 1, -7, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        g_player.X = 300;
        g_player.Y = 200;
        g_player.ShakeX = 2.5;
        g_player.MoveLeft = c.left;
        g_player.MoveRight = c.right;
        g_player.MoveUp = c.up;
        g_player.MoveDown = c.down;
        MovePlayer(g_player);
        EXPECT_EQ(g_player.Vx, c.vx) << c.left << c.right << c.up << c.down;
        EXPECT_EQ(g_player.Vy, c.vy) << c.left << c.right << c.up << c.down;
        EXPECT_EQ(g_player.X, 300 + c.vx);
        EXPECT_EQ(g_player.Y, 200 + c.vy);
        // The hit circle follows the shaken X, here X + 2.5, and sits 8 pixels below Y.
        EXPECT_EQ(g_player.HitX, g_player.X + 2.5);
        EXPECT_EQ(g_player.HitY, g_player.Y + 8.0);
    }
}

TEST_F(PlayerTest, ClampKeepsTheImageAndItsBarOnScreen) {
    struct Case {
        double x, y;
        int h, v;
        double wantX, wantY;
    };
    // The clamp keeps X in 16..624 and Y in 24..437. For example, 20 moving left gives 13, clamped
    // to 16. 620+7=627 gives 624. 26-7=19 gives 24. 435+7=442 gives 437.
    const Case cases[] = {
        {20, 200, -1, 0, 16, 200},  {620, 200, 1, 0, 624, 200}, {300, 26, 0, -1, 300, 24},
        {300, 435, 0, 1, 300, 437}, {17, 28, -1, -1, 16, 24},   {623, 436, 1, 1, 624, 437},
    };
    for (const Case& c : cases) {
        SetUp();
        g_player.X = c.x;
        g_player.Y = c.y;
        g_player.MoveLeft = c.h < 0 ? -1 : 0;
        g_player.MoveRight = c.h > 0 ? 1 : 0;
        g_player.MoveUp = c.v < 0 ? -1 : 0;
        g_player.MoveDown = c.v > 0 ? 1 : 0;
        MovePlayer(g_player);
        EXPECT_EQ(g_player.X, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(g_player.Y, c.wantY) << c.x << "," << c.y;
    }
}

// HitX starts at 1 so the test can tell that MovePlayer left the hit circle alone as well as the
// position.
TEST_F(PlayerTest, NoMovementDuringTheFlightOrWhileDying) {
    struct Case {
        int32_t state, special;
    };
    const Case cases[] = {{PlayerNormal, SpecialRising}, {PlayerDying, SpecialNone}, {PlayerDead, SpecialNone}};
    for (const Case& c : cases) {
        SetUp();
        g_player.State = c.state;
        g_player.Special = c.special;
        g_player.MoveRight = 1;
        g_player.HitX = 1;
        MovePlayer(g_player);
        EXPECT_EQ(g_player.X, 320);
        EXPECT_EQ(g_player.HitX, 1);  // the hit circle stays too
    }
}

TEST_F(PlayerTest, SpecialAttackNeeds100SpAFreshPressAndALivingPlayer) {
    struct Case {
        const char* name;
        double sp;
        int32_t state, special;
        bool starts;
    };
    // 99.99 against 100 tests the boundary. Being shaken does not block the attack, but dying,
    // being dead or an attack already in flight does.
    const Case cases[] = {
        {"99.99 SP", 99.99, PlayerNormal, SpecialNone, false},
        {"exactly 100", 100.0, PlayerNormal, SpecialNone, true},
        {"while shaking", 300.0, PlayerHitShake, SpecialNone, true},
        {"while dying", 300.0, PlayerDying, SpecialNone, false},
        {"when dead", 300.0, PlayerDead, SpecialNone, false},
        {"during an attack", 300.0, PlayerNormal, SpecialDiving, false},
    };
    for (const Case& c : cases) {
        SetUp();
        g_player.Sp = c.sp;
        g_player.State = c.state;
        g_player.Special = c.special;
        // The scripted random value 1 picks g_voiceAttack[1]. The voice then plays before the
        // power-up sound, both with KitPlayBack, and SP drops by exactly 100.
        kd::g.randomScript = {1};
        Input({KeyX}, 0, 0);
        EXPECT_EQ(g_player.Special, c.starts ? SpecialRising : c.special) << c.name;
        EXPECT_EQ(g_player.Sp, c.starts ? c.sp - 100.0 : c.sp) << c.name;
        std::vector<int> played;
        for (const kd::Call& call : kd::CallsOf(kd::Op::PlaySound)) {
            played.push_back(call.i[0]);
            EXPECT_EQ(call.i[1], KitPlayBack);
        }
        const std::vector<int> want = c.starts ? std::vector<int>{g_voiceAttack[1], g_sePowerUp} : std::vector<int>{};
        EXPECT_EQ(played, want) << c.name;
    }
}

// With the voice off, no random number is drawn at all, so the random sequence is left as it was
// and only the power-up sound plays.
TEST_F(PlayerTest, SilentVoiceDrawsNoRandomNumber) {
    g_voiceOn = 0;
    g_player.Sp = 100.0;
    Input({KeyX}, 0, 0);
    EXPECT_EQ(g_player.Special, SpecialRising);
    EXPECT_EQ(kd::CountOf(kd::Op::GetRandom), 0);
    ASSERT_EQ(kd::CountOf(kd::Op::PlaySound), 1);
    EXPECT_EQ(kd::CallsOf(kd::Op::PlaySound)[0].i[0], g_sePowerUp);
}

// Holding for 70 frames spends 100 SP once. By then the flight, which lands at frame 62, is over.
// The held key does not start another attack until it is released and pressed again.
TEST_F(PlayerTest, HoldingThroughTheFlightStartsOneAttack) {
    g_player.Sp = 500.0;
    for (int frame = 0; frame < 70; ++frame) {
        Input({KeyX}, 0, 0);
        MoveSpecialAttack(g_player);
    }
    EXPECT_EQ(g_player.Sp, 400.0);
    EXPECT_EQ(g_player.Special, SpecialNone);
    Input({}, 0, 0);
    Input({KeyX}, 0, 0);  // a new press after landing
    EXPECT_EQ(g_player.Special, SpecialRising);
}

TEST_F(PlayerTest, SpecialFlightFrameByFrame) {
    struct Step {
        int frame;
        double y;
        int32_t special;
    };
    // Starting at Y 445, the player rises 25.5 per frame. Frame 1 gives 419.5 and frame 23 gives
    // 445 - 23*25.5 = -141.5. At -167 the dive begins and falls 25.5 per frame: frame 60 gives
    // -167 + 36*25.5 = 751. Frame 61 switches to returning, and frame 62 puts the player back at
    // 445 with the attack over.
    const Step steps[] = {
        {1, 419.5, SpecialRising},   {23, -141.5, SpecialRising}, {24, -167.0, SpecialDiving},
        {25, -141.5, SpecialDiving}, {60, 751.0, SpecialDiving},  {61, 776.5, SpecialReturn},
        {62, 445.0, SpecialNone},    {63, 445.0, SpecialNone},
    };
    g_player.X = 123.0;
    g_player.Special = SpecialRising;
    int frame = 0;
    for (const Step& step : steps) {
        while (frame < step.frame) {
            MoveSpecialAttack(g_player);
            ++frame;
        }
        EXPECT_EQ(g_player.Y, step.y) << "frame " << step.frame;
        EXPECT_EQ(g_player.Special, step.special) << "frame " << step.frame;
        // The flight is vertical only: X stays put, and the hit circle tracks Y + 8 on every
        // frame.
        EXPECT_EQ(g_player.X, 123.0);
        EXPECT_EQ(g_player.HitY, step.y + 8.0) << "frame " << step.frame;
    }
}

TEST_F(PlayerTest, SpDigitsUnderTheHpBar) {
    struct Case {
        double sp;
        std::vector<int> digits;
    };
    // SP is cut to an integer and shown as three zero-padded digits, so 123.9 shows 1 2 3 and 5
    // shows 0 0 5.
    const Case cases[] = {{123.9, {1, 2, 3}}, {5.0, {0, 0, 5}}, {500.0, {5, 0, 0}}};
    for (const Case& c : cases) {
        SetUp();
        g_player.Sp = c.sp;
        ShowPlayer(g_player, true);
        const auto tiles = TilesOf(g_digitSmallGraphs, DigitTileCount);
        ASSERT_EQ(tiles.size(), c.digits.size()) << c.sp;
        for (size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(tiles[i].tile, c.digits[i]) << c.sp;
            // The digits are 8 pixels apart from 308 and sit at y 474, just under the bar's
            // 469..472.
            EXPECT_EQ(tiles[i].x, 320 - 16 + 4 + 8 * static_cast<int>(i));
            EXPECT_EQ(tiles[i].y, 445 + 24 + 5);
        }
    }
}

TEST_F(PlayerTest, ScoreDigitsAtTheTopLeft) {
    struct Case {
        int32_t score;
        std::vector<int> digits;
    };
    // At least six digits with leading zeros, and more when needed: seven for a million, ten for
    // INT32_MAX. They are 16 pixels apart from x 4 on the top row.
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0, 0}},
        {1234, {0, 0, 1, 2, 3, 4}},
        {1000000, {1, 0, 0, 0, 0, 0, 0}},
        {INT32_MAX, {2, 1, 4, 7, 4, 8, 3, 6, 4, 7}},
    };
    for (const Case& c : cases) {
        SetUp();
        g_player.Score = c.score;
        ShowPlayer(g_player, true);
        const auto tiles = TilesOf(g_digitScoreGraphs, DigitTileCount);
        ASSERT_EQ(tiles.size(), c.digits.size()) << c.score;
        for (size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(tiles[i].tile, c.digits[i]) << c.score;
            EXPECT_EQ(tiles[i].x, 4 + 16 * static_cast<int>(i));
            EXPECT_EQ(tiles[i].y, 0);
        }
    }
}

TEST_F(PlayerTest, ScoreSaturatesInsteadOfWrapping) {
    struct Case {
        int32_t score, add, want;
    };
    // INT32_MAX-10 + 11 would pass the int32 range, and the score stops at INT32_MAX instead.
    const Case cases[] = {
        {0, 500, 500},
        {INT32_MAX - 10, 10, INT32_MAX},
        {INT32_MAX - 10, 11, INT32_MAX},
        {INT32_MAX, 1000000, INT32_MAX},
    };
    for (const Case& c : cases) {
        // No SetUp per case, since each case sets the only field it reads.
        g_player.Score = c.score;
        AddPlayerScore(g_player, c.add);
        EXPECT_EQ(g_player.Score, c.want) << c.score << " + " << c.add;
    }
}

TEST_F(PlayerTest, PlayTimeIsCountedAsThePlayerIsShown) {
    struct Case {
        int frames;
        std::vector<int> tiles;
    };
    // Each ShowPlayer call adds one frame. The tiles show whole seconds, the point tile and one
    // more digit: 1 frame shows 0.0, 59 frames show 1.0, and 3600 frames show 60.0.
    const Case cases[] = {
        {1, {0, DigitPointTile, 0}},
        {59, {1, DigitPointTile, 0}},
        {3600, {6, 0, DigitPointTile, 0}},
    };
    for (const Case& c : cases) {
        SetUp();
        // Draw recording is off for the earlier frames, so only the last call's tiles are checked.
        kd::g.recordDraws = false;
        for (int frame = 1; frame < c.frames; ++frame) ShowPlayer(g_player, true);
        kd::g.recordDraws = true;
        ShowPlayer(g_player, true);
        EXPECT_EQ(g_player.ElapsedFrames, c.frames);
        const auto tiles = TilesOf(g_digitTimeGraphs, DigitTileCount);
        ASSERT_EQ(TileNumbers(g_digitTimeGraphs, DigitTileCount), c.tiles) << c.frames;
        for (size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(tiles[i].x, 4 + 16 * static_cast<int>(i));
            EXPECT_EQ(tiles[i].y, 36);
        }
    }

    // Once the phase is PhaseCleared, showing the player no longer advances the clock.
    SetUp();
    g_player.ElapsedFrames = 600;
    g_background.Phase = PhaseCleared;
    ShowPlayer(g_player, true);
    EXPECT_EQ(g_player.ElapsedFrames, 600);
}

TEST_F(PlayerTest, HpBarBoxes) {
    struct Case {
        double hp;
        int greenRight;
    };
    // left = 320 - 16, green width (int)(33 * Hp / 255), passed even when negative.
    const Case cases[] = {{255.0, 304 + 33}, {127.5, 304 + 16}, {-10.0, 304 - 1}};
    // For example, 127.5 gives 33*127.5/255 = 16.5, cut to 16, so the right edge is 320. -10 gives
    // -1.29, cut to -1, so 303. Each frame draws two filled boxes and then an unfilled outline,
    // all at 469..472 under the image.
    for (const Case& c : cases) {
        SetUp();
        g_player.Hp = c.hp;
        g_player.ShakeX = 6.0;  // the bar does not shake
        ShowPlayer(g_player, true);
        const auto boxes = kd::CallsOf(kd::Op::DrawBox);
        ASSERT_EQ(boxes.size(), 3u);
        const int want[3][6] = {
            {304, 469, 337, 472, 0xFF0000, 1},
            {304, 469, c.greenRight, 472, 0x00FF00, 1},
            {304, 469, 337, 472, 0x4040FF, 0},
        };
        for (int b = 0; b < 3; ++b) {
            for (int k = 0; k < 6; ++k) EXPECT_EQ(boxes[b].i[k], want[b][k]) << c.hp << " box " << b;
        }
        const auto images = kd::CallsOf(kd::Op::DrawImage);
        ASSERT_FALSE(images.empty());
        // Only the character uses ShakeX: the image is drawn at 320 + 6 - 16, while the bar above
        // stays at 304.
        EXPECT_EQ(images[0].i[0], 326 - 16);  // the character shakes
        EXPECT_EQ(images[0].i[1], 445 - 24);
        EXPECT_EQ(images[0].i[2], g_playerGraph);
    }
}

TEST_F(PlayerTest, DeathBurstLasts20FramesThenGameOver) {
    struct Case {
        int brightness;
        int stopped;
    };
    // Background brightness decides which music the death stops: 128 stops g_bgmMain and 255 stops
    // g_bgmBoss.
    for (const Case c : {Case{128, 0}, Case{255, 1}}) {
        SetUp();
        g_backgroundBrightness = c.brightness;
        g_player.State = PlayerDying;
        std::vector<int> burst;
        for (int frame = 1; frame <= 20; ++frame) {
            kd::g.calls.clear();
            ShowPlayer(g_player, true);
            const auto stretched = kd::CallsOf(kd::Op::DrawStretchedImage);
            ASSERT_EQ(stretched.size(), 1u) << frame;
            // Twice the image's size, centred on it.
            const int rect[] = {320 - 33, 445 - 48, 320 + 33, 445 + 48};
            for (int k = 0; k < 4; ++k) EXPECT_EQ(stretched[0].i[k], rect[k]);
            // Records which burn tile each frame used. The expected list advances one tile every
            // four frames, 0 through 4 across the 20 frames.
            for (int t = 0; t < BurnTileCount; ++t) {
                if (stretched[0].i[4] == g_burnGraphs[t]) burst.push_back(t);
            }
            // Frames 1 to 19 stay dying and in play. Only the 20th frame makes the player dead,
            // resets BurstFrame to 0 and switches to the game-over scene.
            if (frame < 20) {
                ASSERT_EQ(g_player.State, PlayerDying) << frame;
                ASSERT_EQ(g_scene, ScenePlay) << frame;
            }
        }
        const std::vector<int> want = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
        EXPECT_EQ(burst, want);
        EXPECT_EQ(g_player.State, PlayerDead);
        EXPECT_EQ(g_player.BurstFrame, 0.0);
        EXPECT_EQ(g_scene, SceneGameOver);
        EXPECT_EQ(kd::CountOf(kd::Op::DrawCircle), 1);  // still in the last frame
        const auto stops = kd::CallsOf(kd::Op::StopSound);
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops[0].i[0], c.stopped ? g_bgmBoss : g_bgmMain);
        // The music stops between the last burst and the hit circle.
        std::vector<kd::Op> order;
        for (const kd::Call& call : kd::g.calls) {
            if (call.op == kd::Op::DrawStretchedImage || call.op == kd::Op::StopSound ||
                call.op == kd::Op::DrawCircle) {
                order.push_back(call.op);
            }
        }
        EXPECT_EQ(order, (std::vector<kd::Op>{kd::Op::DrawStretchedImage, kd::Op::StopSound, kd::Op::DrawCircle}));

        kd::g.calls.clear();
        ShowPlayer(g_player, true);  // dead: only the score and time remain
        // After death there is no bar, no hit circle and no SP digits, but the six score digits
        // are still drawn.
        EXPECT_EQ(kd::CountOf(kd::Op::DrawBox) + kd::CountOf(kd::Op::DrawCircle), 0);
        EXPECT_TRUE(TileNumbers(g_digitSmallGraphs, DigitTileCount).empty());
        EXPECT_EQ(TileNumbers(g_digitScoreGraphs, DigitTileCount).size(), 6u);
    }
}

TEST_F(PlayerTest, F2TogglesTheHitCirclesOncePerPress) {
    // The frames after the first keep F2 held and leave the flag unchanged. Only the press after
    // the empty frame flips it, to 1.
    const std::vector<std::vector<int>> frames = {{KeyF2}, {KeyF2}, {KeyF2}, {}, {KeyF2}};
    const uint8_t want[] = {0, 0, 0, 0, 1};
    for (size_t f = 0; f < frames.size(); ++f) {
        Input(frames[f], 0, 0);
        EXPECT_EQ(g_showHitCircles, want[f]) << f;
    }

    for (const uint8_t shown : {uint8_t{0}, uint8_t{1}}) {
        SetUp();
        g_showHitCircles = shown;
        g_player.HitX = 100.7;
        g_player.HitY = 200.2;
        ShowPlayer(g_player, true);
        const auto circles = kd::CallsOf(kd::Op::DrawCircle);
        ASSERT_EQ(circles.size(), shown ? 1u : 0u);
        if (shown) {
            // The hit position is cut to 100,200, and the radius is the 6 from HitR. The circle is
            // drawn unfilled, like the bar's outline.
            const int want[] = {100, 200, 6, 0x0000FF, 0, 1};
            for (int k = 0; k < 6; ++k) EXPECT_EQ(circles[0].i[k], want[k]);
        }
    }
}

}  // namespace
