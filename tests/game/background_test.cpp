// The backdrop: star scattering and falling, the scroll, the score tint and
// the boss phase with its music fade.
#include <gtest/gtest.h>

#include "game/background.h"
#include "game/frame.h"
#include "game/graphics.h"
#include "game/player.h"
#include "game/sounds.h"
#include "tests/double/kit_double.h"
#include "tests/game/program_start.h"

namespace {

// Each test starts from freshly loaded assets and a backdrop object built here by hand with speed
// 5.5, volume 100 and its update and draw functions, in the play scene.
class BackgroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWithLoadedAssets();
        // The scroll test depends on this speed: 87 steps of 5.5 reach 478.5, and an 88th step
        // would reach 484, where the test expects 0 instead.
        g_background.Speed = 5.5;
        g_background.Graph = &g_backgroundGraph;
        // The fade test expects this value back at 100 once the boss music starts.
        g_background.Volume = 100.0;
        g_background.Update = UpdateBackground;
        g_background.Draw = DrawBackground;
        g_scene = ScenePlay;
    }

    // Volumes sent to the main music, in order.
    std::vector<int> MainVolumes() {
        // Only volume calls whose second argument is the main music handle are kept, and their
        // first argument is the volume.
        std::vector<int> out;
        for (const kd::Call& c : kd::CallsOf(kd::Op::SetSoundVolume)) {
            if (c.i[1] == g_bgmMain) out.push_back(c.i[0]);
        }
        return out;
    }
};

TEST_F(BackgroundTest, ScatterStarsDrawsFiveNumbersPerStarInOrder) {
    // Draws come in groups of five per star with maxima 640, 480, 5000, 500 and 3. Speed and scale
    // are the third and fourth values over 1000, and the scale also gets a fixed offset of just
    // over 0.1. For example, 2500 gives a speed of 2.5 and 250 gives a scale of 0.25 plus that
    // offset. The fifth value picks the colour: in these tests 1, 2 and 3 give 0xAAAAFF, 0x8888FF
    // and 0x4444FF.
    kd::g.randomScript = {100, 200, 2500, 250, 2, 640, 480, 5000, 500, 3};
    ScatterStars();

    const auto draws = kd::CallsOf(kd::Op::GetRandom);
    ASSERT_EQ(draws.size(), 5u * StarCount);
    const int maxima[] = {640, 480, 5000, 500, 3};
    // Only the first two stars' draws are checked against the maxima.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(draws[k].i[0], maxima[k % 5]) << k;

    EXPECT_EQ(g_stars[0].X, 100.0);
    EXPECT_EQ(g_stars[0].Y, 200.0);
    EXPECT_EQ(g_stars[0].Speed, 2.5);
    EXPECT_EQ(g_stars[0].Scale, 0.25 + 0.10000000149011612);
    EXPECT_EQ(g_stars[0].Colour, 0x8888FF);
    EXPECT_EQ(g_stars[1].X, 640.0);
    EXPECT_EQ(g_stars[1].Speed, 5.0);
    EXPECT_EQ(g_stars[1].Scale, 0.5 + 0.10000000149011612);
    EXPECT_EQ(g_stars[1].Colour, 0x4444FF);
}

TEST_F(BackgroundTest, StarsFallAndRestartAboveTheScreen) {
    // Star 0 never moves (speed 0); star 1 is about to pass 650.
    g_stars[0] = Star{10, 300, 0.0, 0.6, 0xFFFFFF};
    g_stars[1] = Star{20, 649.0, 4.0, 0.5, 0xFFFFFF};
    g_stars[2] = Star{30, 100.0, 2.0, 0.25, 0xFFFFFF};
    // Only star 1 restarts, so four scripted values are enough. It gets no Y draw because the
    // restart row is fixed at -10.
    kd::g.randomScript = {77, 1000, 100, 1};

    // Each star falls a quarter of its speed per frame: star 2 goes from 100 to 100.5 at speed 2.
    // Star 1 goes from 649 to 650 at speed 4, and reaching 650 sends it back to -10 with a new X,
    // speed, scale and colour.
    UpdateBackground(g_background);

    EXPECT_EQ(g_stars[0].Y, 300.0);
    EXPECT_EQ(g_stars[1].Y, -10.0);
    EXPECT_EQ(g_stars[1].X, 77.0);
    EXPECT_EQ(g_stars[1].Speed, 1.0);
    EXPECT_EQ(g_stars[1].Scale, 0.1 + 0.10000000149011612);
    EXPECT_EQ(g_stars[1].Colour, 0xAAAAFF);
    EXPECT_EQ(g_stars[2].Y, 100.5);
    const auto draws = kd::CallsOf(kd::Op::GetRandom);
    ASSERT_EQ(draws.size(), 4u);
    const int maxima[] = {640, 5000, 500, 3};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(draws[k].i[0], maxima[k]);

    // A star with speed 0 never reaches the bottom, so it never restarts and keeps its X.
    for (int frame = 0; frame < 1000; ++frame) UpdateBackground(g_background);
    EXPECT_EQ(g_stars[0].Y, 300.0);
    EXPECT_EQ(g_stars[0].X, 10.0);
}

TEST_F(BackgroundTest, ScrollCyclesEvery88FramesBySettingZero) {
    for (int frame = 1; frame <= 87; ++frame) UpdateBackground(g_background);
    EXPECT_EQ(g_background.Y, 478.5);
    UpdateBackground(g_background);
    EXPECT_EQ(g_background.Y, 0.0);
}

// The image is drawn as two stretched copies that meet at the scroll offset.
TEST_F(BackgroundTest, ImageDrawnTwiceAroundTheScrollOffset) {
    g_background.Y = 100.5;
    // The offset 100.5 is cut to 100 for the lower copy, which spans 100 to 580. The upper copy
    // starts at -379, which matches (int)(100.5 - 480) with truncation toward zero, and ends at
    // 100.
    DrawBackground(g_background);
    const auto images = kd::CallsOf(kd::Op::DrawStretchedImage);
    ASSERT_EQ(images.size(), 2u);
    const int first[] = {0, 100, 640, 580, g_backgroundGraph, 1};
    const int second[] = {0, -379, 640, 100, g_backgroundGraph, 1};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(images[0].i[k], first[k]) << k;
        EXPECT_EQ(images[1].i[k], second[k]) << k;
    }
    // One pixel is drawn for each star on top of the image.
    EXPECT_EQ(kd::CountOf(kd::Op::DrawPixel), StarCount);
}

TEST_F(BackgroundTest, TintFollowsTheScore) {
    struct Case {
        int32_t score;
        int brightness;
        int32_t phase;
    };
    // The brightness values fit 128 + score * 127 / 100000, truncated. A score of 788 gives
    // 1.0008, so 129, while 787 gives just under 1, so 128. From 100000 up the red stays at 255
    // and the music fade phase begins.
    const Case cases[] = {
        {0, 128, PhaseNormal},         {787, 128, PhaseNormal},   {788, 129, PhaseNormal},
        {50000, 191, PhaseNormal},     {99999, 254, PhaseNormal}, {100000, 255, PhaseMusicFade},
        {150000, 255, PhaseMusicFade},
    };
    for (const Case& c : cases) {
        // The loop runs inside one test, so the fixture is reset by hand for each case.
        SetUp();
        g_player.Score = c.score;
        ShowBackground(g_background, true);
        EXPECT_EQ(g_backgroundBrightness, c.brightness) << c.score;
        EXPECT_EQ(g_background.Phase, c.phase) << c.score;
        // Each show sets the tint with the score's red and green and blue at 128, then sets all
        // three back to 255 for whatever is drawn after it.
        const auto tints = kd::CallsOf(kd::Op::SetDrawBrightness);
        ASSERT_EQ(tints.size(), 2u);
        EXPECT_EQ(tints[0].i[0], c.brightness);
        EXPECT_EQ(tints[0].i[1], 128);
        EXPECT_EQ(tints[0].i[2], 128);
        EXPECT_EQ(tints[1].i[0], 255);
        EXPECT_EQ(tints[1].i[1], 255);
        EXPECT_EQ(tints[1].i[2], 255);
    }
}

TEST_F(BackgroundTest, FadeRunsFor420FramesThenLoopsTheBossMusic) {
    kd::g.recordDraws = false;
    g_player.Score = 100000;
    // During the fade, each frame sends one volume to the main music, falling by less than one
    // step per frame (255, 254, 253, 253, 252…). Nothing is played yet.
    for (int frame = 1; frame <= 419; ++frame) ShowBackground(g_background, true);
    const std::vector<int> volumes = MainVolumes();
    ASSERT_EQ(volumes.size(), 419u);
    const int first[] = {255, 254, 253, 253, 252};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(volumes[k], first[k]) << k;
    EXPECT_EQ(g_background.Phase, PhaseMusicFade);
    EXPECT_EQ(kd::CountOf(kd::Op::PlaySound), 0);

    // The 420th frame ends the fade. The main music is set back to 255 and stopped, the boss music
    // starts looping, and the volume field returns to 100.
    ShowBackground(g_background, true);  // the 420th fade frame
    EXPECT_EQ(g_background.Phase, PhaseBossMusic);
    EXPECT_EQ(g_background.Volume, 100.0);
    EXPECT_EQ(MainVolumes().back(), 255);
    const auto stops = kd::CallsOf(kd::Op::StopSound);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].i[0], g_bgmMain);
    const auto plays = kd::CallsOf(kd::Op::PlaySound);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].i[0], g_bgmBoss);
    EXPECT_EQ(plays[0].i[1], KitPlayLoop);
    EXPECT_EQ(plays[0].i[2], 1);

    // The log is cleared so that only the next frame's calls are counted.
    kd::g.calls.clear();
    ShowBackground(g_background, true);  // nothing more until the boss is placed
    EXPECT_EQ(kd::CountOf(kd::Op::PlaySound) + kd::CountOf(kd::Op::SetSoundVolume), 0);
}

TEST_F(BackgroundTest, BossFightClearsAtScore200000) {
    struct Case {
        int32_t score;
        int32_t phase;
        bool cleared;
    };
    // Clearing happens only in the boss fight phase at a score of 200000 or more. A score of
    // 250000 while the boss music is still playing does nothing, because the fight has not begun.
    const Case cases[] = {
        {199999, PhaseBossFight, false},
        {200000, PhaseBossFight, true},
        {250000, PhaseBossMusic, false},  // the boss is not placed yet
    };
    for (const Case& c : cases) {
        SetUp();
        g_player.Score = c.score;
        g_background.Phase = c.phase;
        ShowBackground(g_background, true);
        // A clear sets the cleared phase, switches to the clear scene and stops the boss music
        // once.
        EXPECT_EQ(g_background.Phase == PhaseCleared, c.cleared) << c.score;
        EXPECT_EQ(g_scene, c.cleared ? SceneClear : ScenePlay) << c.score;
        const auto stops = kd::CallsOf(kd::Op::StopSound);
        ASSERT_EQ(stops.size(), c.cleared ? 1u : 0u);
        if (c.cleared) {
            EXPECT_EQ(stops[0].i[0], g_bgmBoss);
        }
    }
}

}  // namespace
