// The play field's backdrop: 10000 falling stars under a scrolling,
// score-tinted background image, and the stage's boss phase (music fade,
// boss music, clear at the final score).
#pragma once

#include <cstdint>

enum BackgroundPhase : int32_t {
    PhaseNormal = 0,
    PhaseMusicFade = 1,
    PhaseBossMusic = 2,
    PhaseBossFight = 3,
    PhaseCleared = 4,
};

struct Background {
    double X;        // left edge of the image; never changes
    double Y;        // scroll offset, 0 up to (not including) 480
    double Speed;    // scroll pixels per frame
    int32_t* Graph;  // refers to g_backgroundGraph
    int32_t Phase;   // BackgroundPhase
    double Volume;   // main music volume in percent during the fade
    void (*Update)(Background& background);
    void (*Draw)(const Background& background);
};

struct Star {
    double X;
    double Y;
    double Speed;
    double Scale;    // a star falls Speed * Scale pixels per frame
    int32_t Colour;  // 0x00RRGGBB
};

constexpr int StarCount = 10000;
constexpr int StarColourCount = 4;

extern Background& g_background;
extern Star (&g_stars)[StarCount];
extern const int32_t g_starColours[StarColourCount];
// Red channel of the background tint, 128..255; 255 from score 100000 on.
extern int32_t& g_backgroundBrightness;

// The boss phase as the start and a new game have it: none, the main music
// at full volume.
void ResetBossPhase(Background& background);
// A new game's music: whatever sounds stops, the stage music loops from the
// top at full volume, and the boss phase starts over.
void StartStageMusic(Background& background);
void ScatterStars();
void UpdateBackground(Background& background);
// The stars under the tinted image, scrolled; nothing else.
void DrawBackground(const Background& background);
// The tint of the score into g_backgroundBrightness; full tint starts the
// music fade.
void TintBackground(Background& background);
// Stops the music that sounds at this tint, as far as the tint can tell:
// the boss music from full tint on, the stage music below it.
void StopTintMusic();
// One step of the boss phase: the music fade, or the clear at the final
// score.
void StepBossPhase(Background& background);
// The backdrop's part of a frame's draws: the tint, the draw itself (unless
// draws is false: the updates alone), then the boss phase.
void ShowBackground(Background& background, bool draws);
