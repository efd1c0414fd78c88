/*
 * Runs the play field's backdrop and the stage's music phases. UpdateBackground moves the stars
 * and the scroll. ShowBackground runs once per frame in a fixed order: TintBackground turns the
 * score into g_backgroundBrightness, the draw uses that brightness, then StepBossPhase advances
 * the phase. Full tint moves PhaseNormal to the music fade, and the fade ends in boss music.
 * PhaseBossFight ends in PhaseCleared and the clear scene at score 200000. StartStageMusic and
 * ResetBossPhase put the volume and the phase back for a new game.
 */
#include "game/background.h"

#include "game/frame.h"
#include "game/player.h"
#include "game/sounds.h"
#include "kit/kit.h"

const int32_t g_starColours[StarColourCount] = {0xFFFFFF, 0xAAAAFF, 0x8888FF, 0x4444FF};

namespace {

constexpr int StarMaxX = KitScreenWidth;
constexpr int StarMaxY = KitScreenHeight;
// Speed is GetRandom(5000) / 1000 and Scale is GetRandom(500) / 1000 + 0.1, so draws of 2500 and
// 200 give 2.5 × 0.3 = 0.75 pixels of fall per frame.
constexpr int StarSpeedSteps = 5000;
constexpr int StarScaleSteps = 500;
constexpr double StarStepSize = 1000.0;
// The single-precision value nearest 0.1, widened: not 0.1 exactly.
constexpr double StarMinScale = 0.10000000149011612;
// Stars fall on to Y 650, past the bottom edge, then restart 10 pixels above the top edge.
constexpr double StarFloor = 650.0;
constexpr double StarRestartY = -10.0;
constexpr double ScrollHeight = KitScreenHeight;  // the image covers the screen
constexpr double ImageWidth = KitScreenWidth;
constexpr int TintBase = 128;
constexpr double TintSpan = -127.0;
constexpr double TintFullScore = 100000.0;
constexpr int TintFull = 255;
constexpr int SceneDim = 128;  // green and blue of the tint
constexpr double FullVolume = 100.0;
constexpr double FadeStep = 0.2380952380952381;  // 100/420: seven seconds
constexpr int ClearScore = 200000;

// Speed, scale and colour of a star, drawn in this order.
void DrawStarLook(Star& star) {
    star.Speed = GetRandom(StarSpeedSteps) / StarStepSize;
    star.Scale = GetRandom(StarScaleSteps) / StarStepSize + StarMinScale;
    star.Colour = g_starColours[GetRandom(StarColourCount - 1)];
}

void StepMusicFade(Background& background) {
    // The volume is applied before it drops, so the first fade frame plays at 255, and 50 percent
    // maps to 127.
    SetSoundVolume(static_cast<int>(background.Volume * 255.0 / 100.0), g_bgmMain);
    background.Volume -= FadeStep;
    // Once the volume passes below zero, the main music is set back to full before it stops, so
    // the next start is not quiet. The boss loop then starts, and the phase leaves PhaseMusicFade
    // so this runs only once.
    if (background.Volume < 0.0) {
        background.Volume = FullVolume;
        SetSoundVolume(255, g_bgmMain);
        StopSound(g_bgmMain);
        PlaySound(g_bgmBoss, KitPlayLoop, 1);
        background.Phase = PhaseBossMusic;
    }
}

void StepBossFight(Background& background) {
    // Below the clear score nothing changes; the check repeats every frame of the fight.
    if (g_player.Score < ClearScore) return;
    background.Phase = PhaseCleared;
    g_scene = SceneClear;
    StopSound(g_bgmBoss);
}

}  // namespace

void ResetBossPhase(Background& background) {
    background.Volume = FullVolume;
    background.Phase = PhaseNormal;
}

// Both tracks stop and the main volume returns to 255 because a fade may have left it lowered.
void StartStageMusic(Background& background) {
    // A fade or boss music left running on the title must not sound on.
    StopSound(g_bgmMain);
    StopSound(g_bgmBoss);
    SetSoundVolume(255, g_bgmMain);
    PlaySound(g_bgmMain, KitPlayLoop, 1);
    ResetBossPhase(background);
}

void ScatterStars() {
    for (Star& star : g_stars) {
        star.X = GetRandom(StarMaxX);
        star.Y = GetRandom(StarMaxY);
        DrawStarLook(star);
    }
}

void UpdateBackground(Background& background) {
    for (Star& star : g_stars) {
        star.Y = star.Y + star.Scale * star.Speed;
        // A restarted star gets a new X and a new look; any overshoot past the floor is dropped.
        if (star.Y >= StarFloor) {
            star.Y = StarRestartY;
            star.X = GetRandom(StarMaxX);
            DrawStarLook(star);
        }
    }
    background.Y = background.Y + background.Speed;
    // At speed 3 from 479 the offset becomes 482, then snaps to 0, so the 2-pixel overshoot is
    // lost.
    if (background.Y >= ScrollHeight) background.Y = 0.0;  // not reduced by 480
}

void TintBackground(Background& background) {
    // The tint is 128 plus score × 127 / 100000, truncated, so score 50000 gives 128 + 63 = 191
    // and 100000 gives 255. Higher scores clamp to 255.
    int tint = TintBase - static_cast<int>(g_player.Score * TintSpan / TintFullScore);
    if (tint >= TintFull) tint = TintFull;
    g_backgroundBrightness = tint;
    // Only PhaseNormal starts the fade, so full tint in a later phase never restarts it.
    if (g_backgroundBrightness == TintFull && background.Phase == PhaseNormal) {
        background.Phase = PhaseMusicFade;
    }
}

void DrawBackground(const Background& background) {
    for (const Star& star : g_stars) {
        DrawPixel(static_cast<int>(star.X), static_cast<int>(star.Y), static_cast<KitColour>(star.Colour));
    }
    SetDrawBrightness(g_backgroundBrightness, SceneDim, SceneDim);
    const int left = static_cast<int>(background.X);
    const int right = static_cast<int>(background.X + ImageWidth);
    // Two copies are drawn, one at the offset and one a screen height above, so the image wraps
    // without a gap. At Y 100 they span 100 to 580 and -380 to 100.
    DrawStretchedImage(left, static_cast<int>(background.Y), right, static_cast<int>(background.Y + ScrollHeight),
                       *background.Graph, 1);
    DrawStretchedImage(left, static_cast<int>(background.Y - ScrollHeight), right, static_cast<int>(background.Y),
                       *background.Graph, 1);
    // Brightness is reset so later draws are not tinted.
    SetDrawBrightness(255, 255, 255);
}

// Chooses the track by brightness alone; the phase is not consulted.
void StopTintMusic() { StopSound(g_backgroundBrightness >= TintFull ? g_bgmBoss : g_bgmMain); }

// Only the fade and the fight phases have work; the other phases pass through.
void StepBossPhase(Background& background) {
    if (background.Phase == PhaseMusicFade)
        StepMusicFade(background);
    else if (background.Phase == PhaseBossFight)
        StepBossFight(background);
}

// Tinting first lets this frame's draw use this frame's brightness.
void ShowBackground(Background& background, bool draws) {
    TintBackground(background);
    if (draws) background.Draw(background);
    StepBossPhase(background);
}
