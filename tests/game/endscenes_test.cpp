// The clear, game-over and credits scenes: their controls, their way back to
// the title and what they draw.
#include <gtest/gtest.h>

#include <string>

#include "game/background.h"
#include "game/blade.h"
#include "game/bullets.h"
#include "game/endscenes.h"
#include "game/enemies.h"
#include "game/frame.h"
#include "game/graphics.h"
#include "game/init.h"
#include "game/player.h"
#include "game/sounds.h"
#include "input/padinput.h"
#include "tests/double/kit_double.h"
#include "tests/game/program_start.h"

namespace {

class EndScenesTest : public ::testing::Test {
protected:
    // SetUp rebuilds the moment just after a stage clear: a full-health player at 320,445 with
    // score 200000, the blade and background with their update and draw functions, the background
    // in PhaseCleared and the scene set to SceneClear. Tests for other scenes overwrite g_scene
    // afterwards, and the looping tests call SetUp again so each case starts from this same state.
    void SetUp() override {
        ResetWithLoadedAssets();
        // The player and blade get their real input, move and draw functions, so any scene that
        // calls through these members runs the game's own code.
        g_player.Input = ReadPlayerInput;
        g_player.Move = MovePlayer;
        g_player.SpecialMove = MoveSpecialAttack;
        g_player.Draw = DrawPlayer;
        g_player.Graph = &g_playerGraph;
        g_player.W = g_player.H = 32;
        g_player.State = PlayerNormal;
        g_player.Hp = g_player.MaxHp = 255.0;
        g_player.X = 320.0;
        g_player.Y = 445.0;
        g_player.Score = 200000;
        g_blade.Update = UpdateBlade;
        g_blade.Draw = DrawBlade;
        g_blade.Graph = &g_bladeGraph;
        g_background.Speed = 5.5;
        g_background.Graph = &g_backgroundGraph;
        g_background.Update = UpdateBackground;
        g_background.Draw = DrawBackground;
        g_background.Phase = PhaseCleared;
        g_scene = SceneClear;
    }

    // Counts PlaySound calls made with g_seLightning. The tests read this as the number of decide
    // or back actions that took effect in the frames run, so a decide and a back in one frame give
    // 2.
    static int DecideSounds() {
        int n = 0;
        for (const kd::Call& c : kd::CallsOf(kd::Op::PlaySound)) n += c.i[0] == g_seLightning;
        return n;
    }

    // Index of the first call drawing this image handle, or -1.
    static int FirstDrawOf(int handle) {
        for (size_t k = 0; k < kd::g.calls.size(); ++k) {
            const kd::Call& c = kd::g.calls[k];
            // DrawImage carries the handle in its third int argument and DrawStretchedImage in its
            // fifth. Searching both lets a test compare draw order: a smaller index was drawn
            // first, so it lies underneath.
            if ((c.op == kd::Op::DrawImage && c.i[2] == handle) ||
                (c.op == kd::Op::DrawStretchedImage && c.i[4] == handle)) {
                return static_cast<int>(k);
            }
        }
        return -1;
    }
};

TEST_F(EndScenesTest, ClearRefusesTheDecideUntilFrame121) {
    kd::PressKey(KeyZ);  // held since before the clear
    kd::g.recordDraws = false;
    // Z stays held for 120 frames: the scene stays put and SpecialCount stays 0, so the key is not
    // counted at all during the clear's wait.
    for (int frame = 1; frame <= 120; ++frame) {
        RunClearScene();
        ASSERT_EQ(g_scene, SceneClear) << frame;
        EXPECT_EQ(g_player.SpecialCount, 0);
    }
    EXPECT_EQ(DecideSounds(), 0);
    // The 121st call is the first that accepts the held Z. It returns to the title with one sound
    // and resets g_clearFrames to 0.
    RunClearScene();
    EXPECT_EQ(g_scene, SceneTitle);
    EXPECT_EQ(DecideSounds(), 1);
    EXPECT_EQ(g_clearFrames, 0);
    EXPECT_GE(g_player.SpecialCount, 1);
}

TEST_F(EndScenesTest, ClearBackToTitleActsOnceAndSkipsTheDecide) {
    // At 300 frames the wait is long past, so both keys reach the scene on this one frame.
    g_clearFrames = 300;
    kd::g.recordDraws = false;
    kd::PressKey(KeyEscape);
    kd::PressKey(KeySpace);
    RunClearScene();
    EXPECT_EQ(g_scene, SceneTitle);
    EXPECT_EQ(DecideSounds(), 1);
    EXPECT_EQ(g_clearFrames, 0);
    // SpecialCount is still 0: back to title acted and the decide pressed with it was not counted.
    EXPECT_EQ(g_player.SpecialCount, 0);

    // Held on, it does nothing more; the decide then acts after the wait.
    g_scene = SceneClear;
    // Space is released but Escape stays held. Over five more frames BackCount climbs to 6, yet
    // neither the scene nor the sounds change, so the back acts only on the first frame of a
    // press.
    kd::PressKey(KeySpace, false);
    kd::g.calls.clear();
    for (int frame = 0; frame < 5; ++frame) RunClearScene();
    EXPECT_EQ(g_scene, SceneClear);
    EXPECT_EQ(DecideSounds(), 0);
    EXPECT_EQ(g_player.BackCount, 6);
}

TEST_F(EndScenesTest, ClearDrawsThePlayerUnderTheBulletsAndTheBanner) {
    Bullet t{};
    t.X = 320.0;
    t.Y = 100.0;
    t.Kind = BulletNormal;
    t.Graph = &g_bulletGraphs[4];
    t.R = 8.0;
    SpawnBullets(&t, 1);
    RunClearScene();
    const int player = FirstDrawOf(g_playerGraph);
    const int bullet = FirstDrawOf(g_bulletGraphs[4]);
    ASSERT_GE(player, 0);
    ASSERT_GE(bullet, 0);
    // The player's first draw comes before the bullet's, so the bullet is drawn over the player.
    EXPECT_LT(player, bullet);
    const auto texts = kd::CallsOf(kd::Op::DrawFontString);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().text, "CLEAR");
    // Five letters at 8 px each are 40 px wide, so the banner starts at (640 - 40) / 2 = 300,
    // centred on the 640 px screen.
    EXPECT_EQ(texts.back().i[0], (640 - 5 * 8) / 2);
    EXPECT_EQ(texts.back().i[1], 200);
}

TEST_F(EndScenesTest, GameOverReturnsOnItsFirstFrameWithADecideHeld) {
    struct Case {
        const char* what;
        int key;
        int held;
        int pad;
    } cases[] = {
        {"Z", KeyZ, 0, 0},
        {"space", KeySpace, 0, 0},
        {"held decide", -1, 1 << ItemDecide, 0},
        {"pad button", -1, 0, 0x10},
    };
    // Each case is one way of giving the decide: the Z key, the space key, the ItemDecide bit in
    // g_heldCopy, or joypad bit 0x10. Any of them returns to the title on the first game-over
    // frame.
    for (const Case& c : cases) {
        SetUp();
        g_scene = SceneGameOver;
        g_player.State = PlayerDead;
        g_player.SpecialCount = 7;  // no fresh press needed
        if (c.key >= 0) kd::PressKey(c.key);
        g_heldCopy = c.held;
        kd::g.joypadBits = c.pad;
        RunGameOverScene();
        EXPECT_EQ(g_scene, SceneTitle) << c.what;
        EXPECT_EQ(DecideSounds(), 1) << c.what;
    }
}

TEST_F(EndScenesTest, GameOverDecideAndBackTogetherSoundTwice) {
    g_scene = SceneGameOver;
    g_player.State = PlayerDead;
    // Z gives the decide while the ItemBackToTitle bit gives the back. Both act in the same frame,
    // so the sound plays twice.
    kd::PressKey(KeyZ);
    g_heldCopy = 1 << ItemBackToTitle;
    RunGameOverScene();
    EXPECT_EQ(g_scene, SceneTitle);
    EXPECT_EQ(DecideSounds(), 2);
}

TEST_F(EndScenesTest, GameOverShowsScoreTimeAndBannerButNoPlayer) {
    g_scene = SceneGameOver;
    g_player.State = PlayerDead;
    g_player.Score = 1234;
    g_player.ElapsedFrames = 738.0;  // 12.3 s
    RunGameOverScene();
    EXPECT_EQ(g_scene, SceneGameOver);
    EXPECT_EQ(FirstDrawOf(g_playerGraph), -1);
    std::vector<int> score, time;
    for (const kd::Call& c : kd::CallsOf(kd::Op::DrawImage)) {
        for (int d = 0; d < DigitTileCount; ++d) {
            if (c.i[2] == g_digitScoreGraphs[d]) score.push_back(d);
            if (c.i[2] == g_digitTimeGraphs[d]) time.push_back(d);
        }
    }
    // 1234 is drawn as six digits with leading zeros. 738 frames are drawn as 1, 2, point, 3,
    // which is 738 / 60 = 12.3 s. ElapsedFrames is unchanged afterwards, so the scene only shows
    // the time and does not advance it.
    EXPECT_EQ(score, (std::vector<int>{0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(time, (std::vector<int>{1, 2, DigitPointTile, 3}));
    EXPECT_EQ(g_player.ElapsedFrames, 738.0);
    const auto texts = kd::Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "GAME OVER");
}

TEST_F(EndScenesTest, CreditsIgnoreTheDecideStillHeldFromTheTitle) {
    g_scene = SceneCredits;
    // A count of 1 with Z held means the press is not new. Three frames of it do nothing; the key
    // must be released for one frame and pressed again before the credits return to the title.
    g_player.SpecialCount = 1;  // the press that chose the credits
    kd::g.recordDraws = false;
    kd::PressKey(KeyZ);
    for (int frame = 0; frame < 3; ++frame) RunCreditsScene();
    EXPECT_EQ(g_scene, SceneCredits);
    EXPECT_EQ(DecideSounds(), 0);
    kd::PressKey(KeyZ, false);
    RunCreditsScene();
    kd::PressKey(KeyZ);
    RunCreditsScene();
    EXPECT_EQ(g_scene, SceneTitle);
    EXPECT_EQ(DecideSounds(), 1);
}

TEST_F(EndScenesTest, CreditsDecideAndBackOnTheFirstFrameSoundTwice) {
    g_scene = SceneCredits;
    kd::PressKey(KeySpace);
    kd::PressKey(KeyEscape);
    // Unlike the clear, where back skips the decide, the credits act on both keys in the same
    // frame.
    RunCreditsScene();
    EXPECT_EQ(g_scene, SceneTitle);
    EXPECT_EQ(DecideSounds(), 2);
}

TEST_F(EndScenesTest, CreditsShowFourteenLines) {
    g_scene = SceneCredits;
    RunCreditsScene();
    const auto texts = kd::CallsOf(kd::Op::DrawFontStringFitted);
    // Each line is one fitted-string call: x 0, y stepping by 20 from 155, and a right edge of
    // 632.
    ASSERT_EQ(texts.size(), static_cast<size_t>(CreditLineCount));
    std::string all;
    for (int i = 0; i < CreditLineCount; ++i) {
        EXPECT_EQ(texts[i].i[0], 0);
        EXPECT_EQ(texts[i].i[1], 155 + 20 * i);
        EXPECT_EQ(texts[i].i[5], 640 - 8) << "a line too long is narrowed to end 8 px inside";
        EXPECT_FALSE(texts[i].text.empty());
        all += texts[i].text;
    }
    EXPECT_NE(texts[1].text.find("SDL2"), std::string::npos);
    // Every font and program named comes with its home page, every library
    // too.
    for (const char* address :
         {"xiph.org", "github.com/espeak-ng", "moji.or.jp/ipafont", "github.com/liberationfonts"}) {
        EXPECT_NE(all.find(address), std::string::npos) << address;
    }
    // The libraries stand on the library line, not under a material's
    // heading, where they would read as that material's makers.
    const char* libraries[] = {"www.libsdl.org", "libpng.org", "zlib.net", "freetype.org", "www.fontconfig.org"};
    for (const char* address : libraries) {
        EXPECT_NE(texts[1].text.find(address), std::string::npos) << address;
        for (int i = 2; i < CreditLineCount; ++i) EXPECT_EQ(texts[i].text.find(address), std::string::npos) << i;
    }
    const int chara = FirstDrawOf(g_charaGraph);
    ASSERT_GE(chara, 0);
    // The character image is the first draw of g_charaGraph. It must be a stretched draw whose
    // first four int arguments are 200, 0, 630 and 480.
    const kd::Call& c = kd::g.calls[chara];
    EXPECT_EQ(c.op, kd::Op::DrawStretchedImage);
    EXPECT_EQ(c.i[0], 200);
    EXPECT_EQ(c.i[1], 0);
    EXPECT_EQ(c.i[2], 630);
    EXPECT_EQ(c.i[3], 480);
}

// Held for ever, or left for ever, the end scenes' counters stop at the int32
// limit instead of overflowing.
TEST_F(EndScenesTest, CountersStopAtTheInt32Limit) {
    kd::g.recordDraws = false;
    // With no key held, the frame counter already at INT32_MAX stays there and the scene does not
    // change.
    g_clearFrames = INT32_MAX;
    RunClearScene();
    EXPECT_EQ(g_clearFrames, INT32_MAX);
    EXPECT_EQ(g_scene, SceneClear);

    struct Case {
        const char* name;
        Scene scene;
    } cases[] = {{"clear", SceneClear}, {"game over", SceneGameOver}};
    for (const Case& c : cases) {
        SetUp();
        kd::g.recordDraws = false;
        g_scene = c.scene;
        // 121 frames takes the clear past its wait, so both scenes reach their key handling with
        // the counts already at the limit.
        g_clearFrames = 121;  // past the clear's wait
        g_player.SpecialCount = INT32_MAX;
        g_player.BackCount = INT32_MAX;
        kd::PressKey(KeyEscape);
        kd::PressKey(KeyX);  // the player's input keeps the special count held
        kd::PressKey(KeyZ);
        // Runs one frame of whichever scene this case is for. All three keys are held, yet neither
        // count may step past INT32_MAX.
        c.scene == SceneClear ? RunClearScene() : RunGameOverScene();
        EXPECT_EQ(g_player.SpecialCount, INT32_MAX) << c.name;
        EXPECT_EQ(g_player.BackCount, INT32_MAX) << c.name;
    }
}

}  // namespace
