#include "game/frame.h"

#include <cstdio>

#include "assets/asset_list.h"
#include "game/background.h"
#include "game/blade.h"
#include "game/bullets.h"
#include "game/endscenes.h"
#include "game/enemies.h"
#include "game/geometry.h"
#include "game/init.h"
#include "game/player.h"
#include "game/sounds.h"
#include "game/state.h"
#include "game/title.h"
#include "game/trig.h"
#include "input/padinput.h"
#include "kit/kit.h"

namespace {

constexpr const char* WindowCaption = "Project KORVEL";
constexpr const char* FullScreenCaption = "スクリーン設定";
constexpr const char* FullScreenQuestion = "フルスクリーンモードで起動しますか？";
constexpr int StartFailedExitCode = 1;

// The rate is measured over windows of 60 frames, and frame k of a window is
// due 1000 * k / 60 ms after the window opened.
constexpr int FramesPerWindow = 60;
constexpr int WindowMs = 1000;
constexpr const char* FpsFormat = "fps:%.1f";
constexpr const char* FpsWidthSample = "fps:60.0";
constexpr int FpsWidthChars = 8;

// Four sine periods over 30 frames, 10 px either way.
constexpr double ShakeLimit = 8 * GamePi;
constexpr double ShakeStep = ShakeLimit / 30;
constexpr double ShakeAmplitude = 10.0;

constexpr double RecoveryPerFrame = 0.05;

// The kit's clock is 31 bits wide; taking the difference modulo 2^31 keeps a
// window that spans the wrap measured and paced like any other.
int32_t MillisecondsSince(int32_t start, int32_t now) {
    return (int32_t)(((uint32_t)now - (uint32_t)start) & 0x7FFFFFFFu);
}

void MeasureFrameRate() {
    if (g_frameCount == 0) g_fpsStart = GetMilliseconds();
    if (g_frameCount == FramesPerWindow) {
        int32_t now = GetMilliseconds();
        float elapsed = (float)MillisecondsSince(g_fpsStart, now);
        g_fps = (float)WindowMs / (elapsed / (float)FramesPerWindow);
        g_fpsStart = now;
        g_frameCount = 0;
    }
    ++g_frameCount;
}

void RunScene(Scene scene) {
    switch (scene) {
    case SceneGameOver: RunGameOverScene(); break;
    case SceneTitle: RunTitleScene(); break;
    case SceneCredits: RunCreditsScene(); break;
    case ScenePlay: RunPlayScene(); break;
    case SceneClear: RunClearScene(); break;
    }
}

void DrawFrameRate() {
    int w = GetStringWidth(FpsWidthSample, FpsWidthChars);
    DrawFormatString(KitScreenWidth - w, 0, GetColour(255, 255, 255), FpsFormat, (double)g_fps);
}

// Sleeps for the rest of this frame's slot; a late frame does not sleep, so
// the window's later frames catch up.
void WaitForNextFrame() {
    int32_t now = GetMilliseconds();
    int32_t wait = g_frameCount * WindowMs / FramesPerWindow - MillisecondsSince(g_fpsStart, now);
    if (wait > 0) SleepMilliseconds(wait);
}

void TestBackToTitle(Player& player) {
    bool held = player.Keys[KeyEscape] != 0 || (g_heldCopy & (1 << ItemBackToTitle)) != 0;
    player.BackCount = CountHold(player.BackCount, held);
    if (player.BackCount != 1) return;
    PlaySound(g_seLightning, KitPlayBack, 1);
    StopTintMusic();
    g_scene = SceneTitle;
}

// The hit shake: the step is a thirtieth of the limit, so a shake lasts 30
// frames.
void ShakePlayer(Player& player) {
    if (player.State != PlayerHitShake) return;
    player.ShakePhase += ShakeStep;
    player.ShakeX = GameSin(player.ShakePhase) * ShakeAmplitude;
    if (player.ShakePhase > ShakeLimit) {
        player.ShakePhase = 0.0;
        player.State = PlayerNormal;
    }
}

void RecoverPlayer(Player& player) {
    player.Hp += RecoveryPerFrame;
    if (player.Hp > PlayerMaxHp) player.Hp = PlayerMaxHp;
    AddPlayerSp(player, RecoveryPerFrame);
}

}  // namespace

StartResult StartKorvel() {
    SetWindowCaption(WindowCaption);
    SetWindowIcon(IconResourceId);
    const int answer = AskYesNo(FullScreenCaption, FullScreenQuestion);
    // Ended from outside while asking: no window opens at all.
    if (answer == KitAnswerQuit) return StartEnded;
    if (answer == KitAnswerNo) ChangeWindowMode(1);
    if (KitInit() < 0) {
        std::fprintf(stderr, "korvel: the kit could not start\n");
        return StartFailed;
    }
    SetDrawTarget(KitBackBuffer);
    if (!InitGame()) {
        // The window goes first: the message stands alone on the screen.
        KitShutdown();
        ShowErrorMessage(g_enemyDataError);
        return StartFailed;
    }
    return StartReady;
}

int RunKorvel() {
    switch (StartKorvel()) {
    case StartReady: break;
    case StartEnded: return 0;
    case StartFailed: return StartFailedExitCode;
    }
    RunFrameLoop();
    KitShutdown();
    return 0;
}

bool RunFrame() {
    if (ProcessMessages() != 0) return false;
    if (ClearScreen() != 0) return false;
    // The scenes last read the keyboard into Keys.
    if (g_player.Keys[KeyF12] != 0 || g_run.quitRequested) return false;
    MeasureFrameRate();
    UpdatePadInput();
    g_heldCopy = g_heldMask;
    RunScene(g_scene);
    DrawFrameRate();
    FlipScreen();
    WaitForNextFrame();
    return true;
}

void RequestQuit() { g_run.quitRequested = 1; }

void RunFrameLoop() {
    while (RunFrame()) {
    }
}

void UpdatePlayField() {
    g_player.Input(g_player);
    g_background.Update(g_background);
    g_player.Move(g_player);
    g_player.SpecialMove(g_player);
    g_blade.Update(g_blade, g_player);
    UpdateEnemyGroups();
    SpawnEnemyGroup();
    HitEnemiesWithBlade(g_blade);
    CollideBullets();
    ApplyEnemyDamage();
    ShakePlayer(g_player);
    MoveBullets();
}

// Every step runs in every play frame; a scene change made here takes effect
// with the next frame.
void RunPlayFrame(bool draws) {
    UpdatePlayField();
    ShowBackground(g_background, draws);
    ShowEnemyGroups(draws);
    if (draws) g_blade.Draw(g_blade);
    ShowBullets(draws);
    ShowPlayer(g_player, draws);
    TestBackToTitle(g_player);
    RecoverPlayer(g_player);
    CompactBullets();
}

void RunPlayScene() { RunPlayFrame(true); }
