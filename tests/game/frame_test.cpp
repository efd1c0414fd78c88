// The frame loop (exits, measuring, pacing, the held copy), the play frame's
// order and its own steps, and korvel's start-up.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "game/background.h"
#include "game/blade.h"
#include "game/bullets.h"
#include "game/enemies.h"
#include "game/frame.h"
#include "game/graphics.h"
#include "game/player.h"
#include "game/sounds.h"
#include "input/padinput.h"
#include "tests/double/kit_double.h"
#include "tests/game/game_dir.h"
#include "tests/game/program_start.h"

namespace {

// A scene number the loop knows nothing of: it runs no scene, which leaves the
// loop's own work alone in the record.
constexpr Scene NoScene = static_cast<Scene>(99);

// Program-start state, plus a background brightness of 128 and the built-in key assignment copied
// into the live one.
void ResetGame() {
    ResetToProgramStart();
    g_backgroundBrightness = 128;
    std::memcpy(g_keyAssignment, g_builtInAssignment, sizeof g_keyAssignment);
}

// The double reports the window closed after this many message calls. One frame therefore needs
// one, and the loop's next message call ends it.
void RunFrames(int frames) {
    kd::g.closeAfterMessages = frames;
    RunFrameLoop();
}

int CountFlips() { return kd::CountOf(kd::Op::FlipScreen); }

// ---- the play frame's function fields, as recorders ------------------------

struct Mark {
    // The name of the step that left this mark.
    std::string name;
    size_t callIndex;  // kit calls recorded before this step
};
// g_marks, g_playerAtMark and g_sceneAtMark grow together, so one index into any of them refers to
// the same step.
std::vector<Mark> g_marks;
std::vector<Player> g_playerAtMark;  // the player as each step saw it
std::vector<Scene> g_sceneAtMark;

// Snapshots the player and scene by value, so a test can see the state each step saw even after
// later steps change it.
void MarkStep(const char* name) {
    g_marks.push_back({name, kd::g.calls.size()});
    g_playerAtMark.push_back(g_player);
    g_sceneAtMark.push_back(g_scene);
}
int32_t g_heldSeenByInput;
int g_pressF12AtInput;  // sets Keys[F12] in this call of Input (1-based)
int g_inputCalls;
// Records the held copy this input sees. On the chosen call, it presses F12 after the loop's own
// check, so the key takes effect at the next frame's start.
void RecordInput(Player&) {
    MarkStep("input");
    g_heldSeenByInput = g_heldCopy;
    if (++g_inputCalls == g_pressF12AtInput) g_player.Keys[KeyF12] = 1;
}
void RecordBackgroundUpdate(Background&) { MarkStep("backgroundUpdate"); }
void RecordMove(Player&) { MarkStep("move"); }
void RecordSpecialMove(Player&) { MarkStep("specialMove"); }
void RecordBladeUpdate(Blade&, Player&) { MarkStep("bladeUpdate"); }
void RecordBackgroundDraw(const Background&) { MarkStep("backgroundDraw"); }
void RecordBladeDraw(const Blade&) { MarkStep("bladeDraw"); }
void RecordPlayerDraw(const Player&) { MarkStep("playerDraw"); }

// Returns the index of the first mark with this name, or -1.
int MarkIndex(const std::string& name) {
    for (size_t i = 0; i < g_marks.size(); ++i) {
        if (g_marks[i].name == name) return (int)i;
    }
    return -1;
}

class FramePlay : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGame();
        LoadSounds();  // real handles in the double for the music and decide
        g_marks.clear();
        g_playerAtMark.clear();
        g_sceneAtMark.clear();
        g_heldSeenByInput = -1;
        g_pressF12AtInput = 0;
        g_inputCalls = 0;
        // Each actor's function fields are replaced by recorders, so the play frame runs only its
        // own steps and the marks give their order.
        g_player.Input = RecordInput;
        g_player.Move = RecordMove;
        g_player.SpecialMove = RecordSpecialMove;
        g_player.Draw = RecordPlayerDraw;
        g_player.Hp = 100.0;
        g_player.X = 320.0;
        g_player.Y = 400.0;
        g_player.State = PlayerNormal;
        g_background.Update = RecordBackgroundUpdate;
        g_background.Draw = RecordBackgroundDraw;
        g_background.Volume = 100.0;  // a fade would take its 420 frames
        g_blade.Update = RecordBladeUpdate;
        g_blade.Draw = RecordBladeDraw;
        g_scene = ScenePlay;
    }
};

// ---- the loop ----------------------------------------------------------------

TEST(FrameLoop, OneFrameDoesItsWorkInOrder) {
    // Random draws are left out, so only the order of the other kit calls is compared.
    ResetGame();
    g_scene = NoScene;
    RunFrames(1);
    std::vector<kd::Op> ops;
    for (const kd::Call& c : kd::g.calls) {
        if (c.op != kd::Op::GetRandom) ops.push_back(c.op);
    }
    std::vector<kd::Op> expected = {kd::Op::ProcessMessages, kd::Op::ClearScreen,       kd::Op::DrawFormatString,
                                    kd::Op::FlipScreen,      kd::Op::SleepMilliseconds, kd::Op::ProcessMessages};
    EXPECT_EQ(ops, expected);
}

TEST(FrameLoop, RateIsDrawnWhiteAtTheTopRightAfterTheScene) {
    ResetGame();
    g_scene = NoScene;
    RunFrames(1);
    auto calls = kd::CallsOf(kd::Op::DrawFormatString);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "fps:0.0");
    // The x comes from the width of "fps:60.0" at size 8, not from the text shown, so the text
    // starts at the same x whatever the rate.
    EXPECT_EQ(calls[0].i[0], 640 - GetStringWidth("fps:60.0", 8));
    EXPECT_EQ(calls[0].i[1], 0);
    EXPECT_EQ((KitColour)calls[0].i[2], GetColour(255, 255, 255));
}

TEST(FrameLoop, EndsWhenTheWindowClosesOrTheScreenCannotBeCleared) {
    ResetGame();
    g_scene = NoScene;
    // Zero frames allowed: the first message call ends the loop before any clearing.
    RunFrames(0);
    EXPECT_EQ(kd::CountOf(kd::Op::ClearScreen), 0);

    ResetGame();
    g_scene = NoScene;
    // A failed clear ends the loop in that frame, with no flip, even though five message calls are
    // allowed.
    kd::g.clearScreenResult = -1;
    RunFrames(5);
    EXPECT_EQ(kd::CountOf(kd::Op::ClearScreen), 1);
    EXPECT_EQ(CountFlips(), 0);
}

struct WindowCase {
    int elapsedMs;
    const char* shown;
};

class FrameRate : public ::testing::TestWithParam<WindowCase> {};

// The 61st frame of a window opened at 7000 computes 1000 / (elapsed / 60) in float: 1050 ms gives
// 57.14 and 990 ms gives 60.61, shown to one decimal. The count then restarts at 1 and the window
// start moves to now.
TEST_P(FrameRate, IsMeasuredInSinglePrecisionOverTheWindow) {
    ResetGame();
    g_scene = NoScene;
    g_frameCount = 60;  // the 61st frame closes the window
    g_fpsStart = 7000;
    kd::g.nowMs = 7000 + GetParam().elapsedMs;
    RunFrames(1);
    EXPECT_EQ(kd::Texts(), std::vector<std::string>{GetParam().shown});
    float elapsed = (float)GetParam().elapsedMs;
    EXPECT_EQ(g_fps, 1000.0f / (elapsed / 60.0f));
    EXPECT_EQ(g_frameCount, 1);
    EXPECT_EQ(g_fpsStart, 7000 + GetParam().elapsedMs);
}

INSTANTIATE_TEST_SUITE_P(Windows, FrameRate,
                         ::testing::Values(WindowCase{1000, "fps:60.0"}, WindowCase{1050, "fps:57.1"},
                                           WindowCase{990, "fps:60.6"}),
                         [](const auto& info) { return "Over" + std::to_string(info.param.elapsedMs) + "ms"; });

// In float, 1000 / 60 rounds below 16.666…, so 1000 divided by it comes out at 60.000004, not 60.
TEST(FrameLoop, OneThousandMillisecondWindowGivesSlightlyAboveSixty) {
    ResetGame();
    g_scene = NoScene;
    g_frameCount = 60;
    kd::g.nowMs = 1000;
    RunFrames(1);
    EXPECT_FLOAT_EQ(g_fps, 60.000004f);
    EXPECT_GT(g_fps, 60.0f);
}

// Wake-up times of the loop's sleeps, in ms after `origin`, taken from the
// clock as the double records it at each sleep.
std::vector<int> WakeTimes(int origin) {
    std::vector<int> out;
    for (const kd::Call& c : kd::CallsOf(kd::Op::SleepMilliseconds)) {
        // Each wake time is clock at the sleep plus the sleep's length, minus the origin, in
        // unsigned arithmetic and cut to 31 bits. A run that starts at INT_MAX - 499 and wraps
        // still yields 16, 33, … .
        unsigned wake = (unsigned)c.i[1] + (unsigned)c.i[0] - (unsigned)origin;
        out.push_back((int)(wake & 0x7FFFFFFFu));
    }
    return out;
}

std::vector<int> DueTimes(int frames) {
    std::vector<int> out;
    // Frame k is due at 1000*k/60 ms, in integer division: 16, 33, 50, 66, …, 1000 at k = 60.
    for (int k = 1; k <= frames; ++k) out.push_back(1000 * k / 60);
    return out;
}

struct ScheduleCase {
    const char* name;
    int startMs;
};

class FramePacing : public ::testing::TestWithParam<ScheduleCase> {};

// Frames that finish at once sleep to their due times; the rate shows 0.0
// until the first window closes and 60.0 after it, also when the clock wraps
// inside the window.
TEST_P(FramePacing, EarlyFramesSleepToTheirDueTimes) {
    ResetGame();
    g_scene = NoScene;
    kd::g.nowMs = GetParam().startMs;
    // Each sleep moves the double's clock by its length and nothing else takes time, so every
    // frame wakes exactly at its due time.
    kd::g.sleepAdvancesClock = true;
    RunFrames(61);
    std::vector<int> wakes = WakeTimes(GetParam().startMs);
    ASSERT_EQ(wakes.size(), 61u);
    std::vector<int> firstWindow(wakes.begin(), wakes.begin() + 60);
    EXPECT_EQ(firstWindow, DueTimes(60));
    EXPECT_EQ((std::vector<int>{wakes[0], wakes[1], wakes[2], wakes[3], wakes[59]}),
              (std::vector<int>{16, 33, 50, 66, 1000}));
    EXPECT_EQ(wakes[60], 1016);  // the next window opens at 1000
    for (const kd::Call& c : kd::CallsOf(kd::Op::SleepMilliseconds)) {
        // A frame that finishes at once never sleeps more than 17 ms.
        EXPECT_LE(c.i[0], 17);
    }
    std::vector<std::string> texts = kd::Texts();
    EXPECT_EQ(texts[0], "fps:0.0");
    EXPECT_EQ(texts[59], "fps:0.0");
    EXPECT_EQ(texts[60], "fps:60.0");
}

INSTANTIATE_TEST_SUITE_P(Clocks, FramePacing,
                         ::testing::Values(ScheduleCase{"plain", 5000}, ScheduleCase{"wrapping", INT_MAX - 499}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window opened at 0. Frames 10 to 24 are due at or before 400 (frame 24 at exactly 400), so
// they run without sleeping. Frame 25 is due at 416 and sleeps 16.
TEST(FrameLoop, LateFramesDoNotSleepUntilBackOnSchedule) {
    ResetGame();
    g_scene = NoScene;
    g_frameCount = 9;  // frame 10 of a window that opened at 0 runs at 400 ms
    kd::g.nowMs = 400;
    kd::g.sleepAdvancesClock = true;
    RunFrames(16);  // frames 10 (due 166) to 25 (due 416)
    auto sleeps = kd::CallsOf(kd::Op::SleepMilliseconds);
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_EQ(sleeps[0].i[0], 16);
    EXPECT_EQ(g_frameCount, 25);
}

// The window that closes at 1500 shows 1000 / (1500/60) = 40.0. The next window opens at 1500, so
// its frames sleep to 16 and 33 after it rather than hurrying to make up the 500 ms.
TEST(FrameLoop, LatenessDoesNotCarryIntoTheNextWindow) {
    ResetGame();
    g_scene = NoScene;
    g_frameCount = 60;
    kd::g.nowMs = 1500;  // the window ran 500 ms late
    kd::g.sleepAdvancesClock = true;
    RunFrames(2);
    EXPECT_EQ(WakeTimes(1500), (std::vector<int>{16, 33}));
    EXPECT_EQ(kd::Texts()[0], "fps:40.0");
}

// ---- F12 and the held copy ---------------------------------------------------

TEST_F(FramePlay, F12HeldAtTheStartRunsNoSceneAndShowsNothing) {
    // With F12 held before the loop, the loop ends after its first message call, before input, a
    // flip or the rate text.
    g_player.Keys[KeyF12] = 1;
    RunFrames(5);
    EXPECT_EQ(g_inputCalls, 0);
    EXPECT_EQ(CountFlips(), 0);
    EXPECT_EQ(kd::CountOf(kd::Op::DrawFormatString), 0);
    EXPECT_EQ(kd::CountOf(kd::Op::ProcessMessages), 1);
}

TEST_F(FramePlay, F12ReadByAFrameEndsTheLoopAtTheStartOfTheNext) {
    g_pressF12AtInput = 3;
    RunFrames(10);
    EXPECT_EQ(g_inputCalls, 3);
    EXPECT_EQ(CountFlips(), 3);
    // The fourth frame clears the screen and then sees F12, so there are four clears but only
    // three flips.
    EXPECT_EQ(kd::CountOf(kd::Op::ClearScreen), 4);
}

// ---- a stall in play, with the kit's flip cap --------------------------------

int g_stallAtInput;  // the play frame (1-based) whose input stalls
int g_stallMs;
void StallingInput(Player&) {
    // On the chosen play frame, this input pushes the double's clock forward by the stall.
    if (++g_inputCalls == g_stallAtInput) kd::g.nowMs += g_stallMs;
}

struct StallCase {
    const char* name;
    int frame;
    int ms;
    const char* shown;  // the rate the 61st frame shows
};

class FrameCatchUp : public FramePlay, public ::testing::WithParamInterface<StallCase> {};

// The frames after a stall do not sleep, and the kit's flip lets them through,
// until the window is back on its schedule: a stall that the window can make
// up leaves its rate at 60.0. One near its end cannot be made up: frame 55
// starts at 900 ms, ends 300 ms later, the five after it run at once, and the
// window spans 1200 ms.
TEST_P(FrameCatchUp, AStallEarlyInAWindowIsMadeUpWithinIt) {
    kd::g.capFlips = true;
    kd::g.sleepAdvancesClock = true;
    g_stallAtInput = GetParam().frame;
    g_stallMs = GetParam().ms;
    g_player.Input = StallingInput;
    RunFrames(61);
    auto rates = kd::CallsOf(kd::Op::DrawFormatString);
    ASSERT_EQ(rates.size(), 61u);
    EXPECT_EQ(rates.back().text, GetParam().shown);
}

// A window restarting at 0 needs its 61st frame at 1000 ms for 60.0. Stalls at frames 5 and 20 are
// made up before then; the one at frame 55 gives 1000 / (1200/60) = 50.0.
INSTANTIATE_TEST_SUITE_P(Stalls, FrameCatchUp,
                         ::testing::Values(StallCase{"early", 5, 300, "fps:60.0"},
                                           StallCase{"long", 20, 500, "fps:60.0"},
                                           StallCase{"late", 55, 300, "fps:50.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pad 0's Ry at 1000 sets the back-to-title bit in the mask polled this frame. Input sees it in
// the held copy, and the same frame switches to the title.
TEST_F(FramePlay, SceneSeesTheHeldSetPolledThisFrame) {
    kd::g.joypadCount = 1;
    kd::g.pads[0].Ry = 1000;  // the built-in back-to-title control
    RunFrames(1);
    EXPECT_EQ(g_heldSeenByInput, 1 << ItemBackToTitle);
    EXPECT_EQ(g_heldCopy, g_heldMask);
    EXPECT_EQ(g_scene, SceneTitle);
}

// ---- the play frame ------------------------------------------------------------

TEST_F(FramePlay, StepsRunInTheirOrder) {
    RunPlayScene();
    std::vector<std::string> names;
    for (const Mark& m : g_marks) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"input", "backgroundUpdate", "move", "specialMove", "bladeUpdate",
                                               "backgroundDraw", "bladeDraw", "playerDraw"}));
}

// The shake runs after the blade's update and before the draws; the
// back-to-title test and the recovery after the player's draw.
TEST_F(FramePlay, OwnStepsSitBetweenTheActorsSteps) {
    // The player is in the hit shake and Escape is held, so one frame exercises the shake, the
    // back-to-title test and the recovery.
    g_player.State = PlayerHitShake;
    g_player.Keys[KeyEscape] = 1;
    RunPlayScene();
    // Blade update sees the player before the shake, and background draw sees it after.
    const Player& beforeShake = g_playerAtMark[MarkIndex("bladeUpdate")];
    const Player& afterShake = g_playerAtMark[MarkIndex("backgroundDraw")];
    EXPECT_EQ(beforeShake.ShakePhase, 0.0);
    EXPECT_GT(afterShake.ShakePhase, 0.0);
    int draw = MarkIndex("playerDraw");
    // At the player's draw, hp, the back count and the scene are still unchanged; only afterwards
    // do hp gain 0.05, the count become 1 and the scene become the title.
    EXPECT_EQ(g_playerAtMark[draw].Hp, 100.0);
    EXPECT_EQ(g_playerAtMark[draw].BackCount, 0);
    EXPECT_EQ(g_sceneAtMark[draw], ScenePlay);
    EXPECT_EQ(g_player.BackCount, 1);
    EXPECT_EQ(g_scene, SceneTitle);
    EXPECT_DOUBLE_EQ(g_player.Hp, 100.05);  // recovery also in the leaving frame
}

TEST_F(FramePlay, BulletsAreDrawnBetweenTheBladeAndThePlayer) {
    // Real graphics give the bullet's image something to draw.
    LoadGraphics();
    g_bullets[0] = Bullet{};
    g_bullets[0].X = 100.0;
    g_bullets[0].Y = 100.0;
    g_bullets[0].Kind = BulletNormal;
    g_bullets[0].State = BulletFlying;
    g_bullets[0].Graph = &g_bulletGraphs[0];
    g_bullets[0].R = 8.0;
    g_bulletCount = 1;
    RunPlayScene();
    // Only kit calls recorded between the blade's draw mark and the player's draw mark are
    // searched for an image draw.
    size_t from = g_marks[MarkIndex("bladeDraw")].callIndex;
    size_t to = g_marks[MarkIndex("playerDraw")].callIndex;
    bool drawn = false;
    for (size_t i = from; i < to; ++i) {
        kd::Op op = kd::g.calls[i].op;
        if (op == kd::Op::DrawImage || op == kd::Op::DrawStretchedImage || op == kd::Op::DrawRotatedImage) {
            drawn = true;
        }
    }
    EXPECT_TRUE(drawn);
}

TEST_F(FramePlay, HitShakeSwingsFourTimesOverThirtyFrames) {
    g_player.State = PlayerHitShake;
    std::vector<double> shakeX;
    int framesShaking = 0;
    for (int frame = 1; frame <= 40 && g_player.State == PlayerHitShake; ++frame) {
        RunPlayScene();
        shakeX.push_back(g_player.ShakeX);
        framesShaking = frame;
    }
    // The shake ends after exactly 30 frames, going back to normal with its phase reset to 0.
    EXPECT_EQ(framesShaking, 30);
    EXPECT_DOUBLE_EQ(shakeX[0], 7.431448255505895);
    EXPECT_DOUBLE_EQ(shakeX[1], 9.945218953454049);
    EXPECT_EQ(g_player.State, PlayerNormal);
    EXPECT_EQ(g_player.ShakePhase, 0.0);
    // ShakeX is not cleared when the shake ends, and a frame outside the shake leaves it alone.
    EXPECT_EQ(g_player.ShakeX, shakeX.back());  // kept from the last swing

    double before = g_player.ShakeX;
    RunPlayScene();
    EXPECT_EQ(g_player.ShakeX, before);  // no shake outside PlayerHitShake
}

// Twenty frames in, one frame outside the shake keeps its phase. Resuming then needs only the
// remaining 10 of the 30 frames.
TEST_F(FramePlay, ShakeCutShortGoesOnFromWhereItStood) {
    g_player.State = PlayerHitShake;
    for (int i = 0; i < 20; ++i) RunPlayScene();
    g_player.State = PlayerNormal;  // say, back to the title mid-shake
    RunPlayScene();
    EXPECT_GT(g_player.ShakePhase, 0.0);
    g_player.State = PlayerHitShake;
    int frames = 0;
    while (g_player.State == PlayerHitShake && frames < 40) {
        RunPlayScene();
        ++frames;
    }
    EXPECT_EQ(frames, 10);
}

struct BackCase {
    const char* name;
    bool escape;
    bool heldItem;
    int32_t score;   // the frame tints the background for it
    bool stopsBoss;  // else the stage music
};

class FrameBackToTitle : public FramePlay, public ::testing::WithParamInterface<BackCase> {};

// g_scene is put back to play every frame, so a second switch would show. The back count climbs 1
// to 5, but only frame 1 switches, plays the lightning sound once and stops one track. A score of
// 99999 stops the stage music, and 100000 or more stops the boss music. Releasing both controls
// resets the count to 0.
TEST_P(FrameBackToTitle, HoldingSwitchesOnceAndStopsTheMusicOfTheTint) {
    const BackCase& c = GetParam();
    g_player.Keys[KeyEscape] = c.escape ? 1 : 0;
    g_heldCopy = c.heldItem ? 1 << ItemBackToTitle : 0;
    g_player.Score = c.score;
    for (int frame = 1; frame <= 5; ++frame) {
        g_scene = ScenePlay;
        RunPlayScene();
        EXPECT_EQ(g_player.BackCount, frame);
        EXPECT_EQ(g_scene, frame == 1 ? SceneTitle : ScenePlay) << "frame " << frame;
    }
    auto plays = kd::CallsOf(kd::Op::PlaySound);
    auto stops = kd::CallsOf(kd::Op::StopSound);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].i[0], g_seLightning);
    EXPECT_EQ(plays[0].i[1], KitPlayBack);
    EXPECT_EQ(plays[0].i[2], 1);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].i[0], c.stopsBoss ? g_bgmBoss : g_bgmMain);

    g_player.Keys[KeyEscape] = 0;
    g_heldCopy = 0;
    RunPlayScene();
    EXPECT_EQ(g_player.BackCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Controls, FrameBackToTitle,
                         ::testing::Values(BackCase{"EscapeStageMusic", true, false, 0, false},
                                           BackCase{"HeldItemStageMusic", false, true, 99999, false},
                                           BackCase{"BothAtFullTint", true, true, 100000, true},
                                           BackCase{"HeldItemPastFullTint", false, true, 150000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FramePlay, PressHeldFromBeforeNeedsAReleaseFirst) {
    // A count of 40 left from the last scene means the press is not new. It takes one frame
    // released, which resets the count, before a press switches.
    g_player.BackCount = 40;  // still held from the last scene
    g_player.Keys[KeyEscape] = 1;
    RunPlayScene();
    EXPECT_EQ(g_scene, ScenePlay);
    g_player.Keys[KeyEscape] = 0;
    RunPlayScene();
    g_player.Keys[KeyEscape] = 1;
    RunPlayScene();
    EXPECT_EQ(g_scene, SceneTitle);
}

TEST_F(FramePlay, BackHeldForEverNeverCountsAsANewPress) {
    // The count stays at INT32_MAX instead of wrapping, so it never looks like a new press.
    g_player.BackCount = INT32_MAX;
    g_player.Keys[KeyEscape] = 1;
    RunPlayScene();
    EXPECT_EQ(g_player.BackCount, INT32_MAX);
    EXPECT_EQ(g_scene, ScenePlay);
}

struct RecoveryCase {
    const char* name;
    double hp, sp;
    int32_t state;
    double hpAfter, spAfter;
};

class FrameRecovery : public FramePlay, public ::testing::WithParamInterface<RecoveryCase> {};

// Hp and Sp gain 0.05 a frame up to caps of 255 and 500. This happens while dying or dead too, and
// even from below zero.
TEST_P(FrameRecovery, HpAndSpGrowToTheirCaps) {
    g_player.Hp = GetParam().hp;
    g_player.Sp = GetParam().sp;
    g_player.State = GetParam().state;
    RunPlayScene();
    EXPECT_DOUBLE_EQ(g_player.Hp, GetParam().hpAfter);
    EXPECT_DOUBLE_EQ(g_player.Sp, GetParam().spAfter);
}

INSTANTIATE_TEST_SUITE_P(Values, FrameRecovery,
                         ::testing::Values(RecoveryCase{"JustBelowTheCaps", 254.98, 499.99, PlayerNormal, 255.0, 500.0},
                                           RecoveryCase{"AtTheCaps", 255.0, 500.0, PlayerNormal, 255.0, 500.0},
                                           RecoveryCase{"Dying", 10.0, 0.0, PlayerDying, 10.05, 0.05},
                                           RecoveryCase{"DeadBelowZero", -3.0, 120.0, PlayerDead, -2.95, 120.05}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- start-up -------------------------------------------------------------------

struct StartCase {
    const char* name;
    int answer;
    bool windowed;
};

class FrameStartUp : public ::testing::TestWithParam<StartCase> {
protected:
    void SetUp() override { ResetGame(); }
    // Leaves the game directory after each case, including a failed one.
    void TearDown() override { LeaveGameDir(); }
};

TEST_P(FrameStartUp, AsksThenStartsTheKitAndRunsTheGame) {
    ASSERT_TRUE(EnterGameDir("startup", true)) << NoEnemyData;
    kd::g.askAnswer = GetParam().answer;
    // Zero message calls end the loop at once, so the run goes from the question straight to
    // shutdown.
    kd::g.closeAfterMessages = 0;
    EXPECT_EQ(RunKorvel(), 0);

    std::vector<kd::Op> expected = {kd::Op::SetWindowCaption, kd::Op::SetWindowIcon, kd::Op::AskYesNo};
    // Only an answer of No switches to window mode, with argument 1; Yes and a failed box keep
    // full screen.
    if (GetParam().windowed) expected.push_back(kd::Op::ChangeWindowMode);
    expected.push_back(kd::Op::KitInit);
    expected.push_back(kd::Op::SetDrawTarget);
    expected.push_back(kd::Op::LoadImage);
    std::vector<kd::Op> head;
    for (size_t i = 0; i < kd::g.calls.size() && head.size() < expected.size(); ++i) {
        head.push_back(kd::g.calls[i].op);
    }
    EXPECT_EQ(head, expected);

    EXPECT_EQ(kd::g.calls[0].text, "Project KORVEL");
    EXPECT_EQ(kd::g.calls[1].i[0], 333);
    EXPECT_EQ(kd::g.calls[2].text, "スクリーン設定\nフルスクリーンモードで起動しますか？");
    if (GetParam().windowed) {
        EXPECT_EQ(kd::g.calls[3].i[0], 1);
    }
    EXPECT_EQ(kd::CallsOf(kd::Op::SetDrawTarget)[0].i[0], KitBackBuffer);
    // After the loop, shutdown is the last kit call, with the scene left at the title and exit
    // code 0.
    EXPECT_EQ(kd::g.calls.back().op, kd::Op::KitShutdown);
    EXPECT_EQ(g_scene, SceneTitle);
}

INSTANTIATE_TEST_SUITE_P(Answers, FrameStartUp,
                         ::testing::Values(StartCase{"NoOpensAWindow", KitAnswerNo, true},
                                           StartCase{"YesKeepsFullScreen", KitAnswerYes, false},
                                           StartCase{"FailedBoxKeepsFullScreen", KitAnswerFailed, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameStart, KitThatCannotStartIsReportedAndEndsNonZero) {
    ResetGame();
    // Kit initialisation fails: the exit code is non-zero, stderr names korvel, and nothing is
    // drawn, loaded or processed.
    kd::g.initResult = -1;
    testing::internal::CaptureStderr();
    int code = RunKorvel();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(code, 0);
    EXPECT_NE(err.find("korvel"), std::string::npos);
    EXPECT_EQ(kd::CountOf(kd::Op::SetDrawTarget), 0);
    EXPECT_EQ(kd::CountOf(kd::Op::LoadImage), 0);
    EXPECT_EQ(kd::CountOf(kd::Op::ProcessMessages), 0);
}

// The reason goes to stderr and, once the game's window is gone, into a
// message box.
TEST(FrameStart, MissingEnemyDataEndsNonZeroBeforeTheFirstFrame) {
    ResetGame();
    ASSERT_TRUE(EnterGameDir("nodata", false));
    testing::internal::CaptureStderr();
    int code = RunKorvel();
    const std::string err = testing::internal::GetCapturedStderr();
    LeaveGameDir();
    EXPECT_NE(code, 0);
    // The failure comes before the loop. The kit shuts down first, then the box shows the reason,
    // which stderr repeats after the "korvel: " prefix.
    EXPECT_EQ(kd::CountOf(kd::Op::ProcessMessages), 0);
    ASSERT_GE(kd::g.calls.size(), 2u);
    const kd::Call& last = kd::g.calls.back();
    EXPECT_EQ(kd::g.calls[kd::g.calls.size() - 2].op, kd::Op::KitShutdown);
    EXPECT_EQ(last.op, kd::Op::ShowErrorMessage);
    EXPECT_EQ(last.text, "./data/enemy/enemy0.txt: cannot be opened");
    EXPECT_NE(err.find("korvel: " + last.text), std::string::npos) << err;
}

// SIGINT or SIGTERM while the question shows: korvel ends at once, without
// a window and with the exit code of any other request to end.
TEST(FrameStart, ATerminationRequestAtTheQuestionEndsBeforeTheKitStarts) {
    ResetGame();
    kd::g.askAnswer = KitAnswerQuit;
    EXPECT_EQ(RunKorvel(), 0);
    // The question is the last kit call, so neither kit start-up nor window mode is reached, and
    // the exit code is still 0.
    EXPECT_EQ(kd::g.calls.back().op, kd::Op::AskYesNo);
    EXPECT_EQ(kd::CountOf(kd::Op::KitInit), 0);
    EXPECT_EQ(kd::CountOf(kd::Op::ChangeWindowMode), 0);
}

}  // namespace
